#pragma once

// System notifications. Completions follow the contract of core/async/Outcome.h.

#include "core/async/Outcome.h"

#include <QString>

#include <functional>

namespace corvane::core {

// What the user chose on a detection's notification: the notification itself (its default
// action), or its "Copy Safe" button.
enum class NotificationAction { Review, CopySafe };

class NotificationFacility
{
public:
    virtual ~NotificationFacility() = default;

    // The permission state the facility holds: "granted", "denied", "default" while undecided, or
    // "unavailable" where the desktop has no notification service to ask or to post to.
    virtual void permissionState(Completion<QString> done) = 0;
    // Asks the system whether notifications are allowed.
    virtual void isPermissionGranted(Completion<bool> done) = 0;
    // Asks the user for permission; yields the resulting state ("granted" means allowed,
    // "unavailable" that there is no service).
    virtual void requestPermission(Completion<QString> done) = 0;
    // Posts a notification; completes once it has been handed to the system, not when it is shown.
    virtual void sendNotification(const QString& title, const QString& body, Completion<void> done) = 0;
    // Posts a detection's notification: where the system can, it replaces the previous detection's
    // notification, a click on it is the Review action, and with `offerCopySafe` it carries a "Copy
    // Safe" button. Where the system has no actions it is an ordinary notification.
    virtual void sendDetectionNotification(const QString& title, const QString& body, bool offerCopySafe,
                                           Completion<void> done)
    {
        (void)offerCopySafe;
        sendNotification(title, body, std::move(done));
    }
    // Receives the actions chosen on detection notifications, on the GUI thread (null: none). Where
    // the system hands over a token that lets the window take the focus, the facility has stored it
    // for the window's next activation before the handler runs.
    virtual void setActionHandler(std::function<void(NotificationAction)> handler) { (void)handler; }
};

} // namespace corvane::core
