/*
 * Checks what the main page shows for a given application state: heading, status text, pause
 * countdown, policy and connection lines, and what the buttons do to the state. The tests of the
 * model itself build a FakeClock, an AppState on that clock and a MainPageModel on both, change
 * the state or the clock, and read the model back. That construction order has to stay, because
 * the later objects go on using the earlier ones. The two data-driven tests of the pause text call
 * static functions with the time as an argument and need no objects. Counts of `changed` are
 * checked beside the texts.
 */
#include "support/FakeFacilities.h"
#include "ui/models/MainPageModel.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using core::PauseState;
using ui::MainPageModel;

namespace {

// Turns a JSON text into a stored configuration. The result is dereferenced without a check, so a
// row may only pass a text that fromStored accepts.
core::PolicyConfig config(const char* stored)
{
    return *core::PolicyConfig::fromStored(QJsonDocument::fromJson(stored).object());
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from its `_data` twin, once per row.
// Clock, state and model are locals of a test, so nothing carries over from one row to the next.
class MainPageModelTest : public QObject
{
    Q_OBJECT

private slots:
    void pauseText_data()
    {
        QTest::addColumn<qint64>("remainingMs"); // -1 with `timed` false: until resumed
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("text");

        // Being qint64, this makes products such as 5 * MINUTE qint64 too. Qt Test insists that a
        // value has exactly the type of its column, which is why the bare numbers are wrapped in
        // qint64().
        constexpr qint64 MINUTE = 60000;
        QTest::newRow("until resumed") << qint64(-1) << false << QStringLiteral("Paused");
        // 241000 ms are a little over 4 minutes, and a started minute counts as a whole one, so
        // the text says 5m.
        QTest::newRow("4 min 1 s left rounds up to 5") << 4 * MINUTE + 1000 << true << QStringLiteral("Paused for 5m");
        QTest::newRow("exactly 5 min") << 5 * MINUTE << true << QStringLiteral("Paused for 5m");
        QTest::newRow("1 ms left") << qint64(1) << true << QStringLiteral("Paused for 1m");
        // Minutes are not turned into hours: 3599000 ms round up to 60 and read "60m".
        QTest::newRow("59 min 59 s left") << 59 * MINUTE + 59000 << true << QStringLiteral("Paused for 60m");
        // With nothing left there is no "0m"; the end time itself already counts as over.
        QTest::newRow("at the end time") << qint64(0) << true << QStringLiteral("Resuming...");
        QTest::newRow("past the end time") << qint64(-5000) << true << QStringLiteral("Resuming...");
    }

    void pauseText()
    {
        QFETCH(qint64, remainingMs);
        QFETCH(bool, timed);
        QFETCH(QString, text);
        // An arbitrary fixed instant. PauseState::until takes the absolute end time, so the
        // remaining time of the row is added to it.
        const qint64 now = 1'800'000'000'000;
        const PauseState pause = timed ? PauseState::until(now + remainingMs) : PauseState::untilResumed();
        QCOMPARE(MainPageModel::pauseText(pause, now), text);
    }

    void msUntilPauseTextChanges_data()
    {
        QTest::addColumn<qint64>("remainingMs"); // with `timed` false: until resumed
        QTest::addColumn<bool>("timed");
        QTest::addColumn<qint64>("wait");

        constexpr qint64 MINUTE = 60000;
        QTest::newRow("until resumed: nothing to count") << qint64(0) << false << qint64(0);
        // 300000 ms read "5m", and the text holds until exactly 240000 ms are left, a full minute
        // later.
        QTest::newRow("exactly 5 min: a minute to 4m") << 5 * MINUTE << true << MINUTE;
        // 241000 ms also read "5m", but here the boundary at 240000 ms is only 1000 ms away.
        QTest::newRow("4 min 1 s: a second to 4m") << 4 * MINUTE + 1000 << true << qint64(1000);
        QTest::newRow("1 ms: 1 ms to Resuming") << qint64(1) << true << qint64(1);
        // 0 stands for "no further change", not for "change now"; a caller must not arm a timer
        // with it.
        QTest::newRow("at the end time: nothing to count") << qint64(0) << true << qint64(0);
        QTest::newRow("past the end time") << qint64(-5000) << true << qint64(0);
    }

    void msUntilPauseTextChanges()
    {
        QFETCH(qint64, remainingMs);
        QFETCH(bool, timed);
        QFETCH(qint64, wait);
        const qint64 now = 1'800'000'000'000;
        const PauseState pause = timed ? PauseState::until(now + remainingMs) : PauseState::untilResumed();
        // The wait is then tied to pauseText: for 4 min 1 s, 999 ms later 240001 ms are left and
        // the text is still "5m", and 1 ms after that it is "4m".
        QCOMPARE(MainPageModel::msUntilPauseTextChanges(pause, now), wait);
        // Once waited, the text reads differently.
        if (wait > 0)
            QVERIFY(MainPageModel::pauseText(pause, now + wait) != MainPageModel::pauseText(pause, now + wait - 1));
    }

    void statusCard()
    {
        test::FakeClock clock;
        core::AppState state(clock);
        MainPageModel model(state, clock);
        QVERIFY(model.active());
        QCOMPARE(model.heading(), QStringLiteral("Protection Active"));
        QCOMPARE(model.statusText(), QStringLiteral("Monitoring clipboard for sensitive data"));

        // Switched off, no pause: "Paused", and Pause / 5 min / 1 hour are offered.
        state.setProtectionEnabled(false);
        QCOMPARE(model.heading(), QStringLiteral("Paused"));
        QCOMPARE(model.statusText(), QStringLiteral("Clipboard monitoring is paused"));
        // paused() follows the pause, not the protection switch, although the heading already says
        // "Paused".
        QVERIFY(!model.paused());

        model.pauseFor5Minutes();
        // The clock has not moved since the click, so exactly 300000 ms are left.
        QCOMPARE(model.heading(), QStringLiteral("Paused for 5m"));
        QVERIFY(model.paused());

        // Still switched off when the pause has run out: "Resuming...".
        clock.now += 5 * 60000;
        // The switch is still off here. With protection on, the same moment gives "Protection
        // Active", as the countdown test shows.
        QCOMPARE(model.heading(), QStringLiteral("Resuming..."));

        model.resume();
        QCOMPARE(state.pauseState(), PauseState::resumed());

        // A desktop whose clipboard cannot be watched says so in place of any of the above.
        QSignalSpy changes(&model, &MainPageModel::changed);
        // Protection goes on first, so that active() turning false below can only come from the
        // clipboard.
        state.setProtectionEnabled(true);
        state.setClipboardAvailable(false);
        // One signal for each of the two setters; the spy was created after the earlier changes
        // and does not count them.
        QCOMPARE(changes.count(), 2);
        QVERIFY(!model.active());
        QCOMPARE(model.heading(), QStringLiteral("Clipboard monitoring is not available on this desktop"));
        QCOMPARE(model.statusText(), QStringLiteral("Copied text is not checked in this session"));
        // The notice stays empty, because heading and status text already tell of the unavailable
        // clipboard.
        QCOMPARE(model.clipboardNotice(), QString());
    }

    // The system's rule for the clipboard, as the monitor reports it: a refusal is the "not available"
    // state with the system's reason; a system that asks keeps protection on and explains why.
    // While the page shows, a timed pause's text changes as the clock passes each minute; hidden,
    // or without a timed pause, nothing is armed.
    void theCountdownRunsOnTheClockWhileCounting()
    {
        test::FakeClock clock;
        core::AppState state(clock);
        MainPageModel model(state, clock);
        QSignalSpy changes(&model, &MainPageModel::changed);
        // 150000 ms are left, which round up to "3m". The text next changes when 120000 ms are
        // left, 30000 ms from now, and the advances of 29999 and 1 below stand on either side of
        // that moment.
        state.setPauseState(PauseState::until(clock.now + 2 * 60000 + 30000));
        QCOMPARE(model.heading(), QStringLiteral("Paused for 3m"));
        QCOMPARE(clock.activeTimers(), 0); // not showing

        model.setCounting(true);
        QCOMPARE(clock.activeTimers(), 1);
        // Drops the signal that setPauseState caused, so that the counts below are the countdown's
        // own.
        changes.clear();
        clock.advance(29999);
        QCOMPARE(changes.count(), 0);
        clock.advance(1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(model.heading(), QStringLiteral("Paused for 2m"));
        clock.advance(2 * 60000);
        // Two more signals within one advance: "1m" after the first minute and the end of the
        // pause after the second. The timer therefore has to be armed again from its own firing.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(clock.activeTimers(), 0);
        QCOMPARE(model.heading(), QStringLiteral("Protection Active")); // reading ends the pause

        // Counting is still on, so a new timed pause arms the timer without another setCounting
        // call.
        state.setPauseState(PauseState::until(clock.now + 60000));
        QCOMPARE(clock.activeTimers(), 1);
        model.setCounting(false);
        QCOMPARE(clock.activeTimers(), 0);
        model.setCounting(true);
        // The timer of the minute still running must be dropped when a pause without an end
        // replaces the timed one.
        state.setPauseState(PauseState::untilResumed());
        QCOMPARE(clock.activeTimers(), 0);
    }

    void clipboardAccessOfTheSystem()
    {
        test::FakeClock clock;
        core::AppState state(clock);
        MainPageModel model(state, clock);
        QSignalSpy changes(&model, &MainPageModel::changed);

        // The first text is a refusal, the second a notice. With no refusal protection stays
        // active and the notice is shown beside it.
        state.setClipboardAccess({ {}, QStringLiteral("The system asks first") });
        QCOMPARE(changes.count(), 1);
        QVERIFY(model.active());
        QCOMPARE(model.heading(), QStringLiteral("Protection Active"));
        QCOMPARE(model.clipboardNotice(), QStringLiteral("The system asks first"));

        state.setClipboardAccess({ QStringLiteral("Refused: allow it in the settings"), {} });
        QVERIFY(!model.active());
        QCOMPARE(model.heading(), QStringLiteral("Clipboard monitoring is not available on this desktop"));
        // The system's reason takes the place of the general "Copied text is not checked in this
        // session".
        QCOMPARE(model.statusText(), QStringLiteral("Refused: allow it in the settings"));
        QCOMPARE(model.clipboardNotice(), QString());

        // With neither text set the model recovers by itself; no other call is needed.
        state.setClipboardAccess({});
        QVERIFY(model.active());
        QCOMPARE(model.statusText(), QStringLiteral("Monitoring clipboard for sensitive data"));
    }

    void actions()
    {
        test::FakeClock clock;
        core::AppState state(clock);
        MainPageModel model(state, clock);
        QSignalSpy changes(&model, &MainPageModel::changed);

        model.pause();
        QCOMPARE(state.pauseState(), PauseState::untilResumed());
        model.pauseFor1Hour();
        QCOMPARE(state.pauseState(), PauseState::until(clock.now + 3600000));
        model.pauseFor5Minutes();
        // A new pause replaces the running one and is measured from now; the five minutes are not
        // added to the hour.
        QCOMPARE(state.pauseState(), PauseState::until(clock.now + 300000));
        model.resume();
        QCOMPARE(state.pauseState(), PauseState::resumed());
        // The four actions announced one change each, although a pause was already running for
        // three of them.
        QCOMPARE(changes.count(), 4);

        model.openSettings();
        QCOMPARE(state.currentPage(), core::AppState::PageId::Settings);
        state.incrementStat(core::AppState::StatKey::Sanitized);
        QCOMPARE(model.sanitized(), 1);
        // Only the new count adds a signal; going to the settings page does not.
        QCOMPARE(changes.count(), 5);
    }

    void policyAndConnection_data()
    {
        QTest::addColumn<QByteArray>("config"); // empty: none
        QTest::addColumn<bool>("localOnly");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("policyLine");
        QTest::addColumn<QString>("connection");

        QTest::newRow("no configuration")
            << QByteArray() << false << QString() << QString() << QStringLiteral("Default")
            << QStringLiteral("Using default protection rules") << QStringLiteral("Not connected");
        QTest::newRow("local mode without configuration")
            << QByteArray() << true << QString() << QString() << QStringLiteral("Default")
            << QStringLiteral("Running with local rules only") << QStringLiteral("Local Mode");
        // An empty list is still a list, so the line counts 0 rules. Without a `rules` key, as in
        // the last row, the default text appears instead.
        QTest::newRow("empty rule list counts 0")
            << QByteArray(R"({"workspaceName":"Acme","policyMode":"STRICT","rules":[]})") << false << QString()
            << QStringLiteral("Acme") << QStringLiteral("STRICT") << QStringLiteral("Acme \u2022 0 rules active")
            << QStringLiteral("Acme");
        // The e-mail goes before the workspace name in the connection line, the disabled rule is
        // not counted, and a configuration without a mode gets the badge "Default".
        QTest::newRow("one enabled rule keeps the plural")
            << QByteArray(R"({"workspaceName":"Acme","rules":[{"enabled":true},{"enabled":false}]})") << false
            << QStringLiteral("a@acme.test") << QStringLiteral("Acme") << QStringLiteral("Default")
            << QStringLiteral("Acme \u2022 1 rules active") << QStringLiteral("a@acme.test");
        // The configuration names Acme, yet the page is not connected: the connection line takes
        // its name from the sign-in data, which is absent here.
        QTest::newRow("all rules disabled")
            << QByteArray(R"({"workspaceName":"Acme","rules":[{"enabled":false}]})") << false << QString() << QString()
            << QStringLiteral("Default") << QStringLiteral("Acme \u2022 0 rules active")
            << QStringLiteral("Not connected");
        QTest::newRow("local mode with a configuration still names the workspace")
            << QByteArray(R"({"workspaceName":"Acme","policyMode":"BALANCED","rules":[{"enabled":true}]})") << true
            << QString() << QStringLiteral("Acme") << QStringLiteral("BALANCED")
            << QStringLiteral("Acme \u2022 1 rules active") << QStringLiteral("Local Mode");
        QTest::newRow("configuration without rules uses the defaults")
            << QByteArray(R"({"workspaceName":"Acme"})") << false << QString() << QStringLiteral("Acme")
            << QStringLiteral("Default") << QStringLiteral("Using default protection rules") << QStringLiteral("Acme");
    }

    void policyAndConnection()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, localOnly);
        QFETCH(QString, email);
        QFETCH(QString, workspace);
        QFETCH(QString, badge);
        QFETCH(QString, policyLine);
        QFETCH(QString, connection);

        test::FakeClock clock;
        core::AppState state(clock);
        MainPageModel model(state, clock);
        // QFETCH declares a local `config` that hides the helper function, hence the `::` in the
        // call. For a row with empty bytes the state keeps having no configuration at all.
        if (!config.isEmpty())
            state.setConfig(::config(config.constData()));
        state.setLocalOnlyMode(localOnly);
        // A null text becomes an absent value. Token and workspace id are left out in every row,
        // so the connection line rests on name and e-mail alone.
        state.setAuth(std::nullopt, std::nullopt, workspace.isNull() ? std::nullopt : std::optional(workspace),
                      email.isNull() ? std::nullopt : std::optional(email));
        QCOMPARE(model.policyBadge(), badge);
        QCOMPARE(model.policyLine(), policyLine);
        QCOMPARE(model.connectionLine(), connection);
    }

    void syncTimeShowsOnlyOutsideLocalMode()
    {
        test::FakeClock clock;
        core::AppState state(clock);
        MainPageModel model(state, clock);
        QVERIFY(model.syncText().isEmpty());
        state.setLastSyncAt(QStringLiteral("2026-12-15T09:45:12.123Z"));
        // Only the beginning is compared, because this test fixes neither the time zone nor the
        // locale.
        QVERIFY(model.syncText().startsWith(QStringLiteral("Synced ")));
        // The stored time stays in the state; local mode just hides it.
        state.setLocalOnlyMode(true);
        QVERIFY(model.syncText().isEmpty());
    }
};

// Runs on a QCoreApplication, so the tests need no display. The .moc include after it is required
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(MainPageModelTest)
#include "MainPageModelTest.moc"
