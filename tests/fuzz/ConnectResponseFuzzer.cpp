// Fuzz target of the connect response, as the cloud client hands it on: the bytes are parsed as
// the client parses a success body (any JSON text), the workspace record is built from it, and the
// record as stored must read back as the same record, with counts that agree with its lists. Any
// breach aborts.

#include "core/policy/PolicyConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    // As the client reads a body: the single element of an array, so that scalars parse too.
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return 0;
    const QJsonValue response = document.array().first();

    const core::Outcome<core::PolicyConfig> built = core::PolicyConfig::fromConnectResponse(response);
    if (!built.ok()) {
        if (built.failure().message.isEmpty())
            std::abort();
        return 0;
    }
    const core::PolicyConfig& config = built.value();
    // What the settings file keeps, read back at the next start.
    const QByteArray stored = QJsonDocument(config.toJson()).toJson(QJsonDocument::Compact);
    const std::optional<core::PolicyConfig> reread
        = core::PolicyConfig::fromStored(QJsonDocument::fromJson(stored).object());
    if (!reread || !(*reread == config) || reread->rules() != config.rules()
        || reread->allowlist() != config.allowlist())
        std::abort();
    // Absent lists are empty lists in a record made from a response.
    if (!config.rules() || !config.allowlist())
        std::abort();
    const int enabled = config.enabledRuleCount();
    if (enabled < 0 || static_cast<size_t>(enabled) > config.rules()->size())
        std::abort();
    return 0;
}
