// The settings page's "Start at Login" switch over the real autostart facility, against a temporary
// XDG_CONFIG_HOME: the entries it writes are checked with desktop-file-validate.

#include "shell/platform/StartAtLogin.h"
#include "shell/platform/XdgAutostart.h"
#include "support/CoreApp.h"
#include "ui/models/SettingsPageModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace corvane;
using shell::XdgAutostart;
using ui::SettingsPageModel;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// desktop-file-validate's verdict: empty when the entry is valid and draws no remark at all.
QString validate(const QString& path)
{
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(QStringLiteral("desktop-file-validate"), { path });
    if (!validator.waitForFinished(60'000))
        return QStringLiteral("desktop-file-validate did not run: ") + validator.errorString();
    const QString output = QString::fromUtf8(validator.readAll()).trimmed();
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0)
        return QStringLiteral("exit %1: %2").arg(validator.exitCode()).arg(output);
    return output;
}

QString execLine(const QByteArray& entry)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^Exec=(.*)$"), QRegularExpression::MultilineOption)
              .match(QString::fromUtf8(entry));
    return match.hasMatch() ? match.captured(1) : QString();
}

// The settings page's model over the program's own start-at-login facility, in a temporary
// XDG_CONFIG_HOME.
struct Fixture : test::CoreServices
{
    QTemporaryDir home;
    QString configHome = home.path() + QStringLiteral("/config");
    QString autostartFolder = configHome + QStringLiteral("/autostart");
    QString entry = autostartFolder + QStringLiteral("/corvane.desktop");

    std::unique_ptr<core::StartAtLoginFacility> startAtLogin;
    std::unique_ptr<SettingsPageModel> model;

    Fixture()
    {
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        startAtLogin = shell::createStartAtLogin();
        model = std::make_unique<SettingsPageModel>(state, settings, platform, *startAtLogin,
                                                    QStringLiteral("https://site.test"), core::systemClock());
    }

    // Opens the page and waits for the state read from the system.
    bool showPage(bool expected)
    {
        model->shown();
        return QTest::qWaitFor([&] { return model->startAtLogin() == expected; }, 10'000);
    }
    // Clicks the switch and waits for the change (or its failure) to land.
    void click()
    {
        QSignalSpy landed(model.get(), &SettingsPageModel::startAtLoginChanged);
        model->toggleStartAtLogin();
        QVERIFY(landed.wait(10'000));
    }
};

} // namespace

class StartAtLoginTest : public QObject
{
    Q_OBJECT

private slots:
    void onWritesAValidEntryOffRemovesIt()
    {
        Fixture f;
        QVERIFY(f.home.isValid());
        QVERIFY(f.showPage(false));

        f.click();
        QVERIFY(f.model->startAtLogin());
        QCOMPARE(f.model->startAtLoginError(), QString());
        QVERIFY(QFile::exists(f.entry));
        QCOMPARE(validate(f.entry), QString());
        // It starts this very program, hidden.
        QCOMPARE(execLine(readFile(f.entry)), QCoreApplication::applicationFilePath() + QStringLiteral(" --hidden"));
        QVERIFY(f.showPage(true));

        f.click();
        QVERIFY(!f.model->startAtLogin());
        QVERIFY(!QFile::exists(f.entry));
        QVERIFY(QDir(f.autostartFolder).exists()); // the folder is the user's; only our entry goes
        QVERIFY(f.showPage(false));
    }

    void theSwitchShowsTheEntryAsItIsWhenThePageOpens_data()
    {
        QTest::addColumn<QByteArray>("entry"); // empty: removed by hand
        QTest::addColumn<bool>("shown");

        QTest::newRow("removed by hand") << QByteArray() << false;
        QTest::newRow("written by another copy of the program")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Corvane\nExec=/opt/corvane/corvane --hidden\n")
            << true;
        QTest::newRow("disabled with Hidden=true")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Corvane\nExec=corvane --hidden\nHidden=true\n")
            << false;
        QTest::newRow("Hidden=true in another group does not count")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Corvane\nExec=corvane --hidden\n"
                          "[Desktop Action x]\nHidden=true\n")
            << true;
    }

    void theSwitchShowsTheEntryAsItIsWhenThePageOpens()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, shown);

