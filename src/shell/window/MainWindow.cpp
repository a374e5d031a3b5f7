/*
 * Turns a window config into size limits, flags and a position, then decides what a close request
 * means. The constructor sets properties without showing the window. Once the close handler is
 * installed, the window filters the application's events to notice a quit, and its own event
 * handler reads that flag to choose between keeping the window and letting Qt close it.
 */
#include "shell/window/MainWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace corvane::shell {

MainWindow::MainWindow(const WindowConfig& config, QQmlEngine* engine)
    : QQuickView(engine, nullptr)
{
    setObjectName(config.label);
    setTitle(config.title);
    setResizeMode(QQuickView::SizeRootObjectToView);
    resize(config.width, config.height);
    setMinimumSize(QSize(config.minWidth, config.minHeight));
    // One limit is enough to get here; the other becomes UNBOUNDED, so a maxWidth of 800 alone
    // gives 800 x 16777215.
    if (config.maxWidth || config.maxHeight) {
        constexpr int UNBOUNDED = (1 << 24) - 1; // Qt's largest window size
        setMaximumSize(QSize(config.maxWidth.value_or(UNBOUNDED), config.maxHeight.value_or(UNBOUNDED)));
    }

    Qt::WindowFlags flags = Qt::Window;
    if (!config.decorations)
        flags |= Qt::FramelessWindowHint;
    // CustomizeWindowHint drops the default title bar hints, so the title, the system menu and
    // each permitted button must be named again.
    if (!config.maximizable || !config.minimizable || !config.closable) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (config.minimizable)
            flags |= Qt::WindowMinimizeButtonHint;
        if (config.maximizable)
            flags |= Qt::WindowMaximizeButtonHint;
        if (config.closable)
            flags |= Qt::WindowCloseButtonHint;
    }
    if (!config.focus)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (config.alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (config.alwaysOnBottom)
        flags |= Qt::WindowStaysOnBottomHint;
    setFlags(flags);
    // Equal minimum and maximum sizes pin the window; set last, they override the limits above.
    if (!config.resizable) {
        setMinimumSize(QSize(config.width, config.height));
        setMaximumSize(QSize(config.width, config.height));
    }

    if (config.center) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            // The area's origin is added because panels can shift it: an 800 x 600 window in a
            // 1920 x 1040 area at (0, 40) lands at (560, 260).
            setPosition(available.x() + (available.width() - config.width) / 2,
                        available.y() + (available.height() - config.height) / 2);
        }
    }
}

void MainWindow::installCloseHandler(std::function<bool()> canHide)
{
    m_canHide = std::move(canHide);
    // A quit request reaches the application before it closes the windows: seen here first, it
    // lets the close that follows through.
    QCoreApplication::instance()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
        m_quitting = true;
    return QQuickView::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event)
{
    // Ignoring the event refuses the close, and returning true keeps it from the base class.
    // Without a handler, or once quitting, Qt handles the close as usual.
    if (m_canHide && !m_quitting && event->type() == QEvent::Close) {
        event->ignore();
        if (m_canHide())
            hide();
        else
            showMinimized();
        return true;
    }
    return QQuickView::event(event);
}

} // namespace corvane::shell
