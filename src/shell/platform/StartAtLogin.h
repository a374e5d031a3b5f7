#pragma once

// The start-at-login facility of the platform the program is built for (CMake compiles one
// implementation: XdgAutostart on Linux, MacLoginItem on macOS).

#include "core/platform/StartAtLoginFacility.h"

#include <memory>

namespace corvane::shell {

// Starts the running program (QCoreApplication::applicationFilePath) at login.
std::unique_ptr<core::StartAtLoginFacility> createStartAtLogin();

} // namespace corvane::shell
