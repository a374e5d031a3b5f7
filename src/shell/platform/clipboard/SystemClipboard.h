#pragma once

// The clipboard the program watches, chosen once at start-up for the session it runs in (one file
// per OS, chosen by CMake). Needs the QGuiApplication.

#include "core/platform/ClipboardFacility.h"

#include <QString>

#include <memory>

namespace corvane::shell {

struct SystemClipboard
{
    // Never null: when the clipboard cannot be watched, the in-process one, for what it is worth.
    std::unique_ptr<core::ClipboardFacility> facility;
    // Why this desktop's clipboard cannot be watched at all; empty when it can.
    QString unavailableReason;
};

SystemClipboard openSystemClipboard();

} // namespace corvane::shell
