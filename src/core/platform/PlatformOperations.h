#pragma once

// The platform operations the controller and the pages use: notification permission and posting,
// the window, and links. Thin wrappers over the shell's facilities.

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

    // Whether notifications are allowed: the facility's decided state, or, while it is still
    // undecided ("default"), the system's answer.
    void checkNotificationPermission(Completion<bool> done);
    // Asks the user; yields the resulting state ("granted" means allowed).
    void requestNotificationPermission(Completion<QString> done);
    // Posts without checking the permission; completes when handed over, not when shown.
    void postNotification(const QString& title, const QString& body, Completion<void> done);
    void openExternalLink(const QString& url, Completion<void> done);
    void showWindow(Completion<void> done);
    void focusWindow(Completion<void> done);

private:
    NotificationFacility& m_notifications;
    WindowFacility& m_window;
    LinkFacility& m_links;
    // Expires with this object: an answer that arrives later does not reach for the facilities.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace corvane::core
