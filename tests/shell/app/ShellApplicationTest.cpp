// The program assembled, offscreen: the window from the embedded manifest, the close handler, the
// pages' root over the core, and a manifest without a main window.

#include "shell/app/ShellApplication.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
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
        QCOMPARE(window->position(), QPoint(available.x() + (available.width() - 420) / 2,
                                            available.y() + (available.height() - 720) / 2));

        // No settings file: after loading, the first run shows the setup page.
        QTRY_COMPARE(routeShown(window), QStringLiteral("setup"));
    }

    void closingHidesAndBringingForwardShows()
    {
        shell::ShellApplication program(embeddedManifest());
        QVERIFY(program.start().ok());
        QWindow* window = program.mainWindow();
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(program.mainWindow()); // hidden, not destroyed
        program.bringForward();
        QVERIFY(window->isVisible());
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
