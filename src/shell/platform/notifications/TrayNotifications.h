#pragma once

// The fallback notification facility: a balloon message of the tray icon. It needs nobody's
// permission, so every permission answer is "granted". Where no tray host shows the icon, posting
// fails: a balloon nobody can see is no notification. Completions are delivered on a later turn
// of the event loop, as every facility's are. The icon must outlive the facility.

#include "core/platform/NotificationFacility.h"

class QSystemTrayIcon;

namespace corvane::shell {

class TrayNotifications final : public core::NotificationFacility
{
public:
    explicit TrayNotifications(QSystemTrayIcon& icon);

    void permissionState(core::Completion<QString> done) override;
    void isPermissionGranted(core::Completion<bool> done) override;
    void requestPermission(core::Completion<QString> done) override;
    void sendNotification(const QString& title, const QString& body, core::Completion<void> done) override;

private:
    QSystemTrayIcon& m_icon;
};

} // namespace corvane::shell
