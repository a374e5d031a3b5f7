#pragma once

// MainWindow: the program's one window, built from its manifest entry and created hidden. It is
// centred by the program (no window manager is guaranteed to do it). Once the close handler is
// installed, a close request of the user hides the window instead: the program keeps running in
// the tray. Where no tray can show the program's icon (`canHide` says no), the window is minimised
// instead, so it stays reachable. A quit of the application (QCoreApplication::quit(), the
// session's or the Dock's quit) closes the window for real: the quit is never cancelled.

#include "shell/manifest/Manifest.h"

#include <QQuickView>

#include <functional>

namespace corvane::shell {

class MainWindow final : public QQuickView
{
    Q_OBJECT

public:
    MainWindow(const WindowConfig& config, QQmlEngine* engine);

    // `canHide` is asked at each close request: whether a tray shows the program's icon.
    void installCloseHandler(std::function<bool()> canHide);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_canHide; // set once the close handler is installed
    bool m_quitting = false;
};

} // namespace corvane::shell
