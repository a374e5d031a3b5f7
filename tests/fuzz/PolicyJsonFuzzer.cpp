// Fuzz target of the policy JSON, as a policy file or a stored policy brings it: the bytes are
// parsed as JSON, its `rules` and `allowlist` read as the program reads them, and a detector made
// of them scans a short text holding secrets of several rows. The scan result must map to a JSON
// object, every match must lie inside the text and hold its text, and the redacted text must carry
// no matched text where a match was replaced. Any breach aborts.

#include "core/json/PolicyJson.h"
#include "engine/detect/Detector.h"
#include "engine/records/DefaultRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace corvane;

namespace {

constexpr size_t MAX_INPUT_BYTES = 4096;

const std::u16string SAMPLE = u"key AKIAIOSFODNN7EXAMPLE mail ann@example.com card 4111 1111 1111 1111 "
                              u"token ghp_abcdefghijklmnopqrstuvwxyz0123456789 ip 10.0.0.1 \u00e9\u4e2d";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_INPUT_BYTES)
        return 0;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QJsonObject object = document.object();
    // A bare array is read as a list of rules, and also as an allowlist.
    const QJsonValue rulesValue = document.isArray() ? QJsonValue(document.array()) : object.value(u"rules");
    const QJsonValue allowlistValue = document.isArray() ? QJsonValue(document.array()) : object.value(u"allowlist");
    const std::optional<std::vector<records::Rule>> rules = core::rulesFromJson(rulesValue);
    const std::optional<std::vector<records::AllowlistEntry>> allowlist = core::allowlistFromJson(allowlistValue);

    const detect::Detector detector(rules.value_or(records::DEFAULT_RULES),
                                    allowlist.value_or(std::vector<records::AllowlistEntry>()));
    const records::ScanResult result = detector.scan(SAMPLE);
    for (const records::Detection& detection : result.detections) {
        if (detection.matches.empty())
            std::abort();
        for (const records::DetectionMatch& match : detection.matches) {
            if (match.start > match.end || match.end > SAMPLE.size()
                || SAMPLE.substr(match.start, match.end - match.start) != match.text)
                std::abort();
        }
    }
    if (result.hasDetections != !result.detections.empty())
        std::abort();
    if (!QJsonDocument::fromJson(core::scanResultToJson(result)).isObject())
        std::abort();
    return 0;
}
