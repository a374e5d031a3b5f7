#pragma once

// JSON mapping of the policy records (Rule, AllowlistEntry and their lists) and of ScanResult.
//
// Policy JSON comes from outside (the cloud service, the settings file, a policy file) and is not
// validated. A member of another JSON type than expected is read as absent:
// - `category`, `action`, `matchType`: a string is taken as its text, known to the vocabulary or
//   not; anything else is the empty text, which names no value. So a rule without a category
//   governs no built-in row (its custom pattern still runs, under the marker "[REDACTED_]"), a rule
//   without an action carries the empty action, and an entry without a match type never accepts;
// - `severity`: a non-empty string is taken as its text; null, "", any other type or no member at
//   all is absent (the row's own severity, or HIGH for a custom pattern, applies);
// - a rule's `pattern`: a non-empty string is its custom pattern; anything else is none;
// - `enabled`: only JSON true enables a rule;
// - an allowlist entry's `pattern`: must be a string, otherwise the entry is dropped, since it
//   could accept nothing;
// - a list that is not an array is absent; items of a list that are not objects are dropped.
// Members this system does not read are ignored here (the stored record keeps the JSON as it came).
//
// Texts cross between QString and std::u16string as UTF-16 code units, lone surrogates included.

#include "core/json/JsonWriter.h"
#include "engine/records/Records.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::core {

std::u16string toU16String(const QString& text);
QString toQString(std::u16string_view text);

records::Rule ruleFromJson(const QJsonObject& object);
// Absent (nullopt) when `value` is not an array.
std::optional<std::vector<records::Rule>> rulesFromJson(const QJsonValue& value);

// Absent when the entry has no string `pattern`.
std::optional<records::AllowlistEntry> allowlistEntryFromJson(const QJsonObject& object);
// Absent (nullopt) when `value` is not an array.
std::optional<std::vector<records::AllowlistEntry>> allowlistFromJson(const QJsonValue& value);

// The members of a ScanResult, written into the writer's open object in this order: hasDetections,
// overallAction, detections (each: category, severity, action, matches [text, start, end,
// redactedText], description), and sanitizedText only when hasDetections is true.
void writeScanResultMembers(JsonWriter& writer, const records::ScanResult& result);

// A ScanResult as one compact JSON object (UTF-8).
QByteArray scanResultToJson(const records::ScanResult& result);

} // namespace corvane::core
