/*
 * Exercises the settings page: workspace card, last sync, the switches, start at login, sign-out
 * and the links. A Fixture puts a SettingsPageModel on top of in-memory fakes; a test prepares the
 * fake store or the state, calls the model as a click would, and compares the model, the state and
 * what the store has saved. Store and system calls can finish later than the call that started
 * them, so tests either wait with the QTRY macros or switch a fake to manual mode and complete the
 * calls themselves to look at the moment in between. A LogCapture, where there is one, is created
 * before the Fixture so that it sees the console lines of the whole test.
 */
#include "support/CoreApp.h"
#include "support/LogCapture.h"
#include "support/Values.h"
#include "ui/models/SettingsPageModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace corvane;
using core::AppState;
using test::failure;
using test::object;
using ui::SettingsPageModel;

namespace {

const QString WEBSITE = QStringLiteral("https://site.test");

// Only a null text becomes an absent value. An empty but non-null one, QStringLiteral(""), is
// passed on as present, and the row about an empty workspace id and token depends on that
// difference.
std::optional<QString> optionalText(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional(text);
}

// The services of the base class are built before the members, so the model can be given them in
// its initializer.
struct Fixture : test::CoreServices
{
    // Has to stay above the model: members are built in the order of their declaration, and the
    // model is handed this object.
    test::FakeStartAtLogin startAtLogin;
    SettingsPageModel model { state, settings, platform, startAtLogin, WEBSITE, clock };

    // Begins on the settings page, so that a test can tell staying there from being moved to
    // another page.
    Fixture() { state.setCurrentPage(AppState::PageId::Settings); }
};

} // namespace

class SettingsPageModelTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, before all the others, so the zone is in place before a time
    // is converted.
    void initTestCase()
    {
        // A zone with a half-hour offset, so a time shown in UTC cannot pass for local time.
        qputenv("TZ", "Asia/Kolkata");
        // Makes the C library read the changed TZ; setting the variable alone does not guarantee
        // that.
        tzset();
    }

    // Two answers that differ are told apart here. Connected means a configuration or a non-empty
    // workspace id; signed in means a non-empty workspace id or access token. The title is the
    // first non-empty one of the configuration's name, the stored name and the fallback.
    void workspaceCard_data()
    {
        QTest::addColumn<QByteArray>("config"); // empty: none
        QTest::addColumn<QString>("workspaceId");
        QTest::addColumn<QString>("workspaceName");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<QString>("userEmail");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("mode");  // empty: no pill
        QTest::addColumn<QString>("email"); // empty: no e-mail line
        QTest::addColumn<QString>("rules");

        // Null, so as an input it means "absent". As an expected text it matches an empty one as
        // well, because QString compares null and empty as equal.
        const QString none;
        const QString fallback = QStringLiteral("Connected Workspace");
        // The title has its fallback even while nothing is connected; whether there is a workspace
        // is told by connected(), not by an empty title.
        QTest::newRow("nothing stored") << QByteArray() << none << none << none << none << false << false << fallback
                                        << none << none << QStringLiteral("0 rules active");
        QTest::newRow("workspace id without configuration")
            << QByteArray() << QStringLiteral("ws-1") << none << none << none << true << true << fallback << none
            << none << QStringLiteral("0 rules active");
        QTest::newRow("workspace id with its stored name")
            << QByteArray() << QStringLiteral("ws-1") << QStringLiteral("Stored") << none << none << true << true
            << QStringLiteral("Stored") << none << none << QStringLiteral("0 rules active");
        // Both names are present and the configuration's wins. Two of its three rules are enabled,
        // hence "2 rules active".
        QTest::newRow("configuration name before the stored name; enabled rules only")
            << QByteArray(R"({"workspaceName": "Acme", "policyMode": "STRICT",
                              "rules": [{"enabled": true}, {"enabled": false}, {"enabled": true}]})")
            << QStringLiteral("ws-1") << QStringLiteral("Stored") << none << none << true << true
            << QStringLiteral("Acme") << QStringLiteral("STRICT") << none << QStringLiteral("2 rules active");
        QTest::newRow("configuration without a name falls back to the stored name")
            << QByteArray(R"({"policyMode": "BALANCED", "rules": []})") << QStringLiteral("ws-1")
            << QStringLiteral("Stored") << none << none << true << true << QStringLiteral("Stored")
            << QStringLiteral("BALANCED") << none << QStringLiteral("0 rules active");
        QTest::newRow("an empty configuration name counts as none")
            << QByteArray(R"({"workspaceName": ""})") << QStringLiteral("ws-1") << none << none << none << true << true
            << fallback << none << none << QStringLiteral("0 rules active");
        // Unlike the main page, which then speaks of default rules, this card counts a
        // configuration without a rule list as 0.
        QTest::newRow("configuration without a rule list counts 0")
            << QByteArray(R"({"workspaceName": "Acme"})") << QStringLiteral("ws-1") << none << none << none << true
            << true << QStringLiteral("Acme") << none << none << QStringLiteral("0 rules active");
        // The configuration alone is enough for connected(), but without workspace id or token
        // nobody is signed in. The plural also stays for one rule.
        QTest::newRow("configuration without workspace id: connected, not signed in")
            << QByteArray(R"({"workspaceName": "Acme", "rules": [{"enabled": true}]})") << none << none << none << none
            << true << false << QStringLiteral("Acme") << none << none << QStringLiteral("1 rules active");
        // The reverse case: a token means there is a sign-in to end, though no workspace is known.
        QTest::newRow("access token alone: not connected, yet signed in")
            << QByteArray() << none << none << QStringLiteral("token") << none << false << true << fallback << none
            << none << QStringLiteral("0 rules active");
        // These texts reach the state as present but empty values, and the card must treat them
        // like absent ones.
        QTest::newRow("empty workspace id and token count as absent")
            << QByteArray() << QStringLiteral("") << none << QStringLiteral("") << none << false << false << fallback
            << none << none << QStringLiteral("0 rules active");
        QTest::newRow("known e-mail shows its line")
            << QByteArray() << QStringLiteral("ws-1") << none << none << QStringLiteral("ada@acme.test") << true << true
            << fallback << none << QStringLiteral("ada@acme.test") << QStringLiteral("0 rules active");
    }

    void workspaceCard()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, workspaceId);
        QFETCH(QString, workspaceName);
        QFETCH(QString, accessToken);
        QFETCH(QString, userEmail);
        QFETCH(bool, connected);
        QFETCH(bool, signedIn);
        QFETCH(QString, title);
        QFETCH(QString, mode);
        QFETCH(QString, email);
        QFETCH(QString, rules);

        Fixture f;
        // Created before the state is touched, so it records the signals of setConfig and setAuth
        // below.
        QSignalSpy changes(&f.model, &SettingsPageModel::changed);
        if (!config.isEmpty())
            f.state.setConfig(core::PolicyConfig::fromStored(QJsonDocument::fromJson(config).object()));
        // The order is token, workspace id, workspace name, e-mail. They are all optional texts,
        // so swapping two would still compile.
        f.state.setAuth(optionalText(accessToken), optionalText(workspaceId), optionalText(workspaceName),
                        optionalText(userEmail));
        QCOMPARE(f.model.connected(), connected);
        QCOMPARE(f.model.signedIn(), signedIn);
        QCOMPARE(f.model.workspaceTitle(), title);
        QCOMPARE(f.model.policyMode(), mode);
        QCOMPARE(f.model.userEmail(), email);
        QCOMPARE(f.model.rulesText(), rules);
        // No signal may come when setAuth is given what the state already holds, as in the row
        // with nothing stored. The other rows need at least one, even the row of empty texts,
        // where the card looks the same as before.
        QCOMPARE(changes.isEmpty(),
                 config.isEmpty() && workspaceId.isNull() && workspaceName.isNull() && accessToken.isNull()
                     && userEmail.isNull());
    }

    void lastSync_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("stored"); // null: absent
        QTest::addColumn<QString>("shown");

        // 09:45 UTC is 15:15 in the test's zone.
        const QString instant = QStringLiteral("2026-12-15T09:45:12.123Z");
        QTest::newRow("absent") << QStringLiteral("en_US") << QString() << QStringLiteral("Never");
        QTest::newRow("empty") << QStringLiteral("en_US") << QStringLiteral("") << QStringLiteral("Never");
        // A text that cannot be read as a time is shown like an absent one, not passed on to the
        // page.
        QTest::newRow("not a time") << QStringLiteral("en_US") << QStringLiteral("yesterday")
                                    << QStringLiteral("Never");
        // The locale decides the form: the same instant has a two-digit year and dots in German, a
        // four-digit year and slashes in British English.
        QTest::newRow("German") << QStringLiteral("de_DE") << instant << QStringLiteral("15.12.26 15:15");
        QTest::newRow("British") << QStringLiteral("en_GB") << instant << QStringLiteral("15/12/2026 15:15");
        QTest::newRow("without milliseconds")
            << QStringLiteral("de_DE") << QStringLiteral("2026-12-15T09:45:12Z") << QStringLiteral("15.12.26 15:15");
    }

    void lastSync()
    {
        QFETCH(QString, locale);
        QFETCH(QString, stored);
        QFETCH(QString, shown);

        // lastSyncText() formats with the default locale, so this must come before the text is
        // read.
        QLocale::setDefault(QLocale(locale));
        Fixture f;
        f.state.setLastSyncAt(optionalText(stored));
        QCOMPARE(f.model.lastSyncText(), shown);
        // The default locale belongs to the whole process and would otherwise reach the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    // Builds 24 rows: four switches, each from off and from on, and each with no failure, a
    // failing set and a failing save.
    void switches_data()
    {
        QTest::addColumn<QString>("control"); // "protection", "precise", "localOnly" or "telemetry"
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("before");
        QTest::addColumn<QString>("failingCall"); // "set" or "save", or empty

        // Pairs the name used in a row with the settings key that the switch must write.
        const QList<std::pair<QString, QString>> controls {
            { QStringLiteral("protection"), QStringLiteral("protection_enabled") },
            { QStringLiteral("precise"), QStringLiteral("precise_detection") },
            { QStringLiteral("localOnly"), QStringLiteral("local_only_mode") },
            { QStringLiteral("telemetry"), QStringLiteral("telemetry_enabled") },
        };
        for (const auto& [control, key] : controls) {
            for (const bool before : { false, true }) {
                for (const QString& failing : { QString(), QStringLiteral("set"), QStringLiteral("save") }) {
                    // Gives names such as "precise from on, save fails"; without a failure the
                    // last part is empty.
                    const QString name
                        = QStringLiteral("%1 from %2%3")
                              .arg(control, before ? QStringLiteral("on") : QStringLiteral("off"),
                                   failing.isEmpty() ? QString()
                                                     : QStringLiteral(", ") + failing + QStringLiteral(" fails"));
                    QTest::newRow(qPrintable(name)) << control << key << before << failing;
                }
            }
        }
    }

    void switches()
    {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(bool, before);
        QFETCH(QString, failingCall);

        test::LogCapture log;
        Fixture f;
        f.store.contents = QJsonObject { { key, before } };
        // `contents` is what the store holds, `saved` what a save has made lasting. Both start
        // with the old value, so a write that did not get through can be recognised by `saved`
        // still having it.
        f.store.saved = f.store.contents;
        // The state is filled by hand to agree with the store. Switches that are not under test
        // get fixed values, protection on and the other two off, which the end of the test relies
        // on.
        f.state.setProtectionEnabled(control == QStringLiteral("protection") ? before : true);
        f.state.setLocalOnlyMode(control == QStringLiteral("localOnly") && before);
        f.state.setPreciseDetection(control == QStringLiteral("precise") && before);
        // The telemetry value is not part of the state; the page reads it from the store when it
        // is shown.
        f.model.shown();
        const auto shownValue = [&] {
            if (control == QStringLiteral("protection"))
                return f.model.protectionEnabled();
            if (control == QStringLiteral("precise"))
                return f.model.preciseDetection();
            if (control == QStringLiteral("localOnly"))
                return f.model.localOnlyMode();
            return f.model.telemetryEnabled();
        };
        // Waits, because that reading may arrive later than the call to shown().
        QTRY_COMPARE(shownValue(), before);
        // Set up only after the page has been shown; it makes the next call of the given kind
        // fail.
        if (!failingCall.isEmpty())
            f.store.failNext(failingCall, failure("disk full"));

        // From here store calls stay pending, which holds the test between the click and the end
        // of the write.
        f.store.setManual(true);
        if (control == QStringLiteral("protection"))
            f.model.toggleProtection();
        else if (control == QStringLiteral("precise"))
            f.model.togglePreciseDetection();
        else if (control == QStringLiteral("localOnly"))
            f.model.toggleLocalOnlyMode();
        else
            f.model.toggleTelemetry();
        // The switch shows the old value until the write has succeeded.
        QCOMPARE(shownValue(), before);
        // Manual mode ends before the loop, so a store call made after the loop has run dry is not
        // held back. completeNext() returns false once nothing is pending.
        f.store.setManual(false);
        while (f.store.completeNext()) { }

        if (failingCall.isEmpty()) {
            QTRY_COMPARE(shownValue(), !before);
            // The new value must be in the saved copy, not just on the page.
            QCOMPARE(f.store.saved.value(key), QJsonValue(!before));
            QVERIFY(log.lines().isEmpty());
        } else {
            // The log line has to be awaited first. The switch shows the old value during the
            // write too, so comparing it earlier would prove nothing about the failure.
            QTRY_COMPARE(log.lines(), QStringList { QStringLiteral("Error: disk full") });
            QCOMPARE(shownValue(), before);
            // Also holds when the set succeeded and only the save failed.
            QCOMPARE(f.store.saved.value(key), QJsonValue(before));
        }
        // The other switches are left alone.
        if (control != QStringLiteral("protection"))
            QVERIFY(f.state.protectionEnabled());
        if (control != QStringLiteral("localOnly"))
            QVERIFY(!f.state.localOnlyMode());
        if (control != QStringLiteral("precise"))
            QVERIFY(!f.state.preciseDetection());
    }

    // Only the JSON value true switches telemetry on. Absent, null and values of another type read
    // as off, so a damaged setting never turns it on.
    void telemetryIsReadEachTimeThePageIsShown_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << QByteArray("{}") << false;
        QTest::newRow("true") << QByteArray(R"({"telemetry_enabled": true})") << true;
        QTest::newRow("false") << QByteArray(R"({"telemetry_enabled": false})") << false;
        // Neither this text nor the number in the next row is converted to a boolean.
        QTest::newRow("the text true") << QByteArray(R"({"telemetry_enabled": "true"})") << false;
        QTest::newRow("the number 1") << QByteArray(R"({"telemetry_enabled": 1})") << false;
        QTest::newRow("null") << QByteArray(R"({"telemetry_enabled": null})") << false;
    }

    void telemetryIsReadEachTimeThePageIsShown()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, shown);

        Fixture f;
        // Off until the page has been shown for the first time.
        QVERIFY(!f.model.telemetryEnabled());
        f.store.contents = QJsonDocument::fromJson(file).object();
        f.model.shown();
        // In the rows that expect false the value is right even before the reading, so the test
        // first waits until the store has been asked, and asked just once.
        QTRY_COMPARE(f.store.calls.filter(QStringLiteral("get telemetry_enabled")).size(), 1);
        QTRY_COMPARE(f.model.telemetryEnabled(), shown);

        // Changed behind the page's back: the next showing reads it again.
        f.store.contents.insert(QStringLiteral("telemetry_enabled"), !shown);
        f.model.shown();
        QTRY_COMPARE(f.model.telemetryEnabled(), !shown);
    }

    // The row name says what the click tries to do; `before` is the opposite state. The message
    // names that same direction, "on" or "off", followed by the system's reason.
    void startAtLogin_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message"); // after the click

        QTest::newRow("on") << false << false << QString();
        QTest::newRow("off") << true << false << QString();
        QTest::newRow("on fails") << false << true
                                  << QStringLiteral("Start at Login was not turned on: Cannot write the entry");
        QTest::newRow("off fails") << true << true
                                   << QStringLiteral("Start at Login was not turned off: Cannot write the entry");
    }

    // The state is the system's; the switch follows it only once a change has landed, ignores
    // clicks meanwhile, and keeps its place with the reason when the change fails.
    void startAtLogin()
    {
        QFETCH(bool, before);
        QFETCH(bool, fails);
        QFETCH(QString, message);

        test::LogCapture log;
        Fixture f;
        // Stands for the system's own state, which the model learns through shown().
        f.startAtLogin.enabled = before;
        f.model.shown();
        QTRY_COMPARE(f.model.startAtLogin(), before);
        // Set after the first reading, so that only the change fails.
        if (fails)
            f.startAtLogin.setFailure = failure("Cannot write the entry");

        f.startAtLogin.setManual(true);
        f.model.toggleStartAtLogin();
        f.model.toggleStartAtLogin(); // a second click while the first is under way
        // The second click is dropped, not queued; once carried out, it would have undone the
        // first.
        QCOMPARE(f.startAtLogin.pendingCount(), 1);
        QCOMPARE(f.model.startAtLogin(), before);
        QVERIFY(f.startAtLogin.completeNext());

        // No waiting here: the answer reaches the model within completeNext().
        QCOMPARE(f.model.startAtLogin(), fails ? before : !before);
        QCOMPARE(f.startAtLogin.enabled, fails ? before : !before);
        QCOMPARE(f.model.startAtLoginError(), message);
        // Not a setting of the file: nothing is written there.
        QVERIFY(f.store.calls.filter(QRegularExpression(QStringLiteral("^(set|delete|save)"))).isEmpty());
        QVERIFY(log.lines().isEmpty()); // said on the page, not on the console

        // Opening the page again shows the system's state and drops the old message.
        f.startAtLogin.setManual(false);
        // Changed without the model. In the rows that end with start at login off, the next
        // showing has to pick this up, and in the failing rows it also has to clear the message.
        f.startAtLogin.enabled = true;
        f.model.shown();
        QTRY_VERIFY(f.model.startAtLogin() && f.model.startAtLoginError().isEmpty());
    }

    // What the system says of the state (a registration awaiting approval) shows with the switch,
    // after a reading and after a change alike, and goes once the system says nothing more.
    void startAtLoginNote()
    {
        Fixture f;
        f.startAtLogin.enabled = true;
        f.startAtLogin.note = QStringLiteral("Approve it there");
        f.model.shown();
        QTRY_COMPARE(f.model.startAtLoginNote(), QStringLiteral("Approve it there"));
        QVERIFY(f.model.startAtLogin());

        // Cleared before the click and without showing the page again, so the empty note below can
        // only come from the answer to the change.
        f.startAtLogin.note.clear();
        f.model.toggleStartAtLogin();
        QTRY_VERIFY(!f.model.startAtLogin());
        QCOMPARE(f.model.startAtLoginNote(), QString());
        // The note and the error are separate texts; neither the note nor its disappearance counts
        // as a failure.
        QCOMPARE(f.model.startAtLoginError(), QString());
    }

    // The lists are compared with their bullets and their order, because the page shows the
    // strings as they are.
    void telemetryListsAndVersion()
    {
        QCOMPARE(SettingsPageModel::collectedItems(),
                 (QStringList { QStringLiteral("\u2022 Detection category counts"),
                                QStringLiteral("\u2022 Actions taken"), QStringLiteral("\u2022 App version") }));
        QCOMPARE(SettingsPageModel::neverCollectedItems(),
                 (QStringList { QStringLiteral("\u2022 Clipboard content"), QStringLiteral("\u2022 Detected text"),
                                QStringLiteral("\u2022 Personal information") }));
        // The project's version, as the build gives it to the program.
        QVERIFY(QRegularExpression(QStringLiteral("^v\\d+\\.\\d+\\.\\d+$"))
                    .match(SettingsPageModel::versionText())
                    .hasMatch());
        // The pattern above accepts any three numbers, such as v1.2.3; this comparison ties the
        // text to the value of the build. The macro must expand to a string literal.
        QCOMPARE(SettingsPageModel::versionText(), QStringLiteral("v") + QStringLiteral(CORVANE_PROJECT_VERSION));
    }

    // sync() turns the spinner on for SYNC_SPIN_MS of the given clock and then off again. It
    // leaves the last sync time alone and does not call the store.
    void syncSpinsAndChangesNothing()
    {
        Fixture f;
        f.state.setLastSyncAt(QStringLiteral("2026-12-15T09:45:12.123Z"));
        QSignalSpy spinning(&f.model, &SettingsPageModel::syncingChanged);
        f.model.sync();
        QVERIFY(f.model.syncing());
        f.model.sync(); // ignored while spinning
        // One signal for the start and none for the ignored second call; the end of the spin adds
        // the other one.
        QCOMPARE(spinning.count(), 1);
        // One millisecond short of the end, so the two advances together fix the exact duration.
        f.clock.advance(SettingsPageModel::SYNC_SPIN_MS - 1);
        QVERIFY(f.model.syncing());
        f.clock.advance(1);
        QVERIFY(!f.model.syncing());
        QCOMPARE(spinning.count(), 2);
        QCOMPARE(f.state.lastSyncAt(), QStringLiteral("2026-12-15T09:45:12.123Z"));
        // Neither read nor written: the store has not been called at all in this test.
        QVERIFY(f.store.calls.isEmpty());
    }

    // The store starts with eleven keys. Sign-out removes seven, and the four in `kept` must
    // survive in every row.
    void signOut_data()
    {
        QTest::addColumn<int>("removalsBeforeFailure"); // -1: none fails
        QTest::addColumn<QStringList>("keysLeft");

        const QStringList kept { QStringLiteral("first_run_completed"), QStringLiteral("local_only_mode"),
                                 QStringLiteral("protection_enabled"), QStringLiteral("telemetry_enabled") };
        QTest::newRow("all seven keys deleted") << -1 << kept;
        // With no deletion done, all eleven keys are still there.
        QTest::newRow("the first deletion fails")
            << 0 << kept + QStringList { QStringLiteral("access_token"),  QStringLiteral("config"),
                                         QStringLiteral("last_sync_at"),  QStringLiteral("user_email"),
                                         QStringLiteral("user_id"),       QStringLiteral("workspace_id"),
                                         QStringLiteral("workspace_name") };
        // Of the seven keys only access_token and workspace_id are gone, so these two are deleted
        // first. Nothing is put back after a failure, and the keys after the failing one stay.
        QTest::newRow("the third deletion fails: the first two stay deleted") << 2
                                                                              << kept
                + QStringList { QStringLiteral("config"), QStringLiteral("last_sync_at"), QStringLiteral("user_email"),
                                QStringLiteral("user_id"), QStringLiteral("workspace_name") };
    }

    void signOut()
    {
        QFETCH(int, removalsBeforeFailure);
        QFETCH(QStringList, keysLeft);

        test::LogCapture log;
        Fixture f;
        f.store.contents = object(R"({"first_run_completed": true, "protection_enabled": false,
            "local_only_mode": true, "telemetry_enabled": true, "access_token": "t", "workspace_id": "ws-1",
            "workspace_name": "Acme", "user_email": "a@acme.test", "user_id": "u-1",
            "config": {"workspaceName": "Acme", "rules": []}, "last_sync_at": "2026-12-15T09:45:12.123Z"})");
        f.store.saved = f.store.contents;
        // The state is given the same data as the store by hand. Protection off and local-only
        // mode on differ from the values a new state starts with, so a sign-out that reset them
        // would be noticed.
        f.state.setProtectionEnabled(false);
        f.state.setLocalOnlyMode(true);
        f.state.setAuth(QStringLiteral("t"), QStringLiteral("ws-1"), QStringLiteral("Acme"),
                        QStringLiteral("a@acme.test"), QStringLiteral("u-1"));
        f.state.setConfig(core::PolicyConfig::fromStored(f.store.contents.value(u"config")));
        f.state.setLastSyncAt(QStringLiteral("2026-12-15T09:45:12.123Z"));
        // The last argument is the number of deletions that succeed first: with 2, the third one
        // fails.
        if (removalsBeforeFailure >= 0)
            f.store.failNext(QStringLiteral("remove"), failure("disk full"), removalsBeforeFailure);

        f.model.signOut();
        if (removalsBeforeFailure < 0) {
            // The page changes at the end of a successful sign-out, so waiting for it is enough
            // before the state is examined.
            QTRY_COMPARE(f.state.currentPage(), AppState::PageId::Login);
            QVERIFY(!f.state.workspaceId() && !f.state.accessToken() && !f.state.config() && !f.state.lastSyncAt());
            QVERIFY(!f.model.connected() && !f.model.signedIn());
            QVERIFY(log.lines().isEmpty());
        } else {
            QTRY_COMPARE(log.lines(), QStringList { QStringLiteral("Error: disk full") });
            QCOMPARE(f.state.currentPage(), AppState::PageId::Settings);
            // The state is cleared only after all deletions have succeeded. In the row with the
            // third deletion failing, the page therefore still shows ws-1 while the saved copy no
            // longer has the id.
            QCOMPARE(f.state.workspaceId(), QStringLiteral("ws-1"));
            QVERIFY(f.model.connected() && f.model.signedIn());
        }
        // The saved copy is compared, so deletions that were not made lasting would show. Both
        // lists are sorted, because the expected one was put together from two parts.
        QStringList left = f.store.saved.keys();
        left.sort();
        keysLeft.sort();
        QCOMPARE(left, keysLeft);
        // Local-only mode and protection are left as they are.
        QVERIFY(f.state.localOnlyMode());
        QVERIFY(!f.state.protectionEnabled());
    }

    void signOutWhileADetectionTookOverLeavesItOnScreen()
    {
        Fixture f;
        f.state.setAuth(std::nullopt, QStringLiteral("ws-1"));
        // Keeps the deletions pending, so that the detection arrives in the middle of the
        // sign-out.
        f.store.setManual(true);
        f.model.signOut();
        auto result = std::make_shared<records::ScanResult>();
        result->hasDetections = true;
        // Brings up the detection page, which the end of the sign-out must then not replace.
        f.state.setCurrentDetection(result, QStringLiteral("copied"));
        f.store.setManual(false);
        while (f.store.completeNext()) { }
        // Waits for the sign-out to finish first; before that the page would be right for the
        // wrong reason.
        QTRY_VERIFY(!f.state.workspaceId());
        QCOMPARE(f.state.currentPage(), AppState::PageId::Detection);
    }

    void navigation()
    {
        Fixture f;
        f.model.connectWorkspace();
        QCOMPARE(f.state.currentPage(), AppState::PageId::Login);
        // Returns to the starting page by hand, since connectWorkspace() has left it.
        f.state.setCurrentPage(AppState::PageId::Settings);
        f.model.back();
        QCOMPARE(f.state.currentPage(), AppState::PageId::Main);
    }

    // The expected address is the same with and without a failure, because the attempt is made
    // either way. The two links have console lines of their own, for example "Failed to open
    // dashboard: " followed by the error.
    void links_data()
    {
        QTest::addColumn<QString>("link"); // "dashboard" or "privacy"
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("consoleLine");

        QTest::newRow("dashboard") << QStringLiteral("dashboard") << false
                                   << QStringLiteral("https://site.test/dashboard") << QString();
        QTest::newRow("dashboard fails") << QStringLiteral("dashboard") << true
                                         << QStringLiteral("https://site.test/dashboard")
                                         << QStringLiteral("Failed to open dashboard: Error: no browser");
        QTest::newRow("privacy") << QStringLiteral("privacy") << false << QStringLiteral("https://site.test/privacy")
                                 << QString();
        QTest::newRow("privacy fails") << QStringLiteral("privacy") << true
                                       << QStringLiteral("https://site.test/privacy")
                                       << QStringLiteral("Failed to open privacy policy: Error: no browser");
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, fails);
        QFETCH(QString, address);
        QFETCH(QString, consoleLine);

        test::LogCapture log;
        Fixture f;
        if (fails)
            f.links.failure = failure("no browser");
        link == QStringLiteral("dashboard") ? f.model.openDashboard() : f.model.openPrivacyPolicy();
        // `asked` has the address as soon as the call returns; whether it was opened is known
        // later, which is why the checks below wait.
        QCOMPARE(f.links.asked, QStringList { address });
        if (fails) {
            QTRY_COMPARE(log.lines(), QStringList { consoleLine });
        } else {
            QTRY_COMPARE(f.links.opened, QStringList { address });
            QVERIFY(log.lines().isEmpty());
        }
        // A failed link goes to the console only and does not move the user to another page.
        QCOMPARE(f.state.currentPage(), AppState::PageId::Settings);
    }
};

// Starts the tests with a QCoreApplication; the model is tested without any window.
QTEST_GUILESS_MAIN(SettingsPageModelTest)
#include "SettingsPageModelTest.moc"
