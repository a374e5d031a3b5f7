#pragma once

// The system clipboard, plain text only. Completions follow the contract of core/async/Outcome.h.

#include "core/async/Outcome.h"

#include <QString>

namespace corvane::core {

class ClipboardFacility
{
public:
    virtual ~ClipboardFacility() = default;

    // The clipboard's current plain text. Fails when the clipboard holds no text (an image only, or
    // nothing at all); the empty text is a value.
    virtual void readClipboardText(Completion<QString> done) = 0;
    // Replaces the clipboard's content with `text` as plain text.
    virtual void writeClipboardText(const QString& text, Completion<void> done) = 0;
};

} // namespace corvane::core
