#pragma once

// MacClipboard: the general pasteboard, touched only on a serial queue of its own, so the GUI thread
// never waits on the pasteboard server or on the program that promised the data.
//
// - The queue publishes the pasteboard's change count and access behaviour in atomics each time it
//   touches the pasteboard; `changeCount` and `access` read those and ask the queue for a fresh look
//   (one at a time), so a change shows at the latest one call later.
// - A read or write that has not completed within `timeoutMs` completes with its timeout failure;
//   its late answer is dropped, and one that has not started by then never touches the pasteboard.
// - An exception of the pasteboard fails the read or write it happened in.
// - macOS 15.4 and later may refuse reads or ask the user first (the access behaviour the user sets
//   per program). Refused: `access` names the reason and every read fails with it, without touching
//   the content. Asking: only a change since the last read (or since the start) is read, so each
//   copy raises the system's question at most once; a read of the same copy fails with
//   notReadAgainMessage(). Older systems read as before.
// - A text longer than the limit comes back as its first `limit` + 1 code units.

#include "shell/platform/clipboard/ClipboardBackend.h"

#include <memory>

namespace corvane::shell {

inline constexpr int PASTEBOARD_TIMEOUT_MS = 1000;

// The failures particular to the pasteboard.
QString pasteboardDeniedMessage();
QString pasteboardAsksNotice();
QString notReadAgainMessage();
QString writeTimedOutMessage();

class MacClipboard final : public ClipboardBackend
{
public:
    explicit MacClipboard(int timeoutMs = PASTEBOARD_TIMEOUT_MS);
    ~MacClipboard() override;

    std::optional<quint64> changeCount() const override;
    core::ClipboardAccess access() const override;
    void readClipboardText(qsizetype limit, core::Completion<ClipboardText> done) override;
    void writeClipboardText(const QString& text, core::Completion<void> done) override;

private:
    struct Queue;
    std::shared_ptr<Queue> m_queue;
    int m_timeoutMs;
};

} // namespace corvane::shell
