// The program assembled, offscreen: the window from the embedded manifest, the close handler and
// the application's quit, the pages' root over the core, and a manifest without a main window.

#include "shell/app/ShellApplication.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace corvane;

namespace {

QString routeShown(QWindow* window)
{
    auto* view = qobject_cast<QQuickView*>(window);
    if (!view || !view->rootObject())
        return {};
    return view->rootObject()->property("routeName").toString();
}

// Lets the answers a program is waiting for (the settings file, the notification permission)
// arrive while it still exists, so none reaches a later test's program.
void settle(QWindow* window)
{
    QTRY_COMPARE(routeShown(window), QStringLiteral("setup"));
    QTest::qWait(100);
}

shell::Manifest embeddedManifest()
{
    core::Outcome<shell::Manifest> manifest = shell::Manifest::load();
    if (!manifest.ok())
        qFatal("%s", qUtf8Printable(manifest.failure().message));
    return manifest.value();
}

} // namespace

class ShellApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        const QString runtime = m_home.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }

    void startShowsTheMainWindowCentredAtItsSize()
    {
        shell::ShellApplication program(embeddedManifest());
        QVERIFY(program.start().ok());
        QWindow* window = program.mainWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->title(), QStringLiteral("Corvane"));
        QCOMPARE(window->size(), QSize(420, 720));
        QCOMPARE(window->minimumSize(), QSize(380, 600));
        QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window->position(),
                 QPoint(available.x() + (available.width() - 420) / 2, available.y() + (available.height() - 720) / 2));

        // No settings file: after loading, the first run shows the setup page.
        QTRY_COMPARE(routeShown(window), QStringLiteral("setup"));
        settle(window);
    }

    void closingWithoutATrayMinimisesAndBringingForwardShows()
    {
        // Offscreen there is no tray host: a hidden window could not be reached again.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        shell::ShellApplication program(embeddedManifest());
        QVERIFY(program.start().ok());
        QWindow* window = program.mainWindow();
        settle(window);
        window->close();
        QVERIFY(window->isVisible());
        QVERIFY(window->windowStates() & Qt::WindowMinimized);
        QCOMPARE(program.mainWindow(), window); // not destroyed
        program.bringForward();
        QVERIFY(window->isVisible());
        QVERIFY(!(window->windowStates() & Qt::WindowMinimized));
    }

    // A quit of the application closes the window for good and ends the event loop, whatever the
    // window shows: the close handler never cancels it.
    void quitEndsTheProgram_data()
    {
        QTest::addColumn<QString>("windowState");
        QTest::newRow("window shown") << QStringLiteral("shown");
        QTest::newRow("window hidden") << QStringLiteral("hidden");
        QTest::newRow("window minimised by a close") << QStringLiteral("closed");
    }

    void quitEndsTheProgram()
    {
        QFETCH(QString, windowState);
        shell::ShellApplication program(embeddedManifest());
        QVERIFY(program.start().ok());
        QWindow* window = program.mainWindow();
        settle(window);
        if (windowState == QStringLiteral("hidden"))
            window->hide();
        else if (windowState == QStringLiteral("closed"))
            window->close();

        QTimer cancelled; // the quit did not end the loop
        cancelled.setSingleShot(true);
        connect(&cancelled, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        cancelled.start(10000);
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void withoutAMainWindowTheProgramStillStarts()
    {
        shell::Manifest manifest = embeddedManifest();
        manifest.windows.clear();
        shell::ShellApplication program(std::move(manifest));
        QVERIFY(program.start().ok());
        QVERIFY(!program.mainWindow());
        program.bringForward(); // nothing to do, nothing breaks
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(ShellApplicationTest)
#include "ShellApplicationTest.moc"
