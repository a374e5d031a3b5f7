#pragma once

// X11Clipboard: the CLIPBOARD selection through an X connection of our own, served by one worker
// thread that never waits on another client.
//
// - The XFixes selection-owner notifications (a new owner, a new timestamp, the owner gone) move
//   `changeCount`.
// - A read asks the owner's TARGETS and converts the selection to the first it offers of UTF8_STRING,
//   text/plain;charset=utf-8 and STRING (each in turn for an owner without TARGETS); it follows the INCR protocol for large texts. Each step waits at most READ_TIMEOUT_MS for the owner;
//   a read ends after READ_TOTAL_MS whatever the owner does. Only the bytes that can hold `limit` + 1
//   UTF-16 code units are fetched: the rest of a large text is deleted from the server unread.
// - Each read uses its own property (from a small ring), so a late answer to a read that timed out is
//   recognised and discarded, never taken for the answer to a later read.
// - A write owns the selection from the same connection and answers TARGETS and the text targets,
//   INCR included, until another client takes the selection. A requestor that stops taking INCR
//   chunks is dropped after SEND_TIMEOUT_MS; the thread never blocks on it.
// - The only blocking calls on the worker are round trips to the X server itself.
// - At quit, `handOverToManager` gives a text we own to the session's clipboard manager (the ICCCM
//   convention: convert CLIPBOARD_MANAGER to SAVE_TARGETS, then serve the manager's requests), so
//   the user's copy outlives the program. It is the one call that blocks the calling thread, for
//   at most HAND_OVER_TIMEOUT_MS.

#include "shell/platform/clipboard/ClipboardBackend.h"

#include <memory>

namespace corvane::shell {

class X11Clipboard final : public ClipboardBackend
{
public:
    static constexpr int READ_TIMEOUT_MS = 1000;
    static constexpr int READ_TOTAL_MS = 5000;
    static constexpr int SEND_TIMEOUT_MS = 5000;
    static constexpr int HAND_OVER_TIMEOUT_MS = 2000;

    enum class HandOver { Done, NothingOwned, NoManager, Refused, TimedOut };

    // Connects to the display named by DISPLAY; null, with the reason in `whyNot`, when there is no
    // display or it lacks the XFixes extension.
    static std::unique_ptr<X11Clipboard> connect(QString* whyNot);
    ~X11Clipboard() override;

    std::optional<quint64> changeCount() const override;
    void readClipboardText(qsizetype limit, core::Completion<ClipboardText> done) override;
    void writeClipboardText(const QString& text, core::Completion<void> done) override;

    // Blocks until the manager has taken our text, or it is clear that it will not.
    HandOver handOverToManager();

private:
    struct Worker;
    explicit X11Clipboard(std::unique_ptr<Worker> worker);

    std::unique_ptr<Worker> m_worker;
};

} // namespace corvane::shell
