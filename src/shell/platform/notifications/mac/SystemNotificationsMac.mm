#include "shell/platform/notifications/SystemNotifications.h"
#include "shell/platform/notifications/TrayNotifications.h"
#include "shell/platform/notifications/mac/MacNotifications.h"

namespace corvane::shell {

SystemNotifications openSystemNotifications(const QString&, std::function<QSystemTrayIcon*()> trayIcon)
{
    SystemNotifications notifications;
    notifications.fallback = std::make_unique<TrayNotifications>(std::move(trayIcon));
    notifications.facility = std::make_unique<MacNotifications>(notifications.fallback.get());
    return notifications;
}

} // namespace corvane::shell
