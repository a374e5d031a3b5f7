#pragma once

// ClipboardBackend: the clipboard facility over a connection of the program's own (X11, Wayland
// data-control, the macOS pasteboard), served by a thread of its own, so the GUI thread never waits
// on the program that owns the selection.
//
// - `changeCount` is never empty: it moves whenever the connection sees the selection change (a new
//   owner, a new offer, a new timestamp). It is safe to read from any thread and costs an atomic
//   load, so a poll tick can skip the read of a selection it has already read.
// - A backend told of changes by its connection (X11's XFixes events, Wayland's selection events)
//   calls `announceChange` on the GUI thread soon after `changeCount` moved: once for a burst of
//   moves, never for a move it has already announced. Every watcher hears of it.
// - Reads stop at `limit` + 1 UTF-16 code units: a 100 MB text costs no more than a 200 KB one.
//   They fail with noTextMessage() when the selection holds no text (an image only, or nothing),
//   and with readTimedOutMessage() when the owner does not deliver within about a second.
// - A write takes the selection with the text and serves it to every program that asks, until
//   another program takes the selection.
// - Completions follow the contract of core/async/Outcome.h: exactly once, on the GUI thread, never
//   before the call has returned. A backend destroyed with operations in flight drops their
//   completions.

#include "core/async/Outcome.h"
#include "core/platform/ClipboardFacility.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::shell {

using core::ClipboardText;

// Failure messages every backend uses, so the monitor's console lines read the same everywhere.
inline QString noTextMessage()
{
    return QStringLiteral("The clipboard holds no text");
}
inline QString readTimedOutMessage()
{
    return QStringLiteral("clipboard read timed out");
}

class ClipboardBackend : public core::ClipboardFacility
{
public:
    std::shared_ptr<void> watchChanges(std::function<void()> changed) final
    {
        auto watcher = std::make_shared<std::function<void()>>(std::move(changed));
        m_watchers.push_back(watcher);
        return watcher;
    }

protected:
    // GUI thread: calls every watcher. A watcher may drop its own or another's subscription, or
    // subscribe, while it is called.
    void announceChange()
    {
        std::vector<std::shared_ptr<std::function<void()>>> live;
        std::erase_if(m_watchers, [](const auto& watcher) { return watcher.expired(); });
        for (const auto& watcher : m_watchers)
            if (auto held = watcher.lock())
                live.push_back(std::move(held));
        for (const auto& watcher : live)
            (*watcher)();
    }

private:
    std::vector<std::weak_ptr<std::function<void()>>> m_watchers;
};

} // namespace corvane::shell
