/*
 * Answers the permission calls with fixed values and posts notifications as tray balloons. The
 * icon is fetched through the stored function for each post, so a tray that appears or goes away
 * between two posts is noticed. Every path hands its result to completeLater exactly once.
 */
#include "shell/platform/notifications/TrayNotifications.h"

#include <QSystemTrayIcon>

#include <utility>

namespace corvane::shell {

namespace {

constexpr int MESSAGE_TIMEOUT_MS = 5000;

} // namespace

TrayNotifications::TrayNotifications(std::function<QSystemTrayIcon*()> icon)
    : m_icon(std::move(icon))
{
}

void TrayNotifications::permissionState(core::Completion<QString> done)
{
    core::completeLater<QString>(std::move(done), QStringLiteral("granted"));
}

void TrayNotifications::isPermissionGranted(core::Completion<bool> done)
{
    core::completeLater<bool>(std::move(done), true);
}

void TrayNotifications::requestPermission(core::Completion<QString> done)
{
    core::completeLater<QString>(std::move(done), QStringLiteral("granted"));
}

void TrayNotifications::sendNotification(const QString& title, const QString& body, core::Completion<void> done)
{
    // Without a tray host the balloon would go nowhere: say so rather than report a success.
    QSystemTrayIcon* icon = m_icon();
    // The null test must come before isVisible, which is called through the pointer.
    if (!icon || !QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()
        || !icon->isVisible()) {
        core::completeLater<void>(std::move(done),
                                  core::Failure::error(QStringLiteral("No tray can show the notification")));
        return;
    }
    // showMessage returns nothing, so the success reported below means the balloon was handed
    // over, not that it was seen.
    icon->showMessage(title, body, QSystemTrayIcon::Warning, MESSAGE_TIMEOUT_MS);
    core::completeLater<void>(std::move(done), {});
}

} // namespace corvane::shell
