// JSON mapping of policy records (unexpected member types read as absent) and of ScanResult
// (member order, escaping).

#include "core/json/PolicyJson.h"
#include "support/Values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <optional>
#include <string>

using namespace corvane;
using records::Action;
using records::ActionValue;
using records::AllowlistEntry;
using records::Category;
using records::CategoryValue;
using records::MatchType;
using records::MatchTypeValue;
using records::Rule;
using records::Severity;
using records::SeverityValue;

Q_DECLARE_METATYPE(corvane::records::Rule)
Q_DECLARE_METATYPE(std::optional<corvane::records::AllowlistEntry>)
Q_DECLARE_METATYPE(corvane::records::ScanResult)

namespace corvane::records {

template <typename E> QString describe(const VocabularyValue<E>& value)
{
    return (value.known() ? QString() : QStringLiteral("raw:")) + core::toQString(value.text());
}

char* toString(const Rule& rule)
{
    const QString text
        = QStringLiteral("{category=%1 severity=%2 action=%3 pattern=\"%4\" enabled=%5}")
              .arg(describe(rule.category), rule.severity ? describe(*rule.severity) : QStringLiteral("(absent)"),
                   describe(rule.action), core::toQString(rule.pattern),
                   rule.enabled ? QStringLiteral("true") : QStringLiteral("false"));
    return qstrdup(text.toUtf8().constData());
}

} // namespace corvane::records

namespace {

using test::object;

QJsonValue member(const char* json)
{
    return object(json).value(u"v");
}

Rule makeRule(CategoryValue category, std::optional<SeverityValue> severity, ActionValue action, std::u16string pattern,
              bool enabled)
{
    return Rule { std::move(category), std::move(severity), std::move(action), std::move(pattern), enabled };
}

} // namespace

class PolicyJsonTest : public QObject
{
    Q_OBJECT

private slots:
    void ruleFromJson_data();
    void ruleFromJson();
    void rulesFromJson_data();
    void rulesFromJson();
    void allowlistEntryFromJson_data();
    void allowlistEntryFromJson();
    void allowlistFromJson();
    void textsKeepLoneSurrogates();
    void scanResultToJson_data();
    void scanResultToJson();
};

