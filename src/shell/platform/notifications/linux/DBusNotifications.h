#pragma once

// The notification facility on Linux: org.freedesktop.Notifications on the session bus.
//
// That protocol has no permission prompt, so "permission" means "a notification server owns the
// name right now", asked afresh on every call (servers come and go with the desktop session);
// without one the state is "unavailable".
// Every bus call is asynchronous (a QDBusPendingCallWatcher answers on the GUI thread), so a slow
// or hung server never blocks the window. When no server owns the name, a notification goes to the
// fallback facility (the tray balloon) if there is one, and fails otherwise.
//
// Calls still pending when the facility is destroyed complete all the same: their continuations
// hold copies of what they need, never the facility. The fallback must outlive those calls.
// Nothing here logs; in particular a notification's body never reaches a log.

#include "core/platform/NotificationFacility.h"

#include <QDBusConnection>
#include <QString>

namespace corvane::shell {

class DBusNotifications final : public core::NotificationFacility
{
public:
    // `fallback` may be null. `bus` is the session bus unless a test gives a private one.
    DBusNotifications(const QString& appName, core::NotificationFacility* fallback,
                      const QDBusConnection& bus = QDBusConnection::sessionBus());

    void permissionState(core::Completion<QString> done) override;
    void isPermissionGranted(core::Completion<bool> done) override;
    void requestPermission(core::Completion<QString> done) override;
    void sendNotification(const QString& title, const QString& body, core::Completion<void> done) override;

private:
    QString m_appName;
    core::NotificationFacility* m_fallback;
    QDBusConnection m_bus;
};

} // namespace corvane::shell
