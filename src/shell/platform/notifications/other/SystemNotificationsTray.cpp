/*
 * Hands the tray icon callback to a TrayNotifications, leaves the first result member null and
 * ignores the string argument.
 */
#include "shell/platform/notifications/SystemNotifications.h"
#include "shell/platform/notifications/TrayNotifications.h"

namespace corvane::shell {

SystemNotifications openSystemNotifications(const QString&, std::function<QSystemTrayIcon*()> trayIcon)
{
    return { nullptr, std::make_unique<TrayNotifications>(std::move(trayIcon)) };
}

} // namespace corvane::shell
