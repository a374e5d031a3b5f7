#pragma once

// ClipboardBackend: a clipboard connection of the program's own (X11, Wayland data-control, the
// macOS pasteboard), served by a thread of its own, so the GUI thread never waits on the program
// that owns the selection.
//
// - `changeCount` moves whenever the connection sees the selection change (a new owner, a new offer,
//   a new timestamp). It is safe to read from any thread and costs an atomic load, so a poll tick can
//   skip the read of a selection it has already read.
// - A backend told of changes by its connection (X11's XFixes events, Wayland's selection events)
//   calls the listener given to `setChangeListener` on the GUI thread soon after `changeCount`
//   moved: once for a burst of moves, never for a move it has already announced.
// - Reads stop at `limit` + 1 UTF-16 code units: a 100 MB text costs no more than a 200 KB one.
// - Completions follow the contract of core/async/Outcome.h: exactly once, on the GUI thread, never
//   before the call has returned. A backend destroyed with operations in flight drops their
//   completions.

#include "core/async/Outcome.h"
#include "core/platform/ClipboardFacility.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace corvane::shell {

struct ClipboardText
{
    // The text, or its first `limit` + 1 code units when it is longer than the limit.
    QString text;
    // The owner's text is longer than the limit; `text` is a prefix of it.
    bool tooLarge = false;
    // The value of `changeCount` when the read began.
    quint64 changeCount = 0;
};

// Failure messages every backend uses, so the monitor's console lines read the same everywhere.
inline QString noTextMessage()
{
    return QStringLiteral("The clipboard holds no text");
}
inline QString readTimedOutMessage()
{
    return QStringLiteral("clipboard read timed out");
}

// Announces moves of a change counter on the GUI thread, one call for each burst. `announce` may be
// called on any thread; the listener is set and called on the GUI thread. Destroy it after the
// context its calls are queued on, so that none runs on a notifier that is gone.
class ChangeAnnouncer
{
public:
    void setListener(std::function<void()> listener) { m_listener = std::move(listener); }

    void announce(QObject* guiContext)
    {
        if (m_pending.exchange(true, std::memory_order_acq_rel))
            return;
        QMetaObject::invokeMethod(
            guiContext,
            [this] {
                m_pending.store(false, std::memory_order_release);
                if (m_listener)
                    m_listener();
            },
            Qt::QueuedConnection);
    }

private:
    std::function<void()> m_listener;
    std::atomic<bool> m_pending { false };
};

class ClipboardBackend
{
public:
    virtual ~ClipboardBackend() = default;

    virtual quint64 changeCount() const = 0;
    // What the system lets the program read; as cheap as `changeCount`.
    virtual core::ClipboardAccess access() const { return {}; }
    // GUI thread. A backend that is not told of changes never calls the listener.
    virtual void setChangeListener(std::function<void()> listener) { (void)listener; }
    // Reads the selection's plain text. Fails with noTextMessage() when the selection holds no text
    // (an image only, or nothing), and with readTimedOutMessage() when the owner does not deliver
    // within about a second; the empty text is a value.
    virtual void readText(qsizetype limit, core::Completion<ClipboardText> done) = 0;
    // Takes the selection with `text` as plain text and serves it to every program that asks, until
    // another program takes the selection.
    virtual void writeText(const QString& text, core::Completion<void> done) = 0;
};

} // namespace corvane::shell
