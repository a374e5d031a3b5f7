/*
 * Checks what a connect response leaves in the key-value store and in the in-memory AppState. Each
 * test passes JSON through Fixture::connect(), which waits for the completion, and then compares
 * the fake store's contents or call log with the state's getters. Keys are written one at a time,
 * each with its own save, and the state follows only after the writes succeed, so a failed write
 * leaves it unset.
 */
#include "core/policy/ConnectResponse.h"
#include "support/FakeFacilities.h"
#include "support/FakeKeyValueStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace corvane;
using core::AppState;

namespace {

// Has one enabled rule but neither an allowlist nor apps; secondConnectReplacesTheWholeRecord()
// depends on their absence.
const QByteArray RESPONSE = R"({
    "workspace": {"id": "ws-2", "name": "Second"},
    "policy": {"mode": "BALANCED", "rules": [{"category": "EMAIL", "action": "BLOCK", "enabled": true}]}
})";

struct Fixture
{
    // The clock and the store come first because the settings and the state are constructed from
    // them.
    test::FakeClock clock;
    test::FakeKeyValueStoreFacility store;
    core::SettingsStore settings { store };
    AppState state { clock };

    std::optional<core::Outcome<void>> connect(const QByteArray& response)
    {
        std::optional<core::Outcome<void>> outcome;
        core::storeConnectResponse(QJsonDocument::fromJson(response).object(), settings, state, clock,
                                   [&](core::Outcome<void> done) { outcome = std::move(done); });
        // The completion writes to a local by reference, so returning before it has run would
        // leave it dangling. Aborting on a timeout also means callers can dereference the result
        // without testing it.
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }))
            qFatal("the connect step never completed");
        return outcome;
    }
};

} // namespace

class ConnectResponseTest : public QObject
{
    Q_OBJECT

private slots:
    void storesEachKeyThenAppliesTheState()
    {
        Fixture f;
        // The value is in milliseconds since the epoch, so its last three digits become the ".123"
        // of the stored timestamp.
        f.clock.now = 1'765'791'912'123; // 2025-12-15T09:45:12.123Z
        f.store.contents
            = QJsonDocument::fromJson(R"({"local_only_mode": true, "first_run_completed": true})").object();
        f.state.setLocalOnlyMode(true);

        QVERIFY(f.connect(RESPONSE)->ok());

        // The filter leaves out calls such as loads. The order matters: with a save after each
        // set, a failure part way keeps the keys before it, and local_only_mode is switched off
        // last.
        QCOMPARE(
            f.store.calls.filter(QRegularExpression(QStringLiteral("^(set|remove|save)"))),
            (QStringList { QStringLiteral("set workspace_id"), QStringLiteral("save"),
                           QStringLiteral("set workspace_name"), QStringLiteral("save"), QStringLiteral("set config"),
                           QStringLiteral("save"), QStringLiteral("set last_sync_at"), QStringLiteral("save"),
                           QStringLiteral("set local_only_mode"), QStringLiteral("save") }));
        QCOMPARE(f.store.saved.value(u"last_sync_at"), QStringLiteral("2025-12-15T09:45:12.123Z"));
        QCOMPARE(f.store.saved.value(u"local_only_mode"), false);
        QCOMPARE(f.store.saved.value(u"config")[u"rules"].toArray().size(), 1);

        QVERIFY(!f.state.accessToken());
        QCOMPARE(f.state.workspaceId(), QStringLiteral("ws-2"));
        QCOMPARE(f.state.workspaceName(), QStringLiteral("Second"));
        QCOMPARE(f.state.config()->policyMode(), QStringLiteral("BALANCED"));
        QCOMPARE(f.state.lastSyncAt(), QStringLiteral("2025-12-15T09:45:12.123Z"));
        QVERIFY(!f.state.localOnlyMode());
    }

    void secondConnectReplacesTheWholeRecord()
    {
        Fixture f;
        QVERIFY(f.connect(R"({"workspace": {"id": "ws-1", "name": "First"},
                              "policy": {"rules": [], "allowlist": [{"pattern": "x", "matchType": "EXACT"}]},
                              "apps": [{"key": "SLACK", "enabled": true, "domains": []}]})")
                    ->ok());
        QVERIFY(f.connect(RESPONSE)->ok());
        const QJsonObject stored = f.store.saved.value(u"config").toObject();
        // The first response stored one allowlist entry and the second has none. Merging the two
        // would leave a size of 1 here.
        QCOMPARE(stored.value(u"allowlist").toArray().size(), 0);
        QCOMPARE(stored.value(u"apps").toArray().size(), 0);
        QCOMPARE(f.state.getAllowlist().size(), size_t(0));
        QCOMPARE(f.state.getEffectiveRules().size(), size_t(1));
    }

    void missingWorkspaceNameDeletesTheKey()
    {
        Fixture f;
        f.store.contents = QJsonDocument::fromJson(R"({"workspace_name": "Old"})").object();
        // An empty policy object is accepted, and a workspace without a name removes the old
        // stored name instead of keeping it.
        QVERIFY(f.connect(R"({"workspace": {"id": "ws-3"}, "policy": {}})")->ok());
        QVERIFY(!f.store.saved.contains(u"workspace_name"));
        QVERIFY(!f.state.workspaceName());
    }

    void unusableResponseWritesNothing()
    {
        Fixture f;
        // Here the policy is absent altogether, which fails before the first write.
        const std::optional<core::Outcome<void>> outcome = f.connect(R"({"workspace": {"id": "ws"}})");
        QVERIFY(!outcome->ok());
        QVERIFY(f.store.calls.filter(QRegularExpression(QStringLiteral("^(set|remove|save)"))).isEmpty());
        QVERIFY(!f.state.workspaceId());
    }

    void failedWriteKeepsEarlierWritesAndLeavesTheStateAlone()
    {
        Fixture f;
        f.store.failNext(QStringLiteral("save"), core::Failure::error(QStringLiteral("disk full")));
        // The first save (after workspace_id) fails: nothing after it is written.
        const std::optional<core::Outcome<void>> outcome = f.connect(RESPONSE);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().message, QStringLiteral("disk full"));
        QVERIFY(!f.store.calls.contains(QStringLiteral("set workspace_name")));
        QVERIFY(!f.state.workspaceId());
        QVERIFY(!f.state.config());
    }
};

QTEST_GUILESS_MAIN(ConnectResponseTest)
#include "ConnectResponseTest.moc"
