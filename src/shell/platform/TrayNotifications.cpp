/*
 * Shows notifications as messages of the tray icon and reports permission as granted without
 * asking anyone. The icon is held by reference and must outlive this object.
 */
#include "shell/platform/TrayNotifications.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include <utility>

namespace corvane::shell {

namespace {

constexpr int MESSAGE_TIMEOUT_MS = 5000;

// Queues the call on the application object, so `done` runs only after the requesting method has
// returned, even though the outcome is already known.
template <typename T> void completeLater(core::Completion<T> done, core::Outcome<T> outcome)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), outcome = std::move(outcome)] { done(outcome); },
        Qt::QueuedConnection);
}

} // namespace

TrayNotifications::TrayNotifications(QSystemTrayIcon& icon)
    : m_icon(icon)
{
}

void TrayNotifications::permissionState(core::Completion<QString> done)
{
    completeLater<QString>(std::move(done), QStringLiteral("granted"));
}

void TrayNotifications::isPermissionGranted(core::Completion<bool> done)
{
    completeLater<bool>(std::move(done), true);
}

void TrayNotifications::requestPermission(core::Completion<QString> done)
{
    completeLater<QString>(std::move(done), QStringLiteral("granted"));
}

void TrayNotifications::sendNotification(const QString& title, const QString& body, core::Completion<void> done)
{
    // showMessage returns nothing, so the success reported below means the message was handed
    // over, not that it was seen.
    m_icon.showMessage(title, body, QSystemTrayIcon::Warning, MESSAGE_TIMEOUT_MS);
    completeLater<void>(std::move(done), {});
}

} // namespace corvane::shell
