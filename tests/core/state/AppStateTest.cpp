/*
 * Checks the application's in-memory state: its initial values, when protection counts as active,
 * the detection on display, the rules in effect, the signed-in identity and the session counters.
 * Each test builds a fake clock and an AppState on top of it, changes the state through its
 * setters and compares what the getters then return. Time passes when a test changes clock.now, so
 * the end of a pause can be tested to the millisecond. Signal spies and connected observers check
 * how often a change is announced and that the state is already complete at that moment.
 */
#include "core/state/AppState.h"
#include "engine/records/DefaultRules.h"
#include "support/FakeFacilities.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using core::AppState;
using core::PauseState;
using PageId = AppState::PageId;

namespace {

// The result of fromStored is dereferenced without a check, so the text passed in must be a
// configuration that it accepts.
core::PolicyConfig configFrom(const char* storedJson)
{
    return *core::PolicyConfig::fromStored(QJsonDocument::fromJson(storedJson).object());
}

// The tests use the result only for being non-null and for its identity, comparing the pointer
// they set with the one they get back.
core::ScanResultPtr someResult()
{
    auto result = std::make_shared<records::ScanResult>();
    result->hasDetections = true;
    return result;
}

} // namespace

// AppState goes on reading the clock it was given, as the tests that advance time after
// construction show. The clock is therefore declared first in each test, so that it is destroyed
// last.
class AppStateTest : public QObject
{
    Q_OBJECT

private slots:
    // A fresh state counts as a first run that is still loading, with protection on and nobody
    // signed in. Several tests below set the opposite of these values so that an unwanted reset
    // would show.
    void startsWithTheInitialValues()
    {
        test::FakeClock clock;
        AppState state(clock);
        QCOMPARE(state.currentPage(), PageId::Main);
        QVERIFY(state.isFirstRun());
        QVERIFY(state.isLoading());
        QVERIFY(state.protectionEnabled());
        QCOMPARE(state.pauseState(), PauseState());
        QVERIFY(!state.config());
        QVERIFY(!state.accessToken());
        QVERIFY(!state.currentDetection());
        QCOMPARE(state.stats(), core::SessionStats());
        QVERIFY(!state.localOnlyMode());
        QVERIFY(!state.preciseDetection());
    }

    // Protection is active when it is enabled and no pause is running. The rows also fix who
    // clears an expired pause: the query itself, but only while protection is enabled.
    void protectionActivity_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("pause");      // "none", "until resumed" or "timed"
        QTest::addColumn<qint64>("untilOffset"); // a timed pause's end relative to now
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("pauseCleared");