void PolicyJsonTest::ruleFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Rule>("expected");

    QTest::newRow("complete rule") << QByteArray(
        R"({"category":"EMAIL","severity":"LOW","action":"ALLOW","pattern":"x+","enabled":true})")
                                   << makeRule(Category::EMAIL, Severity::LOW, Action::ALLOW, u"x+", true);
    QTest::newRow("unread members are ignored")
        << QByteArray(R"({"id":"r1","category":"PHONE","action":"WARN","enabled":true,"notes":{"a":1}})")
        << makeRule(Category::PHONE, std::nullopt, Action::WARN, u"", true);
    QTest::newRow("category outside the vocabulary is carried")
        << QByteArray(R"({"category":"email","action":"BLOCK","enabled":true})")
        << makeRule(CategoryValue::fromText(u"email"), std::nullopt, Action::BLOCK, u"", true);
    QTest::newRow("category absent reads as the empty text")
        << QByteArray(R"({"action":"BLOCK","pattern":"p","enabled":true})")
        << makeRule(CategoryValue {}, std::nullopt, Action::BLOCK, u"p", true);
    QTest::newRow("category of another type reads as the empty text")
        << QByteArray(R"({"category":4,"action":"BLOCK","enabled":true})")
        << makeRule(CategoryValue {}, std::nullopt, Action::BLOCK, u"", true);
    QTest::newRow("severity outside the vocabulary is carried")
        << QByteArray(R"({"category":"EMAIL","severity":"URGENT","action":"BLOCK","enabled":true})")
        << makeRule(Category::EMAIL, SeverityValue::fromText(u"URGENT"), Action::BLOCK, u"", true);
    QTest::newRow("severity null is absent")
        << QByteArray(R"({"category":"EMAIL","severity":null,"action":"BLOCK","enabled":true})")
        << makeRule(Category::EMAIL, std::nullopt, Action::BLOCK, u"", true);
    QTest::newRow("severity empty is absent")
        << QByteArray(R"({"category":"EMAIL","severity":"","action":"BLOCK","enabled":true})")
        << makeRule(Category::EMAIL, std::nullopt, Action::BLOCK, u"", true);
    QTest::newRow("severity of another type is absent")
        << QByteArray(R"({"category":"EMAIL","severity":4,"action":"BLOCK","enabled":true})")
        << makeRule(Category::EMAIL, std::nullopt, Action::BLOCK, u"", true);
    QTest::newRow("action absent reads as the empty text")
        << QByteArray(R"({"category":"EMAIL","severity":"LOW","enabled":true})")
        << makeRule(Category::EMAIL, Severity::LOW, ActionValue {}, u"", true);
    QTest::newRow("action outside the vocabulary is carried")
        << QByteArray(R"({"category":"EMAIL","action":"QUARANTINE","enabled":true})")
        << makeRule(Category::EMAIL, std::nullopt, ActionValue::fromText(u"QUARANTINE"), u"", true);
    QTest::newRow("pattern null is none")
        << QByteArray(R"({"category":"CUSTOM","action":"WARN","pattern":null,"enabled":true})")
        << makeRule(Category::CUSTOM, std::nullopt, Action::WARN, u"", true);
    QTest::newRow("pattern of another type is none")
        << QByteArray(R"({"category":"CUSTOM","action":"WARN","pattern":["a"],"enabled":true})")
        << makeRule(Category::CUSTOM, std::nullopt, Action::WARN, u"", true);
    QTest::newRow("enabled absent is false") << QByteArray(R"({"category":"EMAIL","action":"WARN"})")
                                             << makeRule(Category::EMAIL, std::nullopt, Action::WARN, u"", false);
    QTest::newRow("enabled as a string is false")
        << QByteArray(R"({"category":"EMAIL","action":"WARN","enabled":"true"})")
        << makeRule(Category::EMAIL, std::nullopt, Action::WARN, u"", false);
    QTest::newRow("enabled as a number is false") << QByteArray(R"({"category":"EMAIL","action":"WARN","enabled":1})")
                                                  << makeRule(Category::EMAIL, std::nullopt, Action::WARN, u"", false);
    QTest::newRow("enabled false") << QByteArray(R"({"category":"EMAIL","action":"WARN","enabled":false})")
                                   << makeRule(Category::EMAIL, std::nullopt, Action::WARN, u"", false);
    QTest::newRow("empty object") << QByteArray("{}") << Rule {};
}

void PolicyJsonTest::ruleFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(Rule, expected);
    QCOMPARE(core::ruleFromJson(QJsonDocument::fromJson(json).object()), expected);
}

void PolicyJsonTest::rulesFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("count"); // -1: absent

    QTest::newRow("array of rules") << QByteArray(R"({"v":[{"category":"EMAIL"},{"category":"PHONE"}]})") << 2;
    QTest::newRow("empty array is an empty list, not absent") << QByteArray(R"({"v":[]})") << 0;
    QTest::newRow("items that are not objects are dropped")
        << QByteArray(R"({"v":[1,"EMAIL",null,[],{"category":"EMAIL"},true]})") << 1;
    QTest::newRow("object is absent") << QByteArray(R"({"v":{"category":"EMAIL"}})") << -1;
    QTest::newRow("null is absent") << QByteArray(R"({"v":null})") << -1;
    QTest::newRow("string is absent") << QByteArray(R"({"v":"[]"})") << -1;
    QTest::newRow("missing is absent") << QByteArray(R"({})") << -1;
}

void PolicyJsonTest::rulesFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(int, count);
    const auto rules = core::rulesFromJson(member(json.constData()));
    QCOMPARE(rules.has_value(), count >= 0);
    if (rules)
        QCOMPARE(static_cast<int>(rules->size()), count);
}

