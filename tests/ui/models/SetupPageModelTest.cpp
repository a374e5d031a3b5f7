/*
 * Drives a SetupPageModel against substitute services and checks both what the page shows and what
 * reaches the settings store and AppState. Tests set the permission state or arm a failure first,
 * then call shown(), and press the page's controls once the check has answered. Answers normally
 * arrive through the event loop, hence the QTRY waits; in manual mode they are held until
 * completeNext(), which lets a test look at the page mid-operation or fix the order of answers.
 * Finishing the setup is a chain of two writes and two saves, and AppState may change only after
 * the last one.
 */
#include "support/CoreApp.h"
#include "support/LogCapture.h"
#include "support/Values.h"
#include "ui/models/SetupPageModel.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using core::AppState;
using test::failure;
using Permission = ui::SetupPageModel::Permission;

namespace {

// The model receives this as its base address; privacyLink expects the same value followed by
// /privacy.
const QString WEBSITE = QStringLiteral("https://site.test");

// The services live in the base class, so they are constructed before the model that uses them and
// destroyed after it. Each test, and each data row, builds a new one, so no state carries over.
struct Fixture : test::CoreServices
{
    ui::SetupPageModel model { state, settings, platform, WEBSITE };

    Fixture()
    {
        // Nothing decided yet, as before the first start's question.
        notifications.state = QStringLiteral("default");
        // With the state at "default" this makes a check end as Denied, so a test that wants
        // Granted has to ask for it.
        notifications.systemGrants = false;
    }

    // Shows the page and waits for the permission check; `state` is what the facility holds.
    void showWith(const QString& permission)
    {
        // The state is set before shown() because shown() starts the check that reads it. The wait
        // needs answers to arrive by themselves, so call this before switching the notifications
        // to manual mode.
        notifications.state = permission;
        model.shown();
        QTRY_VERIFY(model.permission() != Permission::Unknown);
    }

    // Keeps the calls that alter the store, in order, such as "set protection_enabled" or "save".
    // Reads are dropped, so an empty list means nothing was written.
    QStringList changes() const { return store.calls.filter(QRegularExpression(QStringLiteral("^(set|remove|save)"))); }
};

} // namespace

class SetupPageModelTest : public QObject
{
    Q_OBJECT

private slots:
    void beforeTheCheckAnswersThePageLooksNotGranted()
    {
        Fixture f;
        // Holds the answer back; otherwise the Unknown state could pass before the checks below
        // see it.
        f.notifications.setManual(true);
        f.notifications.state = QStringLiteral("granted");
        f.model.shown();
        QCOMPARE(f.model.permission(), Permission::Unknown);
        QVERIFY(!f.model.permissionGranted());
        QCOMPARE(f.model.notificationsText(), QStringLiteral("Required to alert you of sensitive data"));
        QCOMPARE(f.model.enableButtonText(), QStringLiteral("Enable"));
        QCOMPARE(f.model.mainButtonText(), QStringLiteral("Enable Notifications to Continue"));
        QVERIFY(f.model.mainButtonEnabled());

        // One answer is enough here, because "granted" is already decided. With "default" the
        // check makes a second call, as aRequestAnsweredFirstWinsOverALateCheck shows.
        QVERIFY(f.notifications.completeNext());
        QCOMPARE(f.model.permission(), Permission::Granted);
        QCOMPARE(f.model.notificationsText(), QStringLiteral("Enabled - You'll be alerted on detections"));
        QCOMPARE(f.model.mainButtonText(), QStringLiteral("Get Started"));
    }

