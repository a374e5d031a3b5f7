/*
 * Passes reads and writes on to the backend and reduces a successful read to its bare text: the
 * tooLarge flag and the read's change count go no further, while a failure passes through as it
 * is.
 */
#include "shell/platform/clipboard/BackendClipboard.h"

#include "core/monitor/ClipboardMonitor.h"

namespace corvane::shell {

BackendClipboard::BackendClipboard(std::unique_ptr<ClipboardBackend> backend)
    : m_backend(std::move(backend))
{
}

void BackendClipboard::readClipboardText(core::Completion<QString> done)
{
    m_backend->readText(core::MAX_CLIPBOARD_CHARS, [done = std::move(done)](core::Outcome<ClipboardText> read) {
        if (read.ok())
            done(std::move(read.value().text));
        else
            done(read.failure());
    });
}

void BackendClipboard::writeClipboardText(const QString& text, core::Completion<void> done)
{
    m_backend->writeText(text, std::move(done));
}

} // namespace corvane::shell
