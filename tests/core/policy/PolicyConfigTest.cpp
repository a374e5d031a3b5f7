/*
 * Checks how PolicyConfig is built from a connect response and from its own stored JSON form. JSON
 * text is parsed, handed to fromConnectResponse or fromStored, and the result is compared through
 * the getters or through toJson(). Each slot ending in _data fills a table, and Qt Test then runs
 * the slot of the same name once per row. The slots share no state, so each row stands alone.
 */
#include "core/policy/PolicyConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace corvane;
using core::PolicyConfig;

namespace {

// Text that does not parse gives an empty array here, and at(0) of that is an undefined value. A
// typing error in a row therefore shows up as a wrong result, not as a parse error.
QJsonValue json(const QByteArray& text)
{
    // Wrapped so that scalars parse as well.
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

} // namespace

class PolicyConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheRecordFromAConnectResponse()
    {
        // The members plan, note, createdBy and ignored are there to show what happens to data
        // beyond the known fields: inside list items it is kept, beside them it is dropped.
        const QJsonValue response = json(R"({
            "workspace": {"id": "7d5c0e4e-0000-4000-8000-000000000001", "name": "Acme", "plan": "team"},
            "policy": {"mode": "STRICT",
                       "rules": [{"category": "EMAIL", "action": "WARN", "enabled": true, "id": "r1", "note": {"x": 1}},
                                 {"category": "CUSTOM", "action": "BLOCK", "pattern": "ACME-\\d+", "enabled": true},
                                 {"category": "PHONE", "action": "BLOCK", "enabled": false}],
                       "allowlist": [{"pattern": "ops@acme.test", "matchType": "EXACT", "createdBy": "x"}]},
            "apps": [{"key": "SLACK", "enabled": true, "domains": ["app.slack.test"]}],
            "customDomains": [{"domain": "wiki.acme.test", "appKey": null, "enabled": true}],
            "ignored": true
        })");

        const core::Outcome<PolicyConfig> built = PolicyConfig::fromConnectResponse(response);
        // QVERIFY leaves the slot on failure, so value() is only reached when the outcome holds a
        // record.
        QVERIFY(built.ok());
        const PolicyConfig& config = built.value();
        QCOMPARE(config.workspaceId(), QStringLiteral("7d5c0e4e-0000-4000-8000-000000000001"));
        QCOMPARE(config.workspaceName(), QStringLiteral("Acme"));
        QCOMPARE(config.policyMode(), QStringLiteral("STRICT"));
        // EMAIL and CUSTOM are enabled and PHONE is not, so 2 of the 3 rules count. The size below
        // still includes the disabled one.
        QCOMPARE(config.enabledRuleCount(), 2);
        QCOMPARE(int(config.rules()->size()), 3);
        QCOMPARE(int(config.allowlist()->size()), 1);

        // Items travel exactly as received, members this program does not read included.
        const QJsonObject stored = config.toJson();
        // QJsonObject keeps its keys sorted, so this list has to be alphabetical. It also proves
        // that the nested workspace and policy objects are flattened and that plan and ignored are
        // left out.
        QCOMPARE(stored.keys(),
                 (QStringList { QStringLiteral("allowlist"), QStringLiteral("apps"), QStringLiteral("customDomains"),
                                QStringLiteral("policyMode"), QStringLiteral("rules"), QStringLiteral("workspaceId"),
                                QStringLiteral("workspaceName") }));
        QCOMPARE(stored.value(u"rules"), response[u"policy"][u"rules"]);
        QCOMPARE(stored.value(u"allowlist"), response[u"policy"][u"allowlist"]);
        QCOMPARE(stored.value(u"apps"), response[u"apps"]);
        QCOMPARE(stored.value(u"customDomains"), response[u"customDomains"]);

