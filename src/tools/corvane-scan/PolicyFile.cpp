/*
 * Loads a policy file in stages: open, read, parse, check the top level, convert. A stage that
 * fails fills in `error` and returns false before `out` is assigned, so the policy the caller
 * already had there survives a failed load.
 */
#include "tools/corvane-scan/PolicyFile.h"

#include "core/json/PolicyJson.h"
#include "engine/records/DefaultRules.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace corvane::tools {

Policy defaultPolicy()
{
    return Policy { records::DEFAULT_RULES, {} };
}

bool loadPolicy(const std::string& path, Policy* out, std::string* error)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot read policy " + path + ": " + file.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no error return and may hand back part of the file, so the file's error state is
    // what tells a failed read from a short file.
    if (file.error() != QFileDevice::NoError) {
        *error = "cannot read policy " + path + ": " + file.errorString().toStdString();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = "bad policy " + path + ": " + parseError.errorString().toStdString() + " at offset "
            + std::to_string(parseError.offset);
        return false;
    }
    // A top-level array is valid JSON and gets past the parse check above, so it is refused here.
    if (!document.isObject()) {
        *error = "bad policy " + path + ": not a JSON object";
        return false;
    }
    const QJsonObject object = document.object();
    *out = Policy {
        core::rulesFromJson(object.value(u"rules")).value_or(records::DEFAULT_RULES),
        core::allowlistFromJson(object.value(u"allowlist")).value_or(std::vector<records::AllowlistEntry> {}),
    };
    return true;
}

} // namespace corvane::tools
