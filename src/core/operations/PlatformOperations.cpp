/*
 * Works out whether notifications may be posted by asking the notification facility one question,
 * or two when the first leaves it undecided. Answers travel through nested completions, so a
 * failure at either step reaches the caller's `done` unchanged.
 */
#include "core/operations/PlatformOperations.h"

namespace corvane::core {

PlatformOperations::PlatformOperations(NotificationFacility& notifications, WindowFacility& window, LinkFacility& links)
    : m_notifications(notifications)
    , m_window(window)
    , m_links(links)
{
}

void PlatformOperations::checkNotificationPermission(Completion<NotificationPermission> done)
{
    m_notifications.permissionState(
        [this, alive = std::weak_ptr(m_alive), done = std::move(done)](Outcome<QString> state) {
            // Must come before `m_notifications` is used below; `done` still completes, with a
            // failure, so the caller is not left waiting.
            if (!alive.lock()) {
                done(Failure::error(QStringLiteral("The program has ended")));
                return;
            }
            if (!state.ok()) {
                done(state.failure());
                return;
            }
            if (state.value() == QStringLiteral("unavailable")) {
                done(NotificationPermission::Unavailable);
                return;
            }
            // "granted" gives Granted; any other decided state, such as "denied", gives Denied.
            if (state.value() != QStringLiteral("default")) {
                done(state.value() == QStringLiteral("granted") ? NotificationPermission::Granted
                                                                : NotificationPermission::Denied);
                return;
            }
            // This inner completion captures only `done`, so it needs no check of `m_alive`.
            m_notifications.isPermissionGranted([done = std::move(done)](Outcome<bool> granted) {
                if (!granted.ok())
                    done(granted.failure());
                else
                    done(granted.value() ? NotificationPermission::Granted : NotificationPermission::Denied);
            });
        });
}

} // namespace corvane::core
