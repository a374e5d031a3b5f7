#pragma once

// System notifications. Completions follow the contract of core/async/Outcome.h.

#include "core/async/Outcome.h"

#include <QString>

namespace corvane::core {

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
};

} // namespace corvane::core