    void permissionCheck_data()
    {
        QTest::addColumn<QString>("facilityState");
        QTest::addColumn<bool>("systemGrants");
        QTest::addColumn<bool>("checkFails");
        QTest::addColumn<Permission>("permission");
        QTest::addColumn<QString>("consoleLine"); // empty: none

        // In the two decided rows systemGrants says the opposite of the expected result, so a
        // model that let the system's answer override a decided state would fail them.
        QTest::newRow("decided granted") << QStringLiteral("granted") << false << false << Permission::Granted
                                         << QString();
        QTest::newRow("decided denied") << QStringLiteral("denied") << true << false << Permission::Denied << QString();
        QTest::newRow("undecided, the system grants")
            << QStringLiteral("default") << true << false << Permission::Granted << QString();
        QTest::newRow("undecided, the system refuses")
            << QStringLiteral("default") << false << false << Permission::Denied << QString();
        QTest::newRow("no notification service")
            << QStringLiteral("unavailable") << false << false << Permission::Unavailable << QString();
        // Both inputs would give Granted, so Denied can only come from the failure: a check that
        // fails counts as a refusal. The console line is the model's own text, then "Error: " and
        // the failure's message.
        QTest::newRow("the check fails")
            << QStringLiteral("granted") << true << true << Permission::Denied
            << QStringLiteral("Failed to check notification permission: Error: no notification service");
    }

    void permissionCheck()
    {
        QFETCH(QString, facilityState);
        QFETCH(bool, systemGrants);
        QFETCH(bool, checkFails);
        QFETCH(Permission, permission);
        QFETCH(QString, consoleLine);

        // Declared before the fixture, so the capture is already in place when the model is
        // constructed and is still there when it is destroyed.
        test::LogCapture log;
        Fixture f;
        f.notifications.systemGrants = systemGrants;
        if (checkFails)
            f.notifications.stateFailure = failure("no notification service");
        f.showWith(facilityState);
        QCOMPARE(f.model.permission(), permission);
        // Compares the whole list, so an unexpected extra line fails the row as well as a missing
        // one.
        QCOMPARE(log.lines(), consoleLine.isEmpty() ? QStringList() : QStringList { consoleLine });
    }

