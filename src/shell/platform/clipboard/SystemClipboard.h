#pragma once

// The clipboard the program watches, chosen once at start-up for the session it runs in (one file
// per OS, chosen by CMake). Needs the QGuiApplication.

#include "core/platform/ClipboardFacility.h"

#include <QString>

#include <functional>
#include <memory>

namespace corvane::shell {

struct SystemClipboard
{
    // Never null: when the clipboard cannot be watched, the in-process one, for what it is worth.
    std::unique_ptr<core::ClipboardFacility> facility;
    // Why this desktop's clipboard cannot be watched at all; empty when it can.
    QString unavailableReason;
    // Called as the program quits: hands a text the program owns to the session's clipboard manager
    // where the clipboard has that convention (X11), so the user's copy outlives the program. Null
    // elsewhere.
    std::function<void()> handOverAtQuit = {};
};

SystemClipboard openSystemClipboard();

} // namespace corvane::shell
