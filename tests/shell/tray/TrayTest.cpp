/*
 * Drives a Tray through its menu, through chooseItem and through the icon's activated signal, then
 * checks what came out: the events emitted, whether the main window became visible and how often
 * quitting was asked for. Tests build a new Fixture for themselves and for each data row, so
 * nothing recorded by one case reaches the next. The Fixture's handlers only record or answer, so
 * choosing quit leaves the test program running.
 */
#include "core/platform/EventFacility.h"
#include "shell/tray/Tray.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWindow>

using namespace corvane;
using shell::Tray;

namespace {

// Drawn in memory, so no image file is needed. A QPixmap needs a running QGuiApplication, so call
// this from within a test, not from a static initializer.
QIcon redIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// A tray over a window (or none) that records what its handlers were asked to do.
struct Fixture
{
    // A QWindow starts hidden, so isVisible() turning true in a test means the tray showed it.
    std::unique_ptr<QWindow> window = std::make_unique<QWindow>();
    // Read at each mainWindow call, so a test can clear it after the tray is built.
    bool hasWindow = true;
    QStringList emitted; // "event payload"
    int quits = 0;
    // Declared last because its handlers use the members above through `this`: they exist before
    // the tray is built and outlive it.
    Tray tray { redIcon(),
                { .mainWindow = [this] { return hasWindow ? window.get() : nullptr; },
                  .emitEvent =
                      [this](const QString& event, const QJsonValue& payload) {
                          // A null payload is written as "null" and a number in decimal, as in
                          // "pause-for 300000". toInteger() gives 0 for a value that is not an
                          // integer.
                          emitted.append(
                              event + u' '
                              + (payload.isNull() ? QStringLiteral("null") : QString::number(payload.toInteger())));
                      },
                  .quit = [this] { ++quits; } } };
};

} // namespace

class TrayTest : public QObject
{
    Q_OBJECT

private slots:
    void menuShowsTheSevenItemsInDisplayOrder()
    {
        Fixture f;
        QStringList ids;
        QStringList labels;
        for (const QAction* action : f.tray.menu().actions()) {
            QVERIFY(!action->isSeparator());
            QVERIFY(action->isEnabled());
            QVERIFY(!action->isCheckable());
            QVERIFY(action->icon().isNull());
            QVERIFY(action->shortcut().isEmpty());
            ids.append(action->objectName());
            labels.append(action->text());
        }
        // The extra parentheses stop the preprocessor from taking the commas in the braces as
        // macro argument separators.
        QCOMPARE(ids,
                 (QStringList { QStringLiteral("show"), QStringLiteral("scan"), QStringLiteral("pause"),
                                QStringLiteral("pause_5min"), QStringLiteral("pause_1hr"), QStringLiteral("settings"),
                                QStringLiteral("quit") }));
        QCOMPARE(
            labels,
            (QStringList { QStringLiteral("Open Dashboard"), QStringLiteral("Scan Clipboard Now"),
                           QStringLiteral("Pause Protection"), QStringLiteral("Pause for 5 min"),
                           QStringLiteral("Pause for 1 hour"), QStringLiteral("Settings"), QStringLiteral("Quit") }));
    }

    void itemsAreCreatedQuitFirst()
    {
        Fixture f;
        QStringList created;
        // children() follows the order of creation, while actions() follows the order of display,
        // so the two tests can expect different lists.
        for (const QObject* child : f.tray.menu().children()) {
            // A QMenu also owns an action that stands for the menu itself; it has no object name
            // and is skipped here.
            if (qobject_cast<const QAction*>(child) && !child->objectName().isEmpty())
                created.append(child->objectName());
        }
        QCOMPARE(created,
                 (QStringList { QStringLiteral("quit"), QStringLiteral("show"), QStringLiteral("scan"),
                                QStringLiteral("pause"), QStringLiteral("pause_5min"), QStringLiteral("pause_1hr"),
                                QStringLiteral("settings") }));
    }

    void items_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<bool>("shown");

        QTest::newRow("show") << QStringLiteral("show") << QStringList() << true;
        QTest::newRow("scan") << QStringLiteral("scan") << QStringList { QStringLiteral("scan-clipboard null") }
                              << false;
        QTest::newRow("pause") << QStringLiteral("pause") << QStringList { QStringLiteral("toggle-pause null") }
                               << false;
        // 5 * 60 * 1000 = 300000 milliseconds; the hour below is 60 * 60 * 1000 = 3600000.
        QTest::newRow("pause_5min") << QStringLiteral("pause_5min")
                                    << QStringList { QStringLiteral("pause-for 300000") } << false;
        QTest::newRow("pause_1hr") << QStringLiteral("pause_1hr") << QStringList { QStringLiteral("pause-for 3600000") }
                                   << false;
        QTest::newRow("settings") << QStringLiteral("settings") << QStringList { QStringLiteral("open-settings null") }
                                  << true;
        QTest::newRow("an id in another case does nothing") << QStringLiteral("Show") << QStringList() << false;
    }

    void items()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, emitted);
        QFETCH(bool, shown);

        Fixture f;
        f.tray.chooseItem(id);
        // Compares the whole list, so an extra or repeated event fails too.
        QCOMPARE(f.emitted, emitted);
        QCOMPARE(f.window->isVisible(), shown);
        QCOMPARE(f.quits, 0);

        // Without a window the same item does nothing at all.
        Fixture windowless;
        windowless.hasWindow = false;
        windowless.tray.chooseItem(id);
        QVERIFY(windowless.emitted.isEmpty());
    }

    void quitAsksToExitWithOrWithoutAWindow()
    {
        Fixture f;
        f.hasWindow = false;
        f.tray.chooseItem(QStringLiteral("quit"));
        QCOMPARE(f.quits, 1);
    }

    void choosingAMenuActionRunsItsItem()
    {
        Fixture f;
        // Index 3 counts from 0 in display order: show, scan, pause, pause_5min. The check follows
        // at once, so the event must be emitted before trigger() returns.
        f.tray.menu().actions().at(3)->trigger(); // "Pause for 5 min"
        QCOMPARE(f.emitted, QStringList { QStringLiteral("pause-for 300000") });
    }

    void onlyAPrimaryClickShowsTheWindow_data()
    {
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::addColumn<bool>("shown");
        QTest::newRow("primary click") << QSystemTrayIcon::Trigger << true;
        QTest::newRow("secondary click") << QSystemTrayIcon::Context << false;
        QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << false;
        QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false;
    }

    void onlyAPrimaryClickShowsTheWindow()
    {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        QFETCH(bool, shown);
        Fixture f;
        // Qt signals are public, so the test can emit the icon's own signal in place of a real
        // click on the desktop.
        emit f.tray.icon().activated(reason);
        QCOMPARE(f.window->isVisible(), shown);
        // Unlike the settings item, a click shows the window without emitting an event.
        QVERIFY(f.emitted.isEmpty());
    }
};

// Creates the QApplication that the menu and the tray icon need before any test runs.
QTEST_MAIN(TrayTest)
#include "TrayTest.moc"