        Fixture f;
        f.click();
        QVERIFY(f.showPage(true));
        QVERIFY(QFile::remove(f.entry));
        if (!entry.isEmpty())
            QVERIFY(writeFile(f.entry, entry));
        QVERIFY(f.showPage(shown));
        QCOMPARE(f.model->startAtLoginError(), QString());
    }

    // As root, file modes deny nothing, so the unwritable places are made of the wrong kind of file.
    void aFailedChangeKeepsTheSwitchAndSaysWhy_data()
    {
        QTest::addColumn<QString>("obstacle"); // relative to the temporary home
        QTest::addColumn<bool>("obstacleIsFolder");
        QTest::addColumn<QString>("message");

        QTest::newRow("a file where the autostart folder should be")
            << QStringLiteral("config/autostart") << false
            << QStringLiteral("Start at Login was not turned on: Cannot create the folder %1/config/autostart");
        QTest::newRow("a file where the configuration folder should be")
            << QStringLiteral("config") << false
            << QStringLiteral("Start at Login was not turned on: Cannot create the folder %1/config/autostart");
        QTest::newRow("a folder where the entry should be")
            << QStringLiteral("config/autostart/corvane.desktop/inside") << true
            << QStringLiteral("Start at Login was not turned on: Cannot write %1/config/autostart/corvane.desktop");
    }

    void aFailedChangeKeepsTheSwitchAndSaysWhy()
    {
        QFETCH(QString, obstacle);
        QFETCH(bool, obstacleIsFolder);
        QFETCH(QString, message);

        Fixture f;
        const QString obstaclePath = f.home.path() + u'/' + obstacle;
        QVERIFY(QDir().mkpath(QFileInfo(obstaclePath).path()));
        QVERIFY(obstacleIsFolder ? QDir().mkpath(obstaclePath) : writeFile(obstaclePath, "not a folder"));
        QVERIFY(f.showPage(false));

        f.click();
        QVERIFY(!f.model->startAtLogin());
        QVERIFY2(f.model->startAtLoginError().startsWith(message.arg(f.home.path())),
                 qPrintable(f.model->startAtLoginError()));
        // Once the way is clear, the next click succeeds and the message goes.
        QVERIFY(obstacleIsFolder ? QDir(QFileInfo(obstaclePath).path()).removeRecursively()
                                 : QFile::remove(obstaclePath));
        f.click();
        QVERIFY(f.model->startAtLogin());
        QCOMPARE(f.model->startAtLoginError(), QString());
        QCOMPARE(validate(f.entry), QString());
    }

    void execStartsAnyProgramPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");

        QTest::newRow("installed") << QStringLiteral("/usr/bin/corvane") << QStringLiteral("/usr/bin/corvane --hidden");
        QTest::newRow("built, plain characters")
            << QStringLiteral("/home/ada/src/corvane-1.0/build+rel/bin/corvane")
            << QStringLiteral("/home/ada/src/corvane-1.0/build+rel/bin/corvane --hidden");
        QTest::newRow("a space") << QStringLiteral("/home/ada/My Programs/corvane")
                                 << QStringLiteral("\"/home/ada/My Programs/corvane\" --hidden");
        QTest::newRow("quotes, backtick and dollar")
            << QStringLiteral("/opt/a\"b'c`d$e/corvane")
            << QStringLiteral("\"/opt/a\\\\\"b'c\\\\`d\\\\$e/corvane\" --hidden");
        QTest::newRow("a backslash: four in the file") << QStringLiteral("/opt/back\\slash/corvane")
                                                       << QStringLiteral("\"/opt/back\\\\\\\\slash/corvane\" --hidden");
        QTest::newRow("a percent sign, which would start a field code")
            << QStringLiteral("/opt/100%/corvane") << QStringLiteral("\"/opt/100%%/corvane\" --hidden");
        QTest::newRow("not ASCII") << QStringLiteral("/home/zoë/bin/corvane")
                                   << QStringLiteral("\"/home/zoë/bin/corvane\" --hidden");
    }

    void execStartsAnyProgramPath()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);

        QTemporaryDir folder;
        XdgAutostart autostart(folder.path(), program);
        bool written = false;
        autostart.setEnabled(true, [&](const core::Outcome<void>& outcome) { written = outcome.ok(); });
        QTRY_VERIFY(written);
        const QByteArray entry = readFile(autostart.entryPath());
        QCOMPARE(execLine(entry), exec);
        QCOMPARE(validate(autostart.entryPath()), QString());
    }

    void aPathWithAControlCharacterIsRefused()
    {
        QTemporaryDir folder;
        XdgAutostart autostart(folder.path(), QStringLiteral("/opt/line\nbreak/corvane"));
        QVERIFY(!XdgAutostart::entryText(QStringLiteral("/opt/tab\there/corvane")));
        std::optional<core::Outcome<void>> outcome;
        autostart.setEnabled(true, [&](const core::Outcome<void>& o) { outcome = o; });
        QTRY_VERIFY(outcome);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().message,
                 QStringLiteral("The program's path cannot be written in an autostart entry"));
        QVERIFY(!QFile::exists(autostart.entryPath()));
    }

    void emptyOrRelativePathsAreRefused_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("message");

        const QString relative
            = QStringLiteral("The program's path \"%1\" is not absolute, so no autostart entry can start it");
        QTest::newRow("empty") << QString()
                               << QStringLiteral("The program's path is not known, so no autostart entry can start it");
        QTest::newRow("a bare name") << QStringLiteral("corvane") << relative.arg(QStringLiteral("corvane"));
        QTest::newRow("relative to the current folder")
            << QStringLiteral("./bin/corvane") << relative.arg(QStringLiteral("./bin/corvane"));
        QTest::newRow("relative to a parent folder")
            << QStringLiteral("../build/bin/corvane") << relative.arg(QStringLiteral("../build/bin/corvane"));
        QTest::newRow("a home folder shorthand")
            << QStringLiteral("~/bin/corvane") << relative.arg(QStringLiteral("~/bin/corvane"));
    }

    void emptyOrRelativePathsAreRefused()
    {
        QFETCH(QString, program);
        QFETCH(QString, message);

        QTemporaryDir folder;
        XdgAutostart autostart(folder.path(), program);
        QVERIFY(!XdgAutostart::entryText(program));
        std::optional<core::Outcome<void>> outcome;
        autostart.setEnabled(true, [&](const core::Outcome<void>& o) { outcome = o; });
        QTRY_VERIFY(outcome);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().message, message);
        QVERIFY(!QFile::exists(autostart.entryPath()));
        bool enabled = true;
        bool answered = false;
        autostart.isEnabled([&](const core::Outcome<bool>& o) {
            answered = true;
            enabled = o.ok() && o.value();
        });
        QTRY_VERIFY(answered);
        QVERIFY(!enabled);
    }
};

QTEST_GUILESS_MAIN(StartAtLoginTest)
#include "StartAtLoginTest.moc"
