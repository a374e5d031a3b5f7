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
// A detection's notification, where the server has the "actions" capability, carries the default
// action (the Review action) and, when offered, "Copy Safe"; each replaces the previous detection's
// notification (`replaces_id`). The server's ActionInvoked signal for the latest one reaches the
// action handler; an ActivationToken signal just before it (from a server of the protocol's version 1.2)
// goes into XDG_ACTIVATION_TOKEN first, where Qt's next window activation on Wayland takes it, so
// a compositor that grants the focus only with a token lets the window come forward. Without
// actions a detection's notification is an ordinary one. Every notification carries the program's
// own icon.
//
// Calls still pending when the facility is destroyed complete all the same: their continuations
// hold copies of what they need, never the facility. The fallback must outlive those calls.
// Nothing here logs; in particular a notification's body never reaches a log.

#include "core/platform/NotificationFacility.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace corvane::shell {

// Receives the server's signals on the GUI thread.
class NotificationSignals : public QObject
{
    Q_OBJECT

public:
    struct Shared
    {
        uint lastDetectionId = 0; // the latest detection notification's id; 0: none yet
        uint tokenFor = 0;        // the notification the token below was handed over for
        QString activationToken;
        std::function<void(core::NotificationAction)> handler;
    };

    explicit NotificationSignals(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }

public slots:
    void actionInvoked(uint id, const QString& actionKey);
    void activationToken(uint id, const QString& token);

private:
    std::shared_ptr<Shared> m_shared;
};

class DBusNotifications final : public core::NotificationFacility
{
public:
    static inline const QString APP_ICON = QStringLiteral("corvane");
    static inline const QString REVIEW_ACTION = QStringLiteral("default");
    static inline const QString COPY_SAFE_ACTION = QStringLiteral("copy-safe");

    // `fallback` may be null. `bus` is the session bus unless a test gives a private one.
    DBusNotifications(const QString& appName, core::NotificationFacility* fallback,
                      const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~DBusNotifications() override;

    void permissionState(core::Completion<QString> done) override;
    void isPermissionGranted(core::Completion<bool> done) override;
    void requestPermission(core::Completion<QString> done) override;
    void sendNotification(const QString& title, const QString& body, core::Completion<void> done) override;
    void sendDetectionNotification(const QString& title, const QString& body, bool offerCopySafe,
                                   core::Completion<void> done) override;
    void setActionHandler(std::function<void(core::NotificationAction)> handler) override;

private:
    void post(const QString& title, const QString& body, bool detection, bool offerCopySafe,
              core::Completion<void> done);

    QString m_appName;
    core::NotificationFacility* m_fallback;
    QDBusConnection m_bus;
    std::shared_ptr<NotificationSignals::Shared> m_shared = std::make_shared<NotificationSignals::Shared>();
    NotificationSignals m_signals { m_shared };
};

} // namespace corvane::shell
