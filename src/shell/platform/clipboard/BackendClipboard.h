#pragma once

// The clipboard facility over a ClipboardBackend: reads stop at the monitor's size limit (a longer
// text arrives as its first MAX_CLIPBOARD_CHARS + 1 code units, which is all the monitor needs to
// call it too large), and the backend's change counter tells the monitor when a read is worth it;
// its announcements of changes go to every watcher.

#include "core/platform/ClipboardFacility.h"
#include "shell/platform/clipboard/ClipboardBackend.h"

#include <functional>
#include <memory>
#include <vector>

namespace corvane::shell {

class BackendClipboard final : public core::ClipboardFacility
{
public:
    explicit BackendClipboard(std::unique_ptr<ClipboardBackend> backend);
    ~BackendClipboard() override;

    void readClipboardText(core::Completion<QString> done) override;
    void writeClipboardText(const QString& text, core::Completion<void> done) override;
    std::optional<quint64> changeCount() const override { return m_backend->changeCount(); }
    core::ClipboardAccess access() const override { return m_backend->access(); }
    std::shared_ptr<void> watchChanges(std::function<void()> changed) override;

private:
    void announce();

    std::vector<std::weak_ptr<std::function<void()>>> m_watchers;
    std::unique_ptr<ClipboardBackend> m_backend;
};

} // namespace corvane::shell