void PolicyJsonTest::allowlistEntryFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<AllowlistEntry>>("expected");

    QTest::newRow("exact entry") << QByteArray(R"({"pattern":"a@b.io","matchType":"EXACT"})")
                                 << std::optional(AllowlistEntry { u"a@b.io", MatchType::EXACT });
    QTest::newRow("unread members are ignored")
        << QByteArray(R"({"id":7,"pattern":"x","matchType":"REGEX","note":"n"})")
        << std::optional(AllowlistEntry { u"x", MatchType::REGEX });
    QTest::newRow("empty pattern is kept") << QByteArray(R"({"pattern":"","matchType":"CONTAINS"})")
                                           << std::optional(AllowlistEntry { u"", MatchType::CONTAINS });
    QTest::newRow("match type outside the vocabulary is carried")
        << QByteArray(R"({"pattern":"x","matchType":"PREFIX"})")
        << std::optional(AllowlistEntry { u"x", MatchTypeValue::fromText(u"PREFIX") });
    QTest::newRow("match type absent reads as the empty text")
        << QByteArray(R"({"pattern":"x"})") << std::optional(AllowlistEntry { u"x", MatchTypeValue {} });
    QTest::newRow("pattern absent drops the entry")
        << QByteArray(R"({"matchType":"CONTAINS"})") << std::optional<AllowlistEntry> {};
    QTest::newRow("pattern null drops the entry")
        << QByteArray(R"({"pattern":null,"matchType":"REGEX"})") << std::optional<AllowlistEntry> {};
    QTest::newRow("pattern of another type drops the entry")
        << QByteArray(R"({"pattern":5,"matchType":"EXACT"})") << std::optional<AllowlistEntry> {};
}

void PolicyJsonTest::allowlistEntryFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<AllowlistEntry>, expected);
    QVERIFY(core::allowlistEntryFromJson(QJsonDocument::fromJson(json).object()) == expected);
}

void PolicyJsonTest::allowlistFromJson()
{
    const auto list = core::allowlistFromJson(member(
        R"({"v":[{"pattern":"a","matchType":"EXACT"},3,{"matchType":"EXACT"},{"pattern":"b","matchType":"REGEX"}]})"));
    QVERIFY(list.has_value());
    QCOMPARE(list->size(), size_t { 2 });
    QVERIFY((*list)[0] == (AllowlistEntry { u"a", MatchType::EXACT }));
    QVERIFY((*list)[1] == (AllowlistEntry { u"b", MatchType::REGEX }));
    QVERIFY(!core::allowlistFromJson(member(R"({"v":{}})")).has_value());
}

void PolicyJsonTest::textsKeepLoneSurrogates()
{
    // A custom pattern may spell a lone surrogate as a JSON escape; it must reach the engine intact.
    const Rule rule = core::ruleFromJson(object(R"({"category":"CUSTOM","pattern":"a\ud800b","enabled":true})"));
    QCOMPARE(rule.pattern, (std::u16string { u'a', char16_t(0xD800), u'b' }));
    QCOMPARE(core::toU16String(core::toQString(rule.pattern)), rule.pattern);
}

