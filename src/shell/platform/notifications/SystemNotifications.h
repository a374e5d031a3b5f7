#pragma once

// The notification facility of the platform the program is built for (one file per OS, chosen by
// CMake): org.freedesktop.Notifications on Linux and the user-notification centre on macOS, each
// handing over to the tray balloon when the system cannot show a notification; the tray balloon
// alone elsewhere. The balloon asks `trayIcon` for the icon each time: null while there is no tray
// (a balloon then fails), and an icon it returns must outlive both facilities.

#include "core/platform/NotificationFacility.h"

#include <QString>

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace corvane::shell {

struct SystemNotifications
{
    // What `facility` hands over to; null where the tray balloon is the facility itself. Declared
    // first, so it outlives the facility's pending calls.
    std::unique_ptr<core::NotificationFacility> fallback;
    // Never null.
    std::unique_ptr<core::NotificationFacility> facility;
};

// `appName` is the application's name as the notification server shows it.
SystemNotifications openSystemNotifications(const QString& appName, std::function<QSystemTrayIcon*()> trayIcon);

} // namespace corvane::shell