    void permissionRequest_data()
    {
        QTest::addColumn<QString>("control"); // "enable" or "main"
        QTest::addColumn<QString>("answer");  // empty: the request fails
        QTest::addColumn<Permission>("permission");

        // Six answers for each of two controls give twelve rows, named like "main, granted".
        // Without permission the main button has to act just as the enable button does.
        for (const QString& control : { QStringLiteral("enable"), QStringLiteral("main") }) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(control + QStringLiteral(", ") + QLatin1String(name)));
            };
            row("granted") << control << QStringLiteral("granted") << Permission::Granted;
            row("denied") << control << QStringLiteral("denied") << Permission::Denied;
            row("no service") << control << QStringLiteral("unavailable") << Permission::Unavailable;
            row("still undecided counts as denied") << control << QStringLiteral("default") << Permission::Denied;
            row("any other answer counts as denied") << control << QStringLiteral("prompt") << Permission::Denied;
            // The null QString marks the failing request. Denied is the state the test starts
            // from, so this row shows that a failure keeps the old value.
            row("a failed request leaves the state") << control << QString() << Permission::Denied;
        }
    }

    void permissionRequest()
    {
        QFETCH(QString, control);
        QFETCH(QString, answer);
        QFETCH(Permission, permission);

        test::LogCapture log;
        Fixture f;
        // Starting from Denied makes the main button ask for permission instead of finishing the
        // setup, and makes a later Granted or Unavailable the work of the request alone.
        f.showWith(QStringLiteral("denied"));
        if (answer.isNull())
            f.notifications.requestFailure = failure("the portal is gone");
        else
            f.notifications.stateAfterRequest = answer;
        // Must follow showWith(): in manual mode its permission check would stay unanswered and
        // the wait would time out. From here the request stays open until completeNext().
        f.notifications.setManual(true);

        control == QStringLiteral("enable") ? f.model.requestPermission() : f.model.continueSetup();
        QVERIFY(f.model.requestingPermission());
        QCOMPARE(f.model.enableButtonText(), QStringLiteral("Enabling..."));
        QVERIFY(f.model.mainButtonEnabled()); // the main button is not disabled by a request
        // A second click while the request is under way asks nothing more.
        f.model.continueSetup();
        f.model.requestPermission();
        // Three presses were made in all, one before and two during the request, yet the service
        // was asked once.
        QCOMPARE(f.notifications.calls.count(QStringLiteral("requestPermission")), 1);

        QVERIFY(f.notifications.completeNext());
        QCOMPARE(f.model.permission(), permission);
        QVERIFY(!f.model.requestingPermission());
        QCOMPARE(f.model.enableButtonText(), QStringLiteral("Enable"));
        QCOMPARE(log.lines(),
                 answer.isNull() ? QStringList { QStringLiteral("Failed to request notification permission: "
                                                                "Error: the portal is gone") }
                                 : QStringList());
        // Asking for permission never finishes the setup.
        QVERIFY(f.changes().isEmpty());
        // This holds for the main button too, even when the answer is "granted": that press only
        // obtains the permission, and finishing takes another one.
        QVERIFY(f.state.isFirstRun());
    }

    void aRequestAnsweredFirstWinsOverALateCheck()
    {
        Fixture f;
        f.notifications.setManual(true);
        // Undecided: the check asks the system in a second call, which is answered last.
        f.notifications.state = QStringLiteral("default");
        f.notifications.systemGrants = false;
        f.model.shown();
        f.model.requestPermission();
        // Answers are given in the order of the calls. The request was queued right behind the
        // check's first call, so the check's second call lands after it.
        QVERIFY(f.notifications.completeNext()); // the check's first call; its second call is queued
        QVERIFY(f.notifications.completeNext()); // the request: granted
        QCOMPARE(f.model.permission(), Permission::Granted);
        QVERIFY(f.notifications.completeNext()); // the check's late "not granted"
        // Taken alone, the late answer would mean Denied, as in the row "undecided, the system
        // refuses". It must not overwrite what the user has just granted.
        QCOMPARE(f.model.permission(), Permission::Granted);
    }

    void finishingTheSetup_data()
    {
        QTest::addColumn<bool>("protectionOn");
        QTest::addColumn<QString>("failingCall");    // "set" or "save", or empty
        // The number of calls that succeed before the failing one: 0 fails the first "set" or
        // "save", 1 lets the first pass and fails the second.
        QTest::addColumn<int>("callsBeforeFailure"); // of that operation
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<bool>("finished");

        const QString protection = QStringLiteral("protection_enabled");
        const QString firstRun = QStringLiteral("first_run_completed");
        QTest::newRow("protection on") << true << QString() << 0
                                       << QJsonObject { { protection, true }, { firstRun, true } } << true;
        QTest::newRow("protection switched off is stored off")
            << false << QString() << 0 << QJsonObject { { protection, false }, { firstRun, true } } << true;
        QTest::newRow("the first write fails") << true << QStringLiteral("set") << 0 << QJsonObject() << false;
        // The value has been set by then, but the expected object is still empty, because the
        // store's saved content changes only with a successful save.
        QTest::newRow("the first save fails") << true << QStringLiteral("save") << 0 << QJsonObject() << false;
        // Protection is switched off here on purpose: false is stored while AppState must still
        // report true, which shows that a half-finished setup is not applied to the running
        // program.
        QTest::newRow("the second write fails: the first value stays stored")
            << false << QStringLiteral("set") << 1 << QJsonObject { { protection, false } } << false;
        QTest::newRow("the second save fails")
            << true << QStringLiteral("save") << 1 << QJsonObject { { protection, true } } << false;
    }

    void finishingTheSetup()
    {
        QFETCH(bool, protectionOn);
        QFETCH(QString, failingCall);
        QFETCH(int, callsBeforeFailure);
        QFETCH(QJsonObject, stored);
        QFETCH(bool, finished);

        test::LogCapture log;
        Fixture f;
        f.showWith(QStringLiteral("granted"));
        // The switch comes after showWith(), since shown() turns protection back on.
        if (!protectionOn)
            f.model.toggleProtection();
        QCOMPARE(f.model.protectionText(),
                 protectionOn ? QStringLiteral("Your clipboard will be protected")
                              : QStringLiteral("Protection disabled"));
        if (!failingCall.isEmpty())
            f.store.failNext(failingCall, failure("disk full"), callsBeforeFailure);

        f.model.continueSetup();
        // saving() is true as soon as continueSetup() returns, before the event loop has run, so a
        // quick second press is already blocked.
        QVERIFY(f.model.saving());
        QCOMPARE(f.model.mainButtonText(), QStringLiteral("Setting up..."));
        QVERIFY(!f.model.mainButtonEnabled());
        f.model.continueSetup(); // ignored while saving
        QTRY_VERIFY(!f.model.saving());

        QCOMPARE(f.store.saved, stored);
        if (finished) {
            // The protection choice is saved before first_run_completed, so a failure in between
            // leaves the setup unfinished rather than finished without the choice. Exactly four
            // entries also prove that the second press started no second chain.
            QCOMPARE(f.changes(),
                     (QStringList { QStringLiteral("set protection_enabled"), QStringLiteral("save"),
                                    QStringLiteral("set first_run_completed"), QStringLiteral("save") }));
            QCOMPARE(f.state.protectionEnabled(), protectionOn);
            QVERIFY(!f.state.isFirstRun());
            QCOMPARE(f.state.currentPage(), AppState::PageId::Login);
            QVERIFY(log.lines().isEmpty());
        } else {
            // AppState is untouched and the page stays.
            QVERIFY(f.state.protectionEnabled());
            QVERIFY(f.state.isFirstRun());
            QCOMPARE(f.state.currentPage(), AppState::PageId::Main);
            QCOMPARE(log.lines(), QStringList { QStringLiteral("Failed to save setup: Error: disk full") });
            // The button is back to its normal text after the failure, so the user can try again.
            QCOMPARE(f.model.mainButtonText(), QStringLiteral("Get Started"));
        }
    }

    // A desktop without a notification service: the page says so and the main button finishes the
    // setup instead of asking again and again.
    void withoutANotificationServiceTheSetupFinishes()
    {
        Fixture f;
        f.showWith(QStringLiteral("unavailable"));
        QVERIFY(!f.model.permissionGranted());
        QCOMPARE(f.model.notificationsText(),
                 QStringLiteral("No notification service: detections bring the window forward"));
        // "Get Started" appears although permissionGranted() is false: Unavailable lets the setup
        // finish, whereas Denied makes the same button ask for permission.
        QCOMPARE(f.model.mainButtonText(), QStringLiteral("Get Started"));
        f.model.continueSetup();
        QTRY_VERIFY(!f.state.isFirstRun());
        QCOMPARE(f.state.currentPage(), AppState::PageId::Login);
        QCOMPARE(f.notifications.calls.count(QStringLiteral("requestPermission")), 0);
    }

    void stateChangesOnlyAfterBothWrites()
    {
        Fixture f;
        f.showWith(QStringLiteral("granted"));
        QSignalSpy firstRun(&f.state, &AppState::isFirstRunChanged);
        f.store.setManual(true);
        f.model.continueSetup();
        // Each round answers one held store call and then runs the event loop, so that the model
        // can issue the next one. While a call is still pending the chain is incomplete and the
        // signal must not have fired; the loop ends when nothing is left to answer.
        while (f.store.completeNext()) {
            QCoreApplication::processEvents();
            if (f.store.pendingCount() > 0)
                QCOMPARE(firstRun.count(), 0);
        }
        QTRY_COMPARE(firstRun.count(), 1);
    }

    // Settings that cannot be stored at all: the page says why, and the setup finishes on settings
    // held in memory, so protection starts all the same.
    void settingsThatCannotBeStoredAreNamedAndTheSetupFinishes()
    {
        Fixture f;
        // Armed before the first read, because that read is what loads the settings.
        f.store.failNext(QStringLiteral("load"), failure("Cannot write /home/u/quellbar.json: it is a link"));
        bool read = false;
        // The read has to succeed although the load failed, since the settings fall back to
        // defaults. The callback writes to a local variable, so the wait below also keeps that
        // variable alive until the callback has run.
        f.settings.readFirstRunCompleted([&](const core::Outcome<bool>& completed) { read = completed.ok(); });
        QTRY_VERIFY(read);
        f.showWith(QStringLiteral("granted"));
        QVERIFY2(f.model.problemText().contains(QStringLiteral("Cannot write /home/u/quellbar.json: it is a link")),
                 qPrintable(f.model.problemText()));
        QVERIFY(f.model.problemText().contains(QStringLiteral("default settings")));

        f.model.continueSetup();
        QTRY_VERIFY(!f.state.isFirstRun());
        QCOMPARE(f.state.currentPage(), AppState::PageId::Login);
    }

    void aFailedSaveIsNamedOnThePage()
    {
        Fixture f;
        f.showWith(QStringLiteral("granted"));
        // The text is empty beforehand, so what is found later stems from the failed save.
        QCOMPARE(f.model.problemText(), QString());
        f.store.failNext(QStringLiteral("save"), failure("Cannot write quellbar.json: No space left on device"));
        f.model.continueSetup();
        QTRY_VERIFY(!f.model.saving());
        QVERIFY2(f.model.problemText().contains(QStringLiteral("No space left on device")),
                 qPrintable(f.model.problemText()));
        QVERIFY(f.state.isFirstRun());
    }

    void showingAgainStartsAfresh()
    {
        Fixture f;
        f.showWith(QStringLiteral("granted"));
        f.model.toggleProtection();
        QVERIFY(!f.model.protectionOn());
        // Holds back the second check, so the test can see that shown() drops the earlier Granted
        // at once instead of keeping it until the new answer.
        f.notifications.setManual(true);
        f.model.shown();
        QVERIFY(f.model.protectionOn());
        QCOMPARE(f.model.permission(), Permission::Unknown);
    }

    void privacyLink_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("fails");
        QTest::newRow("granted") << QStringLiteral("granted") << false;
        QTest::newRow("denied") << QStringLiteral("denied") << false;
        QTest::newRow("opening fails") << QStringLiteral("denied") << true;
    }

    void privacyLink()
    {
        QFETCH(QString, permission);
        QFETCH(bool, fails);

        test::LogCapture log;
        Fixture f;
        f.showWith(permission);
        if (fails)
            f.links.failure = failure("outside the link scope");
        f.model.openPrivacyPolicy();
        // The address is recorded even when opening fails, so this comparison holds for every row
        // and needs no waiting.
        QCOMPARE(f.links.asked, QStringList { QStringLiteral("https://site.test/privacy") });
        if (fails) {
            QTRY_COMPARE(
                log.lines(),
                QStringList { QStringLiteral("Failed to open privacy policy: Error: outside the link scope") });
        } else {
            // Opening completes later than the request, hence the wait. The log is read only
            // afterwards, when a failure would have had time to appear.
            QTRY_COMPARE(f.links.opened, f.links.asked);
            QVERIFY(log.lines().isEmpty());
        }
        QVERIFY(f.changes().isEmpty());
    }

    void featureCards()
    {
        // Called on the class itself, so neither a fixture nor an event loop is involved.
        // Comparing the full list fixes the order and the number of the cards as well as their
        // titles.
        const QVariantList cards = ui::SetupPageModel::features();
        QStringList titles;
        for (const QVariant& card : cards)
            titles << card.toMap().value(QStringLiteral("title")).toString();
        QCOMPARE(titles,
                 (QStringList { QStringLiteral("Smart Detection"), QStringLiteral("Privacy First"),
                                QStringLiteral("100% Local") }));
    }
};

// Runs the tests with a QCoreApplication, so there is an event loop for the QTRY waits but no
// display is needed. The .moc include below is required because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(SetupPageModelTest)
#include "SetupPageModelTest.moc"
