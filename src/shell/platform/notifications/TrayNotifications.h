#pragma once

// The fallback notification facility: a balloon message of the tray icon. It needs nobody's
// permission, so every permission answer is "granted". Where no tray host shows the icon, posting
// fails: a balloon nobody can see is no notification, and so does posting before the tray is up
// (the facility is made before the tray). Completions are delivered on a later turn of the event
// loop, as every facility's are.

#include "core/platform/NotificationFacility.h"

#include <functional>

class QSystemTrayIcon;

namespace corvane::shell {

class TrayNotifications final : public core::NotificationFacility
{
public:
    // `icon` yields the tray's icon, or null while there is none; an icon it yields must outlive
    // the facility.
    explicit TrayNotifications(std::function<QSystemTrayIcon*()> icon);

    void permissionState(core::Completion<QString> done) override;
    void isPermissionGranted(core::Completion<bool> done) override;
    void requestPermission(core::Completion<QString> done) override;
    void sendNotification(const QString& title, const QString& body, core::Completion<void> done) override;

private:
    std::function<QSystemTrayIcon*()> m_icon;
};

} // namespace corvane::shell
