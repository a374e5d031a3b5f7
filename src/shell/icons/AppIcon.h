#pragma once

// AppIcon: the program's own icon, rendered at build time and compiled into the executable as Qt
// resources. The 32-pixel image is the default window icon and the tray image; the 256-pixel one
// lets the window icon stay sharp where the desktop draws it large.

#include <QIcon>
#include <QString>

namespace corvane::shell {

class AppIcon
{
public:
    static QString smallPath(); // ":/icons/corvane-32.png", 32 by 32 RGBA
    static QString largePath(); // ":/icons/corvane-256.png", 256 by 256 RGBA

    // The tray image: the 32-pixel image alone, in its own colours.
    static QIcon trayIcon();
    // The window icon: both images, so the desktop picks the closer size.
    static QIcon windowIcon();
};

} // namespace corvane::shell
