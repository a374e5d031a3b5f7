// Every action of the pages that stores a setting, against the real settings file in a temporary
// folder whose file cannot be replaced (a folder stands where it must go): the action fails, and
// the disk, the settings in memory and AppState all keep the old values. Once the file can be
// written again, the next save carries none of the refused changes.

#include "core/cloud/CloudClient.h"
#include "core/network/AllowedAddresses.h"
#include "core/settings/JsonFileStore.h"
#include "core/settings/SettingsStore.h"
#include "support/FakeFacilities.h"
#include "ui/models/LoginPageModel.h"
#include "ui/models/SettingsPageModel.h"
#include "ui/models/SetupPageModel.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using core::AppState;

namespace {

const QString WEBSITE = QStringLiteral("https://site.test");
const QUrl CLOUD(QStringLiteral("https://cloud.test"));

// A connected workspace with protection, local-only mode and telemetry all in a known position.
const QJsonObject STORED = QJsonDocument::fromJson(R"({
    "first_run_completed": true, "protection_enabled": true, "local_only_mode": false,
    "telemetry_enabled": false, "access_token": "tok-1", "workspace_id": "ws-1",
    "workspace_name": "Team", "user_email": "jane@example.com", "user_id": "u-1",
    "last_sync_at": "2026-01-02T03:04:05.000Z"})")
                               .object();

QJsonObject readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

struct Fixture
{
    QTemporaryDir home;
    QString path = home.filePath(QStringLiteral("quellbar.json"));
    test::FakeClock clock;
    test::FakeNotifications notifications;
    test::FakeWindow window;
    test::FakeLinks links;
    test::FakeStartAtLogin startAtLogin;
    core::JsonFileStoreFacility store { home.path() };
    core::SettingsStore settings { store };
    core::PlatformOperations platform { notifications, window, links };
    core::RestrictedNetworkAccessManager network { core::AllowedAddresses::CloudClient(CLOUD) };
    core::CloudClient cloud { CLOUD, network };
    AppState state { clock };
    ui::SetupPageModel setup { state, settings, platform, WEBSITE };
    ui::SettingsPageModel settingsPage { state, settings, platform, startAtLogin, WEBSITE, clock };
    ui::LoginPageModel login { state, settings, cloud, platform, clock, WEBSITE };

    // The file holds STORED and AppState what start-up would have read from it.
    bool prepare(bool firstRun)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(STORED).toJson()) <= 0)
            return false;
        file.close();
        state.setFirstRun(firstRun);
        state.setLoading(false);
        state.setProtectionEnabled(true);
        state.setLocalOnlyMode(false);
        state.setAuth(QStringLiteral("tok-1"), QStringLiteral("ws-1"), QStringLiteral("Team"),
                      QStringLiteral("jane@example.com"), QStringLiteral("u-1"));
        return readAll() == STORED; // opens the file
    }

    // A folder where the file must go: the next save cannot put the file in place.
    bool blockTheFile()
    {
        return QFile::rename(path, path + QStringLiteral(".kept")) && QDir().mkpath(path + QStringLiteral("/blocker"));
    }
    bool unblockTheFile()
    {
        return QDir(path).removeRecursively() && QFile::rename(path + QStringLiteral(".kept"), path);
    }

    // The settings as the store holds them in memory. Operations run in the order issued, so this
    // also waits for every operation issued before it.
    QJsonObject readAll()
    {
        QJsonObject values;
        int pending = int(STORED.size());
        for (auto it = STORED.constBegin(); it != STORED.constEnd(); ++it) {
            const QString key = it.key();
            settings.readSetting(key, [&values, &pending, key](core::Outcome<QJsonValue> read) {
                if (read.ok() && !read.value().isNull())
                    values.insert(key, read.value());
                --pending;
            });
        }
        if (!QTest::qWaitFor([&] { return pending == 0; }, 5000))
            return { { QStringLiteral("timeout"), true } };
        return values;
    }
};

} // namespace

class FailedSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void failedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("setup page: Get Started") << QStringLiteral("setup");
        QTest::newRow("settings page: protection switch") << QStringLiteral("protection");
        QTest::newRow("settings page: local-only switch") << QStringLiteral("local only");
        QTest::newRow("settings page: telemetry switch") << QStringLiteral("telemetry");
        QTest::newRow("settings page: sign out") << QStringLiteral("sign out");
        QTest::newRow("sign-in page: continue in local mode") << QStringLiteral("local mode");
    }

    void failedSaveChangesNothing()
    {
        QFETCH(QString, action);
        Fixture f;
        QVERIFY(f.home.isValid());
        const bool setup = action == QStringLiteral("setup");
        QVERIFY(f.prepare(setup));
        if (setup) {
            f.setup.shown();
            QTRY_VERIFY(f.setup.permissionGranted());
        } else {
            f.settingsPage.shown();
        }
        const bool telemetryBefore = f.settingsPage.telemetryEnabled();
        QVERIFY(f.blockTheFile());

        if (setup)
            f.setup.continueSetup();
        else if (action == QStringLiteral("protection"))
            f.settingsPage.toggleProtection();
        else if (action == QStringLiteral("local only"))
            f.settingsPage.toggleLocalOnlyMode();
        else if (action == QStringLiteral("telemetry"))
            f.settingsPage.toggleTelemetry();
        else if (action == QStringLiteral("sign out"))
            f.settingsPage.signOut();
        else
            f.login.continueInLocalMode();

        // Memory: the store reads the old values.
        QCOMPARE(f.readAll(), STORED);
        // State: nothing changed.
        QCOMPARE(f.state.isFirstRun(), setup);
        QCOMPARE(f.state.protectionEnabled(), true);
        QCOMPARE(f.state.localOnlyMode(), false);
        QCOMPARE(f.state.workspaceId(), std::optional(QStringLiteral("ws-1")));
        QCOMPARE(f.settingsPage.telemetryEnabled(), telemetryBefore);
        if (setup)
            QVERIFY(!f.setup.problemText().isEmpty()); // and the page says why

        // Disk: once the file can be written again, the next save writes the old values.
        QVERIFY(f.unblockTheFile());
        QCOMPARE(readFile(f.path), STORED);
        bool saved = false;
        f.settings.writeSetting(QStringLiteral("probe"), 1,
                                [&](const core::Outcome<void>& written) { saved = written.ok(); });
        QTRY_VERIFY(saved);
        QJsonObject expected = STORED;
        expected.insert(QStringLiteral("probe"), 1);
        QCOMPARE(readFile(f.path), expected);
    }
};

QTEST_MAIN(FailedSaveTest)
#include "FailedSaveTest.moc"
