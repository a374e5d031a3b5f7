#pragma once

// The notification facility on macOS: the system's user-notification centre. Permission is the
// system's own authorisation for this application (asked for once, then decided by the user in the
// system settings). The centre answers on its own queues; every completion is carried back to the
// GUI thread. The centre exists only for a bundled application: a bare executable (a build run from
// the build tree) has no bundle identifier, and then every call goes to the fallback, or fails
// (permission answers "denied") when there is none.

#include "core/platform/NotificationFacility.h"

namespace corvane::shell {

class MacNotifications final : public core::NotificationFacility
{
public:
    // `fallback` may be null; it must outlive the facility's pending calls.
    explicit MacNotifications(core::NotificationFacility* fallback);

    void permissionState(core::Completion<QString> done) override;
    void isPermissionGranted(core::Completion<bool> done) override;
    void requestPermission(core::Completion<QString> done) override;
    void sendNotification(const QString& title, const QString& body, core::Completion<void> done) override;

private:
    core::NotificationFacility* m_fallback;
    bool m_bundled;
};

} // namespace corvane::shell