        const QString none = QStringLiteral("none"), untilResumed = QStringLiteral("until resumed"),
                      timed = QStringLiteral("timed");
        QTest::newRow("on, not paused") << true << none << qint64(0) << true << false;
        QTest::newRow("off, not paused") << false << none << qint64(0) << false << false;
        QTest::newRow("paused until resumed") << true << untilResumed << qint64(0) << false << false;
        QTest::newRow("timed pause one ms before its end") << true << timed << qint64(1) << false << false;
        // The end belongs to the time after the pause: with an offset of 0 the pause is already
        // over, with 1 it still holds.
        QTest::newRow("timed pause exactly at its end is over") << true << timed << qint64(0) << true << true;
        QTest::newRow("timed pause past its end is over") << true << timed << qint64(-60000) << true << true;
        // With protection off the answer is false whatever the pause says, and the expired pause
        // stays stored without a signal.
        QTest::newRow("off with an expired pause leaves the pause alone")
            << false << timed << qint64(-60000) << false << false;
    }

    void protectionActivity()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, pause);
        QFETCH(qint64, untilOffset);
        QFETCH(bool, active);
        QFETCH(bool, pauseCleared);

        test::FakeClock clock;
        AppState state(clock);
        state.setProtectionEnabled(enabled);
        // The offset counts only for a timed pause; the other two kinds carry no end time, and
        // their rows leave it at 0.
        const PauseState pauseState = pause == QStringLiteral("none") ? PauseState::resumed()
            : pause == QStringLiteral("timed")                        ? PauseState::until(clock.now + untilOffset)
                                                                      : PauseState::untilResumed();
        state.setPauseState(pauseState);
        // Attached after the pause has been set, so that it counts only the changes made by
        // isProtectionActive.
        QSignalSpy pauseChanges(&state, &AppState::pauseStateChanged);

        // This query can change state: on finding an expired pause it resets it and announces that
        // once. The checks of the pause must therefore come after it.
        QCOMPARE(state.isProtectionActive(), active);
        QCOMPARE(state.pauseState(), pauseCleared ? PauseState::resumed() : pauseState);
        QCOMPARE(pauseChanges.count(), pauseCleared ? 1 : 0);

        // Asking again changes nothing more.
        QCOMPARE(state.isProtectionActive(), active);
        QCOMPARE(pauseChanges.count(), pauseCleared ? 1 : 0);
    }

    void pauseUntilResumedOutlastsAnyTime()
    {
        test::FakeClock clock;
        AppState state(clock);
        state.setPauseState(PauseState::untilResumed());
        // A year is 31,536,000,000 ms, more than 32 bits can hold, so the first factor is widened
        // before the multiplication.
        clock.now += qint64(365) * 24 * 3600 * 1000;
        QVERIFY(!state.isProtectionActive());
        state.setPauseState(PauseState::resumed());
        QVERIFY(state.isProtectionActive());
    }

    // A pause of 300000 ms still holds after 299999 and is over one millisecond later, without a
    // timer or any call that ends it.
    void timedPauseEndsWhenTheClockReachesIt()
    {
        test::FakeClock clock;
        AppState state(clock);
        state.setPauseState(PauseState::until(clock.now + 300000));
        clock.now += 299999;
        QVERIFY(!state.isProtectionActive());
        clock.now += 1;
        QVERIFY(state.isProtectionActive());
        // The pause is cleared by the query just above, not by the passing of time, so these two
        // checks cannot trade places.
        QVERIFY(!state.pauseState().paused);
    }

    // The detection row covers the case in which the page does not have to change.
    void setCurrentDetectionSwitchesToDetectionFromAnyPage_data()
    {
        QTest::addColumn<PageId>("from");
        QTest::newRow("main") << PageId::Main;
        QTest::newRow("settings") << PageId::Settings;
        QTest::newRow("login") << PageId::Login;
        QTest::newRow("detection") << PageId::Detection;
    }

    void setCurrentDetectionSwitchesToDetectionFromAnyPage()
    {
        QFETCH(PageId, from);
        test::FakeClock clock;
        AppState state(clock);
        state.setCurrentPage(from);
        const core::ScanResultPtr result = someResult();
        state.setCurrentDetection(result, QStringLiteral("copied"));
        QCOMPARE(state.currentPage(), PageId::Detection);
        QCOMPARE(state.currentDetection(), result);
        QCOMPARE(state.currentClipboardText(), QStringLiteral("copied"));
    }

    // Without a result there is nothing to show, so the page stays. The clipboard text is stored
    // all the same.
    void setCurrentDetectionWithoutResultKeepsThePage()
    {
        test::FakeClock clock;
        AppState state(clock);
        state.setCurrentPage(PageId::Settings);
        state.setCurrentDetection(nullptr, QStringLiteral("copied"));
        QCOMPARE(state.currentPage(), PageId::Settings);
        QVERIFY(!state.currentDetection());
        QCOMPARE(state.currentClipboardText(), QStringLiteral("copied"));
    }

    // An action that changes several values has to store all of them before it sends its first
    // signal. Otherwise an observer reading the state from its handler would see a mix of old and
    // new.
    void anActionIsSeenWholeByEveryObserver()
    {
        test::FakeClock clock;
        AppState state(clock);
        const core::ScanResultPtr result = someResult();
        bool sawWholeAction = false;
        // The handler runs inside setCurrentDetection, as sender and receiver share a thread, so
        // it records what the state looks like at the moment of the signal.
        QMetaObject::Connection observer = connect(&state, &AppState::currentPageChanged, this, [&] {
            sawWholeAction = state.currentDetection() == result && state.currentClipboardText().has_value();
        });
        state.setCurrentDetection(result, QStringLiteral("copied"));
        QVERIFY(sawWholeAction);
        // clearDetection changes the page as well and would run this observer again, overwriting
        // the flag with a comparison meant for the first action.
        disconnect(observer);

        sawWholeAction = false;
        connect(&state, &AppState::currentDetectionChanged, this,
                [&] { sawWholeAction = state.currentPage() == PageId::Main && !state.currentClipboardText(); });
        state.clearDetection();
        QVERIFY(sawWholeAction);
    }

    // QTest finds the rows by the name of the test, so sharing the rows of another test takes a
    // slot of its own that forwards to it.
    void clearDetectionAlwaysLandsOnMain_data() { setCurrentDetectionSwitchesToDetectionFromAnyPage_data(); }

    void clearDetectionAlwaysLandsOnMain()
    {
        QFETCH(PageId, from);
        test::FakeClock clock;
        AppState state(clock);
        state.setCurrentDetection(someResult(), QStringLiteral("copied"));
        // The page is set after the detection because setCurrentDetection switches to the
        // detection page and would undo the starting page of the row.
        state.setCurrentPage(from);
        state.clearDetection();
        QCOMPARE(state.currentPage(), PageId::Main);
        QVERIFY(!state.currentDetection());
        QVERIFY(!state.currentClipboardText());
    }

    // An empty rule list and a missing one differ: the first means no rules at all, the second
    // falls back to the defaults. The allowlist has no defaults and is empty when absent.
    void effectiveRulesAndAllowlist_data()
    {
        QTest::addColumn<QByteArray>("config"); // empty: no configuration
        QTest::addColumn<int>("ruleCount");     // -1: the default rules
        QTest::addColumn<int>("allowlistCount");

        QTest::newRow("no configuration: defaults, empty allowlist") << QByteArray() << -1 << 0;
        QTest::newRow("empty rule list replaces the defaults")
            << QByteArray(R"({"rules":[],"allowlist":[]})") << 0 << 0;
        QTest::newRow("configuration without rules: defaults") << QByteArray(R"({"workspaceName":"W"})") << -1 << 0;
        QTest::newRow("rules that are not a list read as absent") << QByteArray(R"({"rules":{"a":1}})") << -1 << 0;
        // One of the two rules is disabled and still counted, so the effective rules are not
        // filtered by their enabled flag.
        QTest::newRow("own rules and allowlist")
            << QByteArray(R"({"rules":[{"category":"EMAIL","action":"WARN","enabled":true},
                                       {"category":"PHONE","action":"BLOCK","enabled":false}],
                              "allowlist":[{"pattern":"a@b.c","matchType":"EXACT"}]})")
            << 2 << 1;
    }

    void effectiveRulesAndAllowlist()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, ruleCount);
        QFETCH(int, allowlistCount);

        test::FakeClock clock;
        AppState state(clock);
        if (!config.isEmpty())
            state.setConfig(configFrom(config.constData()));
        const std::vector<records::Rule> rules = state.getEffectiveRules();
        // The default case compares the rules themselves, since a matching count alone could hide
        // a different list.
        if (ruleCount < 0)
            QVERIFY(rules == records::DEFAULT_RULES);
        else
            QCOMPARE(int(rules.size()), ruleCount);
        QCOMPARE(int(state.getAllowlist().size()), allowlistCount);
    }

    // Signing out must leave the user's own choices, the page and the counters alone. Each of them
    // is first moved off its initial value: protection goes from on to off, for example, so a full
    // reset would be caught.
    void clearAuthClearsIdentityAndConfigurationOnly()
    {
        test::FakeClock clock;
        AppState state(clock);
        state.setAuth(QStringLiteral("token"), QStringLiteral("ws"), QStringLiteral("Workspace"),
                      QStringLiteral("a@b.c"), QStringLiteral("user"));
        state.setConfig(configFrom(R"({"rules":[]})"));
        state.setLastSyncAt(QStringLiteral("2026-01-01T00:00:00.000Z"));
        state.setLocalOnlyMode(true);
        state.setPreciseDetection(true);
        state.setProtectionEnabled(false);
        state.setPauseState(PauseState::untilResumed());
        state.setCurrentPage(PageId::Settings);
        state.incrementStat(AppState::StatKey::Warned);

        state.clearAuth();

        QVERIFY(!state.accessToken() && !state.workspaceId() && !state.workspaceName());
        QVERIFY(!state.userEmail() && !state.userId() && !state.config() && !state.lastSyncAt());
        QVERIFY(state.localOnlyMode());
        QVERIFY(state.preciseDetection());
        QVERIFY(!state.protectionEnabled());
        QCOMPARE(state.pauseState(), PauseState::untilResumed());
        QCOMPARE(state.currentPage(), PageId::Settings);
        QCOMPARE(state.stats().warned, 1);
    }

    void setAuthTakesMissingDetailsAsNull()
    {
        test::FakeClock clock;
        AppState state(clock);
        state.setAuth(QStringLiteral("token"), QStringLiteral("ws"), QStringLiteral("W"), QStringLiteral("a@b.c"),
                      QStringLiteral("u"));
        // The second call passes only two arguments. The three details left out must replace those
        // of the first call with null, or the old user's name and address would stay with the new
        // workspace.
        state.setAuth(QString(), QStringLiteral("ws2"));
        QCOMPARE(state.accessToken(), QString()); // stored unchanged, not turned into null
        QCOMPARE(state.workspaceId(), QStringLiteral("ws2"));
        QVERIFY(!state.workspaceName() && !state.userEmail() && !state.userId());
    }

    void statistics()
    {
        test::FakeClock clock;
        AppState state(clock);
        QSignalSpy changes(&state, &AppState::statsChanged);
        state.incrementStat(AppState::StatKey::Sanitized);
        state.incrementStat(AppState::StatKey::Sanitized);
        state.incrementStat(AppState::StatKey::Allowed);
        // The two sanitized and one allowed increments must leave the other counters at 0. The
        // parentheses protect the commas of the initializer from the macro.
        QCOMPARE(state.stats(), (core::SessionStats { .blocked = 0, .warned = 0, .sanitized = 2, .allowed = 1 }));
        // One signal for each increment, checked before resetStats so that a signal from the reset
        // cannot enter the count.
        QCOMPARE(changes.count(), 3);
        state.resetStats();
        QCOMPARE(state.stats(), core::SessionStats());
    }
};

// AppState is tested without a GUI, so a QCoreApplication is enough even though the state deals
// with pages.
QTEST_GUILESS_MAIN(AppStateTest)
#include "AppStateTest.moc"
