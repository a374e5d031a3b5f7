#pragma once

// MainWindow: the program's one window, built from its manifest entry and created hidden. It is
// centred by the program (no window manager is guaranteed to do it). Once the close handler is
// installed, a close request hides the window instead: the program keeps running in the tray.

#include "shell/manifest/Manifest.h"

#include <QQuickView>

namespace corvane::shell {

class MainWindow final : public QQuickView
{
    Q_OBJECT

public:
    MainWindow(const WindowConfig& config, QQmlEngine* engine);

    void installCloseHandler() { m_closeHides = true; }

protected:
    bool event(QEvent* event) override;

private:
    bool m_closeHides = false;
};

} // namespace corvane::shell
