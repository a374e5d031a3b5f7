#pragma once

// The platform as the controller and the pages see it: the notification, window and link
// facilities, and the one operation with logic of its own, whether notifications are allowed.

#include "core/async/Outcome.h"
#include "core/platform/LinkFacility.h"
#include "core/platform/NotificationFacility.h"
#include "core/platform/WindowFacility.h"

#include <QString>

#include <memory>

namespace corvane::core {

class PlatformOperations
{
public:
    PlatformOperations(NotificationFacility& notifications, WindowFacility& window, LinkFacility& links);

    enum class NotificationPermission { Granted, Denied, Unavailable };

    // Whether notifications are allowed: the facility's decided state, or, while it is still
    // undecided ("default"), the system's answer. Unavailable: the desktop has no notification
    // service at all (the facility's state "unavailable").
    void checkNotificationPermission(Completion<NotificationPermission> done);

    // Posting does not check the permission; a post completes when handed over, not when shown.
    NotificationFacility& notifications() const { return m_notifications; }
    WindowFacility& window() const { return m_window; }
    LinkFacility& links() const { return m_links; }

private:
    NotificationFacility& m_notifications;
    WindowFacility& m_window;
    LinkFacility& m_links;
    // Expires with this object: an answer that arrives later does not reach for the facilities.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace corvane::core