        // Reading the stored form back gives the same record.
        QCOMPARE(*PolicyConfig::fromStored(stored), config);
    }

    void connectResponses_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("expectedRecord"); // the stored form when accepted

        QTest::newRow("no lists at all: empty lists")
            << QByteArray(R"({"workspace":{"id":"w","name":"W"},"policy":{"mode":"BALANCED"}})") << true
            << QByteArray(R"({"workspaceId":"w","workspaceName":"W","policyMode":"BALANCED",
                             "rules":[],"allowlist":[],"apps":[],"customDomains":[]})");
        QTest::newRow("absent single fields stay absent")
            << QByteArray(R"({"workspace":{},"policy":{}})") << true
            << QByteArray(R"({"rules":[],"allowlist":[],"apps":[],"customDomains":[]})");
        // A string, an object, a number and null each stand where a list belongs. Every one gives
        // an empty list, and the response is still accepted.
        QTest::newRow("lists of another type read as absent")
            << QByteArray(R"({"workspace":{"id":"w"},"policy":{"rules":"all","allowlist":{"a":1}},
                              "apps":7,"customDomains":null})")
            << true << QByteArray(R"({"workspaceId":"w","rules":[],"allowlist":[],"apps":[],"customDomains":[]})");
        // The values 42, ["W"] and true are not converted to text; their members are missing from
        // the stored form.
        QTest::newRow("texts of another type read as absent")
            << QByteArray(R"({"workspace":{"id":42,"name":["W"]},"policy":{"mode":true}})") << true
            << QByteArray(R"({"rules":[],"allowlist":[],"apps":[],"customDomains":[]})");
        // From here on the rows are refused, because workspace and policy must both be objects.
        // Their last column stays empty since the slot does not read it for them.
        QTest::newRow("no workspace") << QByteArray(R"({"policy":{}})") << false << QByteArray();
        QTest::newRow("no policy") << QByteArray(R"({"workspace":{"id":"w"}})") << false << QByteArray();
        QTest::newRow("workspace is a string")
            << QByteArray(R"({"workspace":"w","policy":{}})") << false << QByteArray();
        QTest::newRow("policy is an array") << QByteArray(R"({"workspace":{},"policy":[]})") << false << QByteArray();
        QTest::newRow("response is an array")
            << QByteArray(R"([{"workspace":{},"policy":{}}])") << false << QByteArray();
        QTest::newRow("response is null") << QByteArray("null") << false << QByteArray();
    }

    void connectResponses()
    {
        QFETCH(QByteArray, response);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, expectedRecord);

        const core::Outcome<PolicyConfig> built = PolicyConfig::fromConnectResponse(json(response));
        QCOMPARE(built.ok(), accepted);
        // Both sides are compared as objects, so spacing and member order in the expected text do
        // not matter. A refusal must carry a message.
        if (accepted)
            QCOMPARE(built.value().toJson(), json(expectedRecord).toObject());
        else
            QVERIFY(!built.failure().message.isEmpty());
    }

    void storedValues_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("isRecord");
        QTest::addColumn<int>("ruleCount"); // -1: no rule list
        QTest::addColumn<int>("enabledCount");

        QTest::newRow("not an object") << QByteArray(R"("config")") << false << -1 << 0;
        QTest::newRow("an array") << QByteArray("[]") << false << -1 << 0;
        QTest::newRow("an empty object has no rule list") << QByteArray("{}") << true << -1 << 0;
        QTest::newRow("rules not a list") << QByteArray(R"({"rules":true})") << true << -1 << 0;
        // Of the seven entries the plain string is dropped, which leaves 6 rules. Only the first
        // and the last hold the boolean true, so 2 are enabled; "true", 1, a missing member and
        // false do not count.
        QTest::newRow("enabled must be exactly true")
            << QByteArray(R"({"rules":[{"enabled":true},{"enabled":"true"},{"enabled":1},{},{"enabled":false},
                                       "not a rule",{"enabled":true,"pattern":"x"}]})")
            << true << 6 << 2;
    }

    void storedValues()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, isRecord);
        QFETCH(int, ruleCount);
        QFETCH(int, enabledCount);

        const std::optional<PolicyConfig> config = PolicyConfig::fromStored(json(stored));
        QCOMPARE(config.has_value(), isRecord);
        // Rows that are no record end here, so their two count columns are not checked.
        if (!config)
            return;
        // A null rules() is mapped to -1 to keep a missing list apart from an empty one, which
        // would give 0.
        QCOMPARE(config->rules() ? int(config->rules()->size()) : -1, ruleCount);
        QCOMPARE(config->enabledRuleCount(), enabledCount);
    }
};

QTEST_GUILESS_MAIN(PolicyConfigTest)
#include "PolicyConfigTest.moc"
