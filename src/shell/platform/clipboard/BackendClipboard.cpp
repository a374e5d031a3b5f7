/*
 * Passes reads and writes straight to the backend it owns and fans that backend's single change
 * callback out to many watchers. Watchers are held weakly: the pointer handed to the subscriber is
 * the subscription, and dropping it ends the calls. The callback captures this object, so the
 * constructor sets it and the destructor clears it.
 */
#include "shell/platform/clipboard/BackendClipboard.h"

#include "core/monitor/ClipboardMonitor.h"

namespace corvane::shell {

BackendClipboard::BackendClipboard(std::unique_ptr<ClipboardBackend> backend)
    : m_backend(std::move(backend))
{
    m_backend->setChangeListener([this] { announce(); });
}

BackendClipboard::~BackendClipboard()
{
    m_backend->setChangeListener(nullptr);
}

std::shared_ptr<void> BackendClipboard::watchChanges(std::function<void()> changed)
{
    auto watcher = std::make_shared<std::function<void()>>(std::move(changed));
    m_watchers.push_back(watcher);
    return watcher;
}

void BackendClipboard::announce()
{
    // A watcher may drop its own or another's subscription, or subscribe, while it is called.
    std::vector<std::shared_ptr<std::function<void()>>> live;
    std::erase_if(m_watchers, [](const auto& watcher) { return watcher.expired(); });
    // Locking the watchers first keeps their callbacks alive through the calls below and leaves
    // m_watchers free to grow meanwhile.
    for (const auto& watcher : m_watchers)
        if (auto held = watcher.lock())
            live.push_back(std::move(held));
    for (const auto& watcher : live)
        (*watcher)();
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
