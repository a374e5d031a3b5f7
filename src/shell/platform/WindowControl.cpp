/*
 * Shows and focuses the main window through plain functions on a QWindow, which WindowControl runs
 * by way of apply on a later turn of the event loop.
 */
#include "shell/platform/WindowControl.h"

#include <QCoreApplication>

namespace corvane::shell {

void showWindow(QWindow& window)
{
    // A window minimised in place of hiding (no tray) comes back at its size.
    if (window.windowStates() & Qt::WindowMinimized)
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show();
}

void focusWindow(QWindow& window)
{
    window.raise();
    window.requestActivate();
}

WindowControl::WindowControl(WindowLookup mainWindow)
    : m_mainWindow(std::move(mainWindow))
{
}

void WindowControl::show(core::Completion<void> done)
{
    apply(&showWindow, std::move(done));
}

void WindowControl::setFocus(core::Completion<void> done)
{
    apply(&focusWindow, std::move(done));
}

void WindowControl::apply(void (*operation)(QWindow&), core::Completion<void> done)
{
    // The lookup is copied into the queued call and run there: a window destroyed in the meantime
    // is found missing instead of being reached through an old pointer.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [lookup = m_mainWindow, operation, done = std::move(done)] {
            if (QWindow* window = lookup())
                operation(*window);
            done({});
        },
        Qt::QueuedConnection);
}

} // namespace corvane::shell
