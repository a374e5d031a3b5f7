#pragma once

// WindowControl: the window facility. Every operation looks the main window up at the moment it runs
// and does nothing (successfully) when there is none; a failure to show or focus is the platform's
// and is not reported back.

#include "core/platform/WindowFacility.h"

#include <QWindow>

#include <functional>

namespace corvane::shell {

using WindowLookup = std::function<QWindow*()>;

// Shows the window and gives it the keyboard focus (also raising it above other windows).
void showWindow(QWindow& window);
void focusWindow(QWindow& window);

class WindowControl final : public core::WindowFacility
{
public:
    explicit WindowControl(WindowLookup mainWindow);

    void show(core::Completion<void> done) override;
    void setFocus(core::Completion<void> done) override;

private:
    void apply(void (*operation)(QWindow&), core::Completion<void> done);

    WindowLookup m_mainWindow;
};

} // namespace corvane::shell
