#include "shell/platform/notifications/SystemNotifications.h"
#include "shell/platform/notifications/TrayNotifications.h"

namespace corvane::shell {

SystemNotifications openSystemNotifications(const QString&, QSystemTrayIcon& trayIcon)
{
    return { nullptr, std::make_unique<TrayNotifications>(trayIcon) };
}

} // namespace corvane::shell
