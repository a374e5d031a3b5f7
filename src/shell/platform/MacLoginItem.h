#pragma once

// MacLoginItem: start at login on macOS, through the system's login-item service for the
// application bundle itself (the main-app service of ServiceManagement, macOS 13 or later; older
// systems get a failure that says so). The system lists the item under General > Login Items,
// where the user may also remove it or hold it for approval; the state is read from the system
// each time.
//
// - An item awaiting the user's approval is registered: it reads as on, with a note saying where to
//   approve it, and turning it on again opens that place instead of registering it twice.
// - Turning off an item the service does not have (not registered, or not found) changes nothing and
//   succeeds: the switch was off already.
//
// The login-item service passes the program no arguments, so on macOS a start at login cannot be
// told from a start by hand and shows the window.

#include "core/platform/StartAtLoginFacility.h"

namespace corvane::shell {

class MacLoginItem final : public core::StartAtLoginFacility
{
public:
    void isEnabled(core::Completion<bool> done) override;
    void setEnabled(bool enabled, core::Completion<void> done) override;
    QString stateNote() const override { return m_note; }

private:
    QString m_note;
};

} // namespace corvane::shell