void PolicyJsonTest::scanResultToJson_data()
{
    QTest::addColumn<records::ScanResult>("result");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("nothing detected: no sanitizedText")
        << records::ScanResult {} << QByteArray(R"({"hasDetections":false,"overallAction":"ALLOW","detections":[]})");

    records::ScanResult one;
    one.hasDetections = true;
    one.overallAction = Action::BLOCK;
    one.detections.push_back({ Category::SECRET_TOKEN,
                               Severity::CRITICAL,
                               Action::BLOCK,
                               { { u"AKIAIOSFODNN7EXAMPLE", 3, 23, u"[REDACTED_AWS_KEY]" } },
                               u"AWS access key ID detected" });
    one.detections.push_back(
        { Category::EMAIL,
          Severity::LOW,
          Action::ALLOW,
          { { u"a@b.io", 24, 30, u"[REDACTED_EMAIL]" }, { u"c@d.io", 31, 37, u"[REDACTED_EMAIL]" } },
          u"Email address detected" });
    one.sanitizedText = u"id [REDACTED_AWS_KEY] [REDACTED_EMAIL] [REDACTED_EMAIL]";
    QTest::newRow("members in order")
        << one
        << QByteArray(R"({"hasDetections":true,"overallAction":"BLOCK","detections":[)"
                      R"({"category":"SECRET_TOKEN","severity":"CRITICAL","action":"BLOCK","matches":[)"
                      R"({"text":"AKIAIOSFODNN7EXAMPLE","start":3,"end":23,"redactedText":"[REDACTED_AWS_KEY]"}],)"
                      R"("description":"AWS access key ID detected"},)"
                      R"({"category":"EMAIL","severity":"LOW","action":"ALLOW","matches":[)"
                      R"({"text":"a@b.io","start":24,"end":30,"redactedText":"[REDACTED_EMAIL]"},)"
                      R"({"text":"c@d.io","start":31,"end":37,"redactedText":"[REDACTED_EMAIL]"}],)"
                      R"("description":"Email address detected"}],)"
                      R"("sanitizedText":"id [REDACTED_AWS_KEY] [REDACTED_EMAIL] [REDACTED_EMAIL]"})");

    records::ScanResult raw;
    raw.hasDetections = true;
    raw.overallAction = ActionValue::fromText(u"QUARANTINE");
    raw.detections.push_back({ CategoryValue::fromText(u"PROJECT"),
                               SeverityValue::fromText(u"URGENT"),
                               ActionValue::fromText(u"QUARANTINE"),
                               { { u"", 0, 0, u"[REDACTED_PROJECT]" } },
                               u"Custom pattern match for PROJECT" });
    raw.sanitizedText = u"[REDACTED_PROJECT]";
    QTest::newRow("values outside the vocabulary are written as their text")
        << raw
        << QByteArray(R"({"hasDetections":true,"overallAction":"QUARANTINE","detections":[)"
                      R"({"category":"PROJECT","severity":"URGENT","action":"QUARANTINE","matches":[)"
                      R"({"text":"","start":0,"end":0,"redactedText":"[REDACTED_PROJECT]"}],)"
                      R"("description":"Custom pattern match for PROJECT"}],"sanitizedText":"[REDACTED_PROJECT]"})");

    // Expected escapes are JSON.stringify's: short forms, \u00XX below U+0020, raw DEL and U+2028,
    // pairs as UTF-8, lone surrogates as lower-case \uXXXX.
    const std::u16string tricky = std::u16string(u"q\" b\\ n\n t\t c\u0001 d\u007f ls\u2028 e\u00e9 emoji\U0001F600 hi")
        + char16_t(0xD800) + u" lo" + char16_t(0xDC00) + u" end";
    records::ScanResult escaped;
    escaped.hasDetections = true;
    escaped.overallAction = Action::WARN;
    escaped.sanitizedText = tricky;
    QTest::newRow("strings are escaped like JSON.stringify")
        << escaped
        << (QByteArray(R"({"hasDetections":true,"overallAction":"WARN","detections":[],"sanitizedText":)")
            + QByteArray("\"q\\\" b\\\\ n\\n t\\t c\\u0001 d\x7f ls\xe2\x80\xa8 e\xc3\xa9 emoji\xf0\x9f\x98\x80 "
                         "hi\\ud800 lo\\udc00 end\"}"));
}

void PolicyJsonTest::scanResultToJson()
{
    QFETCH(records::ScanResult, result);
    QFETCH(QByteArray, expected);
    const QByteArray json = core::scanResultToJson(result);
    QCOMPARE(json, expected);
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

QTEST_GUILESS_MAIN(PolicyJsonTest)
#include "PolicyJsonTest.moc"
