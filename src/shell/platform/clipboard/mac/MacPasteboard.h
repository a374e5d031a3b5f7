#pragma once

// MacPasteboard: the general pasteboard, read and written on a serial queue of its own so the GUI
// thread never waits on the program that promised the data. The pasteboard's own `changeCount` is
// the change counter. A text longer than the limit comes back as its first `limit` + 1 code units.

#include "shell/platform/clipboard/ClipboardBackend.h"

#include <memory>

namespace corvane::shell {

class MacPasteboard final : public ClipboardBackend
{
public:
    MacPasteboard();
    ~MacPasteboard() override;

    quint64 changeCount() const override;
    void readText(qsizetype limit, core::Completion<ClipboardText> done) override;
    void writeText(const QString& text, core::Completion<void> done) override;

private:
    struct Queue;
    std::shared_ptr<Queue> m_queue;
};

} // namespace corvane::shell
