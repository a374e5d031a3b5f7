#pragma once

// MacLoginItem: start at login on macOS, through the system's login-item service for the
// application bundle itself (the main-app service of ServiceManagement, macOS 13 or later; older
// systems get a failure that says so). The system lists the item under General > Login Items,
// where the user may also remove it or hold it for approval; the state is read from the system
// each time.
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
};

} // namespace corvane::shell
