/*
 * Turns untrusted policy JSON into rules and allowlist entries, and scan results into JSON text.
 * On the way in, `listFromJson` walks an array and hands each object to a reader for one item,
 * which takes the members one by one and falls back when a type does not fit. On the way out, a
 * `JsonWriter` receives the members in a fixed order. Nothing here reports an error: a caller sees
 * only a missing list, a shorter list or a default.
 */
#include "core/json/PolicyJson.h"

#include <QJsonArray>

namespace corvane::core {

using records::AllowlistEntry;
using records::Rule;

namespace {

// The member's text when it is a string, the empty text otherwise.
template <typename E> records::VocabularyValue<E> vocabularyMember(const QJsonObject& object, QStringView name)
{
    const QJsonValue value = object.value(name);
    if (!value.isString())
        return {};
    return records::VocabularyValue<E>::fromText(toU16String(value.toString()));
}

// `read` returns an optional, and an empty one drops the item. Dropped items leave no gap: an
// array of an object, the number 7 and another object gives two items, the last at index 1. An
// empty array gives an empty list, which differs from the nullopt of a non-array.
template <typename Item, typename Read>
std::optional<std::vector<Item>> listFromJson(const QJsonValue& value, Read read)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<Item> items;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            continue;
        if (std::optional<Item> item = read(element.toObject()))
            items.push_back(std::move(*item));
    }
    return items;
}

} // namespace

std::u16string toU16String(const QString& text)
{
    return text.toStdU16String();
}

QString toQString(std::u16string_view text)
{
    // The length is passed along, so a U+0000 inside the text does not end it. The units are
    // copied into the QString, which therefore does not depend on the view afterwards.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

Rule ruleFromJson(const QJsonObject& object)
{
    Rule rule;
    rule.category = vocabularyMember<records::Category>(object, u"category");
    const QJsonValue severity = object.value(u"severity");
    // `rule.severity` is left untouched unless there is text to set, which keeps "no severity"
    // distinct from a severity whose text is unknown.
    if (severity.isString() && !severity.toString().isEmpty())
        rule.severity = records::SeverityValue::fromText(toU16String(severity.toString()));
    rule.action = vocabularyMember<records::Action>(object, u"action");
    const QJsonValue pattern = object.value(u"pattern");
    if (pattern.isString())
        rule.pattern = toU16String(pattern.toString());
    rule.enabled = object.value(u"enabled").toBool(false);
    return rule;
}

std::optional<std::vector<Rule>> rulesFromJson(const QJsonValue& value)
{
    // A rule is never dropped for its members, so the reader's result is wrapped in an optional
    // only to fit `listFromJson`.
    return listFromJson<Rule>(value, [](const QJsonObject& object) { return std::optional(ruleFromJson(object)); });
}

std::optional<AllowlistEntry> allowlistEntryFromJson(const QJsonObject& object)
{
    const QJsonValue pattern = object.value(u"pattern");
    if (!pattern.isString())
        return std::nullopt;
    return AllowlistEntry { .pattern = toU16String(pattern.toString()),
                            .matchType = vocabularyMember<records::MatchType>(object, u"matchType") };
}

std::optional<std::vector<AllowlistEntry>> allowlistFromJson(const QJsonValue& value)
{
    return listFromJson<AllowlistEntry>(value, allowlistEntryFromJson);
}

void writeScanResultMembers(JsonWriter& writer, const records::ScanResult& result)
{
    writer.member("hasDetections", result.hasDetections);
    writer.member("overallAction", result.overallAction.text());
    writer.key("detections");
    writer.beginArray();
    for (const records::Detection& detection : result.detections) {
        writer.beginObject();
        writer.member("category", detection.category.text());
        writer.member("severity", detection.severity.text());
        writer.member("action", detection.action.text());
        writer.key("matches");
        writer.beginArray();
        for (const records::DetectionMatch& match : detection.matches) {
            writer.beginObject();
            writer.member("text", std::u16string_view(match.text));
            // An exact int64_t selects the number overload of `value` rather than the bool one,
            // and the braces make a narrowing conversion a compile error.
            writer.member("start", int64_t { match.start });
            writer.member("end", int64_t { match.end });
            writer.member("redactedText", std::u16string_view(match.redactedText));
            writer.endObject();
        }
        writer.endArray();
        writer.member("description", std::u16string_view(detection.description));
        writer.endObject();
    }
    writer.endArray();
    // Both tests are needed: the flag keeps the member out of a result without detections, and the
    // optional must hold a text before it is dereferenced.
    if (result.hasDetections && result.sanitizedText)
        writer.member("sanitizedText", std::u16string_view(*result.sanitizedText));
}

QByteArray scanResultToJson(const records::ScanResult& result)
{
    JsonWriter writer;
    writer.beginObject();
    writeScanResultMembers(writer, result);
    writer.endObject();
    return writer.bytes();
}

} // namespace corvane::core
