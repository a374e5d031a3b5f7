#include "core/controller/AppController.h"
#include "engine/records/DefaultRules.h"
#include "support/CoreApp.h"
#include "support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using core::AppController;
using core::AppState;
using core::PauseState;
using test::object;
using App = test::CoreApp;
using PageId = AppState::PageId;

namespace {

const QString AWS_KEY_TEXT = QStringLiteral("key AKIAIOSFODNN7EXAMPLE");
const QString EMAIL_TEXT = QStringLiteral("write to someone@example.com");

} // namespace

class AppControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void startUpWithoutACompletedFirstRunReadsNothingElse_data()
    {
        QTest::addColumn<QJsonObject>("file");
        QTest::newRow("no settings") << QJsonObject();
        QTest::newRow("stored false") << object(R"({"first_run_completed": false, "protection_enabled": false})");
        QTest::newRow("the text \"true\" is not a completed first run")
            << object(R"({"first_run_completed": "true", "access_token": "t"})");
    }

    void startUpWithoutACompletedFirstRunReadsNothingElse()
    {
        QFETCH(QJsonObject, file);
        App app(file);
        app.clipboard.content = AWS_KEY_TEXT;
        app.start();

        QVERIFY(app.state.isFirstRun());
        QCOMPARE(app.controller->route(), PageId::Setup);
        QCOMPARE(app.store.calls.filter(QStringLiteral("get ")),
                 QStringList { QStringLiteral("get first_run_completed") });
        QVERIFY(app.state.protectionEnabled());
        QVERIFY(!app.state.accessToken());
        QVERIFY(!app.controller->monitor());
        QCOMPARE(app.clipboard.reads, 0);
    }

    void startUpCopiesTheStoredSettings()
    {
        App app(object(R"({
            "first_run_completed": true, "protection_enabled": false, "access_token": "secret-token",
            "workspace_id": "ws-1", "workspace_name": "Acme", "user_email": "a@acme.test", "user_id": "u-1",
            "config": {"workspaceName": "Acme", "rules": [], "allowlist": []},
            "last_sync_at": "2026-12-01T10:00:00.000Z", "local_only_mode": true, "telemetry_enabled": true,
            "precise_detection": true
        })"));
        app.start();

        QVERIFY(!app.state.isFirstRun());
        QVERIFY(!app.state.protectionEnabled());
        QCOMPARE(app.state.accessToken(), QStringLiteral("secret-token"));
        QCOMPARE(app.state.workspaceId(), QStringLiteral("ws-1"));
        QCOMPARE(app.state.workspaceName(), QStringLiteral("Acme"));
        QCOMPARE(app.state.userEmail(), QStringLiteral("a@acme.test"));
        QCOMPARE(app.state.userId(), QStringLiteral("u-1"));
        QVERIFY(app.state.config());
        QVERIFY(app.state.getEffectiveRules().empty());
        QCOMPARE(app.state.lastSyncAt(), QStringLiteral("2026-12-01T10:00:00.000Z"));
        QVERIFY(app.state.localOnlyMode());
        QVERIFY(app.state.preciseDetection());
        QCOMPARE(app.controller->route(), PageId::Main);
        QVERIFY(app.controller->monitor() && app.controller->monitor()->isRunning());
    }

    void storedValuesOfAnotherTypeReadAsAbsent()
    {
        App app(object(R"({"first_run_completed": true, "protection_enabled": "false", "access_token": 7,
                           "config": "not a record", "last_sync_at": 1700000000, "local_only_mode": "true",
                           "precise_detection": "true"})"));
        app.start();
        QVERIFY(app.state.protectionEnabled());
        QVERIFY(!app.state.accessToken());
        QVERIFY(!app.state.config());
        QVERIFY(!app.state.lastSyncAt());
        QVERIFY(!app.state.localOnlyMode());
        QVERIFY(!app.state.preciseDetection());
    }

    void failedFirstReadShowsSetupAndLogs_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("logged");
        QTest::newRow("the read fails") << QStringLiteral("get")
                                        << QStringLiteral("Failed to initialize: Error: disk unreadable");
        // The run goes on with settings in memory, starting from the defaults: a first run.
        QTest::newRow("the file cannot be opened")
            << QStringLiteral("load") << QStringLiteral("Settings cannot be stored: Error: disk unreadable");
    }

    void failedFirstReadShowsSetupAndLogs()
    {
        QFETCH(QString, failing);
        QFETCH(QString, logged);
        test::LogCapture log;
        App app(object(R"({"first_run_completed": true})"));
        app.store.failNext(failing, core::Failure::error(QStringLiteral("disk unreadable")));
        app.start();
        QVERIFY(app.state.isFirstRun());
        QCOMPARE(app.controller->route(), PageId::Setup);
        QCOMPARE(log.lines(), QStringList { logged });
    }

    void oneFailedReadOfNineAppliesNoneOfThem()
    {
        test::LogCapture log;
        App app(object(R"({"first_run_completed": true, "protection_enabled": false, "workspace_id": "ws"})"));
        app.store.setManual(true);
        app.controller = std::make_unique<AppController>(app.state, app.settings, app.clipboard, app.platform,
                                                         app.events, app.clock);
        app.controller->start();
        QTRY_VERIFY(app.store.completeNext()); // load
        QTRY_VERIFY(app.store.completeNext()); // first_run_completed
        app.store.failNext(QStringLiteral("get"), core::Failure::error(QStringLiteral("read failed")));
        app.store.setManual(false);
        while (app.store.completeNext()) { }
        QTRY_VERIFY(!app.state.isLoading());

        QVERIFY(!app.state.isFirstRun());
        QVERIFY(app.state.protectionEnabled());
        QVERIFY(!app.state.workspaceId());
        QCOMPARE(app.controller->route(), PageId::Main);
        QVERIFY(app.controller->monitor());
        QCOMPARE(log.lines(), QStringList { QStringLiteral("Failed to initialize: Error: read failed") });
    }

    void routing_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<PageId>("page");
        QTest::addColumn<PageId>("route");
        QTest::addColumn<QString>("name");

        QTest::newRow("loading wins over everything")
            << true << false << PageId::Detection << PageId::Loading << QStringLiteral("loading");
        QTest::newRow("loading during the first run")
            << true << true << PageId::Main << PageId::Loading << QStringLiteral("loading");
        QTest::newRow("first run wins over the page")
            << false << true << PageId::Settings << PageId::Setup << QStringLiteral("setup");
        QTest::newRow("setup") << false << false << PageId::Setup << PageId::Setup << QStringLiteral("setup");
        QTest::newRow("login") << false << false << PageId::Login << PageId::Login << QStringLiteral("login");
        QTest::newRow("settings") << false << false << PageId::Settings << PageId::Settings
                                  << QStringLiteral("settings");
        QTest::newRow("detection") << false << false << PageId::Detection << PageId::Detection
                                   << QStringLiteral("detection");
        QTest::newRow("main") << false << false << PageId::Main << PageId::Main << QStringLiteral("main");
        QTest::newRow("loading is no page to be on")
            << false << false << PageId::Loading << PageId::Main << QStringLiteral("main");
    }

    void routing()
    {
        QFETCH(bool, loading);
        QFETCH(bool, firstRun);
        QFETCH(PageId, page);
        QFETCH(PageId, route);
        QFETCH(QString, name);

        test::FakeClock clock;
        AppState state(clock);
        state.setLoading(loading);
        state.setFirstRun(firstRun);
        state.setCurrentPage(page);
        QVERIFY(state.currentPage() != PageId::Loading);
        QCOMPARE(AppController::routeFor(state), route);
        QCOMPARE(AppState::pageName(route), name);
    }

    void notificationBodyCountsDetectionsNotMatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");

        QTest::newRow("three matches of one pattern count once")
            << QStringLiteral("AKIAIOSFODNN7EXAMPLE AKIAIOSFODNN7EXAMPLF AKIAIOSFODNN7EXAMPLG")
            << QStringLiteral("Found 1 sensitive item(s) in clipboard");
        QTest::newRow("two patterns") << QStringLiteral(
            "AKIAIOSFODNN7EXAMPLE and ghp_0123456789abcdefghijABCDEFGHIJ012345")
                                      << QStringLiteral("Found 2 sensitive item(s) in clipboard");
    }

    void notificationBodyCountsDetectionsNotMatches()
    {
        QFETCH(QString, text);
        QFETCH(QString, body);

        App app;
        app.clipboard.content = text;
        app.start();
        app.settle();
        QTRY_COMPARE(app.notifications.sent.size(), 1);
        QCOMPARE(app.notifications.sent.first(), std::pair(QStringLiteral("Sensitive Data Detected"), body));
    }

    void blockingDetectionNotifiesRaisesTheWindowAndOpensTheReview()
    {
        App app;
        app.start();
        app.state.setCurrentPage(PageId::Settings);
        app.clipboard.content = AWS_KEY_TEXT;
        app.tick();

        QTRY_COMPARE(app.notifications.sent.size(), 1);
        QTRY_COMPARE(app.window.calls, (QStringList { QStringLiteral("show"), QStringLiteral("setFocus") }));
        QCOMPARE(app.controller->route(), PageId::Detection);
        QCOMPARE(app.state.currentClipboardText(), AWS_KEY_TEXT);
        QVERIFY(app.state.currentDetection()->hasDetections);
    }

    // The notification's own actions: a click brings the window forward; "Copy Safe" is offered
    // only with a sanitized text and acts only while the detection it was posted for is the one
    // under review (a newer detection without a notification, or one already dealt with, is not
    // what the user saw).
    void theNotificationsActionsFollowTheDetectionUnderReview()
    {
        App app;
        app.start();
        QSignalSpy copySafe(app.controller.get(), &AppController::copySafeRequested);
        app.clipboard.content = AWS_KEY_TEXT;
        app.tick();
        QTRY_COMPARE(app.notifications.sent.size(), 1);
        QCOMPARE(app.notifications.offeredCopySafe, QList<bool> { true });
        QTRY_COMPARE(app.window.calls.size(), 2);

        app.window.calls.clear();
        app.notifications.invoke(core::NotificationAction::Review);
        QTRY_COMPARE(app.window.calls, (QStringList { QStringLiteral("show"), QStringLiteral("setFocus") }));
        app.notifications.invoke(core::NotificationAction::CopySafe);
        QCOMPARE(copySafe.count(), 1);

        // A quieter detection now under review: the notification's Copy Safe is not for it.
        app.clipboard.content = EMAIL_TEXT;
        app.tick();
        QCOMPARE(app.state.currentClipboardText(), EMAIL_TEXT);
        app.notifications.invoke(core::NotificationAction::CopySafe);
        QCOMPARE(copySafe.count(), 1);

        // Nothing under review any more.
        app.state.clearDetection();
        app.notifications.invoke(core::NotificationAction::CopySafe);
        QCOMPARE(copySafe.count(), 1);
        app.window.calls.clear();
        app.notifications.invoke(core::NotificationAction::Review); // the window still comes forward
        QTRY_COMPARE(app.window.calls.size(), 2);

        // Gone: the controller no longer receives actions.
        app.controller.reset();
        QVERIFY(!app.notifications.actionHandler);
    }

    void allowedDetectionOpensTheReviewQuietly()
    {
        App app;
        app.start();
        app.clipboard.content = EMAIL_TEXT;
        app.tick();

        QCOMPARE(app.controller->route(), PageId::Detection);
        QCoreApplication::processEvents();
        QVERIFY(app.notifications.sent.isEmpty());
        QVERIFY(app.window.calls.isEmpty());
    }

    void newerDetectionReplacesTheOneUnderReview()
    {
        App app;
        app.start();
        app.clipboard.content = EMAIL_TEXT;
        app.tick();
        const core::ScanResultPtr first = app.state.currentDetection();
        app.clipboard.content = AWS_KEY_TEXT;
        app.tick();
        QVERIFY(app.state.currentDetection() != first);
        QCOMPARE(app.state.currentClipboardText(), AWS_KEY_TEXT);
    }

    void failedNotificationIsLoggedAndTheReviewOpensAnyway()
    {
        test::LogCapture log;
        App app;
        app.notifications.sendFailure = core::Failure::error(QStringLiteral("no notification server"));
        app.window.failure = core::Failure::error(QStringLiteral("no window"));
        app.start();
        app.clipboard.content = AWS_KEY_TEXT;
        app.tick();

        QCOMPARE(app.controller->route(), PageId::Detection);
        QTRY_COMPARE(log.lines().size(), 3);
        QCOMPARE(log.lines(),
                 (QStringList { QStringLiteral("Error: no notification server"), QStringLiteral("Error: no window"),
                                QStringLiteral("Error: no window") }));
    }

    void tooLargeTextNotifiesOnceAndLeavesTheWindowAlone()
    {
        App app;
        app.clipboard.content = QString(core::MAX_CLIPBOARD_CHARS + 1, u'x');
        app.start();
        app.settle();
        app.tick();
        app.tick();
        QTRY_COMPARE(app.notifications.sent.size(), 1);
        QCOMPARE(app.notifications.sent.first(),
                 std::pair(QStringLiteral("Clipboard Too Large"),
                           QStringLiteral("Clipboard content exceeds 200KB limit, skipping scan")));
        QVERIFY(app.window.calls.isEmpty());
        QCOMPARE(app.controller->route(), PageId::Main);

        app.events.emitEvent(core::SHELL_EVENTS::SCAN_CLIPBOARD);
        app.settle();
        QTRY_COMPARE(app.notifications.sent.size(), 2); // every forced scan reports it again
    }

    // A lasting failure is logged once, then again after a text was read in between.
    void monitorErrorsAreLoggedWithTheirPrefixOnceWhileTheyLast()
    {
        test::LogCapture log;
        App app;
        app.clipboard.content.reset(); // an image, say
        app.start();
        app.settle();
        const QString noText = QStringLiteral("Clipboard monitor error: Error: The clipboard holds no text");
        QCOMPARE(log.lines(), QStringList { noText });
        const auto tick = [&] {
            app.controller->monitor()->checkClipboard();
            app.settle();
        };
        tick();
        tick();
        QCOMPARE(log.lines(), QStringList { noText });
        app.clipboard.content = EMAIL_TEXT;
        tick();
        app.clipboard.content.reset();
        tick();
        tick();
        QCOMPARE(log.lines(), (QStringList { noText, noText }));
    }

    void aClipboardThatCannotBeWatchedIsNotMonitored()
    {
        App app;
        app.state.setClipboardAvailable(false);
        app.clipboard.content = AWS_KEY_TEXT;
        app.start();
        app.settle();
        QVERIFY(!app.controller->monitor());
        QCOMPARE(app.clipboard.reads, 0);
    }

    // The monitor's view of what the system allows reaches the state the main page shows; a refusal
    // does not end monitoring, so allowing the clipboard again works without a restart.
    void aRefusedClipboardReachesTheStateAndMonitoringResumesWhenAllowed()
    {
        App app;
        app.clipboard.counter = 1;
        app.clipboard.content = AWS_KEY_TEXT;
        app.clipboard.allowed.deniedReason = QStringLiteral("refused");
        app.start();
        app.settle();
        QCOMPARE(app.state.clipboardAccess().deniedReason, QStringLiteral("refused"));
        QVERIFY(app.controller->monitor());
        QCOMPARE(app.clipboard.reads, 0);

        app.clipboard.allowed = {};
        app.tick();
        QCOMPARE(app.state.clipboardAccess(), core::ClipboardAccess {});
        QCOMPARE(app.clipboard.reads, 1);
    }

    // The detector of a policy is kept between scans: its problems reach the console once per
    // policy, and a new policy is scanned with its own patterns at once.
    void patternProblemsAreLoggedOncePerPolicy()
    {
        test::LogCapture log;
        App app;
        auto setPolicy = [&](const QString& goodPattern) {
            auto customRule = [](const QString& pattern) {
                return QJsonObject { { QStringLiteral("category"), QStringLiteral("CUSTOM") },
                                     { QStringLiteral("action"), QStringLiteral("WARN") },
                                     { QStringLiteral("pattern"), pattern },
                                     { QStringLiteral("enabled"), true } };
            };
            const QJsonObject config {
                { QStringLiteral("rules"), QJsonArray { customRule(QStringLiteral("[")), customRule(goodPattern) } },
                { QStringLiteral("allowlist"),
                  QJsonArray { QJsonObject { { QStringLiteral("pattern"), QStringLiteral("(?<x") },
                                             { QStringLiteral("matchType"), QStringLiteral("REGEX") } } } },
            };
            app.state.setConfig(core::PolicyConfig::fromStored(config));
        };
        app.start();
        app.settle();
        setPolicy(QStringLiteral("ticket-\\d+"));
        const QStringList onePolicy { QStringLiteral("Custom rule skipped: Error: rule 1 (CUSTOM) does not compile"),
                                      QStringLiteral("Allowlist entry skipped: Error: entry 1 does not compile") };
        for (const char* text : { "ticket-1", "ticket-2", "ticket-3" }) {
            app.clipboard.content = QString::fromLatin1(text);
            app.tick();
            QCOMPARE(app.state.currentClipboardText(), QString::fromLatin1(text));
        }
        QCOMPARE(log.lines(), onePolicy);

        setPolicy(QStringLiteral("order-\\d+"));
        app.clipboard.content = QStringLiteral("order-7");
        app.tick();
        QCOMPARE(app.state.currentClipboardText(), QStringLiteral("order-7"));
        app.clipboard.content = QStringLiteral("order-8");
        app.tick();
        QCOMPARE(log.lines(), onePolicy + onePolicy);
    }

    void pausesFromTheTray()
    {
        App app;
        app.start();
        const auto emitEvent = [&](const QString& event, const QJsonValue& payload = QJsonValue::Null) {
            app.events.emitEvent(event, payload);
        };

        emitEvent(core::SHELL_EVENTS::TOGGLE_PAUSE);
        QCOMPARE(app.state.pauseState(), PauseState::untilResumed());
        emitEvent(core::SHELL_EVENTS::TOGGLE_PAUSE);
        QCOMPARE(app.state.pauseState(), PauseState::resumed());

        emitEvent(core::SHELL_EVENTS::PAUSE_FOR, 300000);
        QCOMPARE(app.state.pauseState(), PauseState::until(app.clock.now + 300000));
        app.clock.now += 1000;
        emitEvent(core::SHELL_EVENTS::PAUSE_FOR, 3600000); // replaces the pause under way
        QCOMPARE(app.state.pauseState(), PauseState::until(app.clock.now + 3600000));
        emitEvent(core::SHELL_EVENTS::TOGGLE_PAUSE); // a timed pause is resumed
        QCOMPARE(app.state.pauseState(), PauseState::resumed());

        emitEvent(core::SHELL_EVENTS::PAUSE_FOR, QStringLiteral("soon"));
        QCOMPARE(app.state.pauseState(), PauseState::resumed());
    }

    void pauseStopsReadingTheClipboardUntilItEnds()
    {
        App app;
        app.clipboard.content = EMAIL_TEXT;
        app.start();
        app.settle();
        app.state.clearDetection();
        app.events.emitEvent(core::SHELL_EVENTS::PAUSE_FOR, 300000);
        const int reads = app.clipboard.reads;
        app.clipboard.content = AWS_KEY_TEXT;
        app.tick();
        QCOMPARE(app.clipboard.reads, reads);

        app.clock.now += 300000; // the first tick at the end time scans what is on the clipboard
        app.tick();
        QCOMPARE(app.clipboard.reads, reads + 1);
        QVERIFY(!app.state.pauseState().paused);
        QCOMPARE(app.controller->route(), PageId::Detection);
    }

    void scanClipboardScansEvenWhilePausedButNotBeforeTheFirstRun()
    {
        App firstRun(QJsonObject {});
        firstRun.clipboard.content = AWS_KEY_TEXT;
        firstRun.start();
        firstRun.events.emitEvent(core::SHELL_EVENTS::SCAN_CLIPBOARD);
        QCoreApplication::processEvents();
        QCOMPARE(firstRun.clipboard.reads, 0);

        App app;
        app.start();
        app.settle();
        app.state.setProtectionEnabled(false);
        app.events.emitEvent(core::SHELL_EVENTS::TOGGLE_PAUSE);
        app.clipboard.content = AWS_KEY_TEXT;
        app.events.emitEvent(core::SHELL_EVENTS::SCAN_CLIPBOARD);
        app.settle();
        QTRY_COMPARE(app.controller->route(), PageId::Detection);
    }

    // The same clipboard texts, scanned by the monitor's poll and by "Scan Clipboard Now", with the
    // switch off and on.
    void preciseDetectionDecidesWhatEveryScanReports()
    {
        const QString commitId = QStringLiteral("commit 496be457b6a2bc5b01ec13644b9c9783976159b2");
        const QString groupedCard = QStringLiteral("card 4111 1111 1111 1111");
        App app;
        app.start();
        app.settle();
        QVERIFY(!app.state.preciseDetection());

        // Off: the commit id is an AWS secret key, a notification and the review; the grouped card is nothing.
        app.clipboard.content = commitId;
        app.tick();
        QTRY_COMPARE(app.notifications.sent.size(), 1);
        QCOMPARE(app.state.currentDetection()->detections.at(0).description, u"AWS secret access key detected");
        app.state.clearDetection();
        app.clipboard.content = groupedCard;
        app.tick();
        app.settle();
        QCOMPARE(app.controller->route(), PageId::Main);

        // On: a forced scan of the commit id finds nothing, the grouped card is a card number.
        app.state.setPreciseDetection(true);
        app.clipboard.content = commitId;
        app.events.emitEvent(core::SHELL_EVENTS::SCAN_CLIPBOARD);
        app.settle();
        QCOMPARE(app.controller->route(), PageId::Main);
        QCOMPARE(app.notifications.sent.size(), 1);
        app.clipboard.content = groupedCard;
        app.tick();
        QTRY_COMPARE(app.controller->route(), PageId::Detection);
        const auto& detections = app.state.currentDetection()->detections;
        QCOMPARE(detections.size(), 1u);
        QCOMPARE(detections[0].category, records::Category::ID_NUMBER);
        QCOMPARE(detections[0].matches.at(0).redactedText.view(), u"[REDACTED_CREDIT_CARD]");
        QCOMPARE(app.notifications.sent.size(), 1); // WARN under the default rules: no notification

        // Off again: the forced scan reports the commit id once more.
        app.state.clearDetection();
        app.state.setPreciseDetection(false);
        app.clipboard.content = commitId;
        app.events.emitEvent(core::SHELL_EVENTS::SCAN_CLIPBOARD);
        QTRY_COMPARE(app.notifications.sent.size(), 2);
        QCOMPARE(app.controller->route(), PageId::Detection);
    }

    // The controller hands the monitor the detector of the policy in force: when it makes the
    // monitor, and at once when the configuration or the switch changes; a new monitor gets the
    // detector kept for an unchanged policy.
    void theMonitorIsHandedTheDetectorOfThePolicyInForce()
    {
        App app;
        app.start();
        const auto detector = [&] { return app.controller->monitor()->detector(); };
        QVERIFY(detector());
        QCOMPARE(detector()->rules(), records::DEFAULT_RULES);
        QVERIFY(detector()->allowlist().empty());
        QVERIFY(!detector()->options().precise);

        app.state.setPreciseDetection(true);
        QVERIFY(detector()->options().precise);
        app.state.setConfig(core::PolicyConfig::fromStored(QJsonObject {
            { QStringLiteral("rules"),
              QJsonArray { QJsonObject { { QStringLiteral("category"), QStringLiteral("CUSTOM") },
                                         { QStringLiteral("action"), QStringLiteral("WARN") },
                                         { QStringLiteral("pattern"), QStringLiteral("ticket-\\d+") },
                                         { QStringLiteral("enabled"), true } } } },
            { QStringLiteral("allowlist"),
              QJsonArray { QJsonObject { { QStringLiteral("pattern"), QStringLiteral("ticket-0") },
                                         { QStringLiteral("matchType"), QStringLiteral("EXACT") } } } } }));
        QCOMPARE(detector()->rules(), app.state.getEffectiveRules());
        QCOMPARE(detector()->allowlist(), app.state.getAllowlist());
        QCOMPARE(detector()->rules().size(), 1u);
        QCOMPARE(detector()->allowlist().size(), 1u);
        QVERIFY(detector()->options().precise);

        const std::shared_ptr<const detect::Detector> kept = detector();
        const std::shared_ptr<core::ClipboardMonitor> before = app.controller->monitor();
        app.state.setLoading(true);
        app.state.setLoading(false);
        QVERIFY(app.controller->monitor() != before);
        QCOMPARE(detector(), kept);
        app.settle();
    }

    void openSettingsDuringTheFirstRunKeepsSetupOnScreen()
    {
        App app(QJsonObject {});
        app.start();
        app.events.emitEvent(core::SHELL_EVENTS::OPEN_SETTINGS);
        QCOMPARE(app.state.currentPage(), PageId::Settings);
        QCOMPARE(app.controller->route(), PageId::Setup);
    }

    void completingTheFirstRunStartsMonitoringAtOnce()
    {
        App app(QJsonObject {});
        app.clipboard.content = AWS_KEY_TEXT;
        app.start();
        QVERIFY(!app.controller->monitor());

        app.state.setCurrentPage(PageId::Login);
        app.state.setFirstRun(false);
        QVERIFY(app.controller->monitor() && app.controller->monitor()->isRunning());
        app.settle();
        QTRY_COMPARE(app.controller->route(), PageId::Detection);
    }

    void eventsDuringLoadingChangeTheState()
    {
        App app;
        app.store.setManual(true);
        app.controller = std::make_unique<AppController>(app.state, app.settings, app.clipboard, app.platform,
                                                         app.events, app.clock);
        app.controller->start();
        QTRY_COMPARE(app.events.listenerCount(core::SHELL_EVENTS::TOGGLE_PAUSE), 1);
        QCOMPARE(app.controller->route(), PageId::Loading);
        app.events.emitEvent(core::SHELL_EVENTS::TOGGLE_PAUSE);
        QCOMPARE(app.state.pauseState(), PauseState::untilResumed());
        app.store.setManual(false);
        while (app.store.completeNext()) { }
        QTRY_VERIFY(!app.state.isLoading());
    }

    void goingAwayEndsSubscriptionsAndPolling()
    {
        App app;
        app.start();
        app.settle();
        const std::weak_ptr<core::ClipboardMonitor> monitor = app.controller->monitor();
        app.controller.reset();
        for (const QString& event : { core::SHELL_EVENTS::SCAN_CLIPBOARD, core::SHELL_EVENTS::TOGGLE_PAUSE,
                                      core::SHELL_EVENTS::PAUSE_FOR, core::SHELL_EVENTS::OPEN_SETTINGS })
            QCOMPARE(app.events.listenerCount(event), 0);
        QVERIFY(monitor.expired());
    }
};

QTEST_GUILESS_MAIN(AppControllerTest)
#include "AppControllerTest.moc"
