#pragma once

// The clipboard facility over QClipboard (the system clipboard, not the X11 selection), plain text
// only. A clipboard without text (an image, or nothing) fails the read; the empty text is a value.
// QClipboard answers synchronously; completions are still delivered on a later turn of the event
// loop, as every facility's are.

#include "core/platform/ClipboardFacility.h"

namespace corvane::shell {

class QtClipboard final : public core::ClipboardFacility
{
public:
    void readClipboardText(qsizetype limit, core::Completion<core::ClipboardText> done) override;
    void writeClipboardText(const QString& text, core::Completion<void> done) override;
};

} // namespace corvane::shell
