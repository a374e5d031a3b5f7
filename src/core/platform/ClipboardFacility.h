#pragma once

// The system clipboard, plain text only. Completions follow the contract of core/async/Outcome.h.

#include "core/async/Outcome.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::core {

// What the system lets the program do with the clipboard, as far as the system tells. The texts come
// from the facility of the platform that has such a rule; both are empty where reads are free.
struct ClipboardAccess
{
    // Why the system refuses every read, naming where the user can allow it; empty when it does not.
    QString deniedReason;
    // Why the system may ask the user before a read; empty when it does not ask.
    QString askNotice;

    bool operator==(const ClipboardAccess&) const = default;
};

// One read of the clipboard's plain text, with what the facility knows about it.
struct ClipboardText
{
    // The text, or its first `limit` + 1 code units when it is longer than the limit.
    QString text;
    // The clipboard's text is longer than the limit; `text` is a prefix of it.
    bool tooLarge = false;
    // The value of `changeCount` when the read began; empty for a clipboard without a counter.
    std::optional<quint64> changeCount;
};

class ClipboardFacility
{
public:
    virtual ~ClipboardFacility() = default;

    // The clipboard's current plain text, stopping at `limit` + 1 UTF-16 code units (a 100 MB text
    // costs no more than a 200 KB one). Fails when the clipboard holds no text (an image only, or
    // nothing at all); the empty text is a value.
    virtual void readClipboardText(qsizetype limit, Completion<ClipboardText> done) = 0;
    // Replaces the clipboard's content with `text` as plain text.
    virtual void writeClipboardText(const QString& text, Completion<void> done) = 0;
    // A counter that moves whenever the clipboard's content may have changed, for a clipboard that
    // is told of changes; null for one that must be read to be known. Cheap, never waits.
    virtual std::optional<quint64> changeCount() const { return std::nullopt; }
    // What the system currently allows. Cheap, never waits.
    virtual ClipboardAccess access() const { return {}; }
    // Calls `changed` on the GUI thread soon after the counter moved (once for a burst of moves),
    // for as long as the returned subscription is held. Null for a clipboard that is not told of
    // changes as they happen: it must be polled.
    virtual std::shared_ptr<void> watchChanges(std::function<void()> changed)
    {
        (void)changed;
        return nullptr;
    }
};

} // namespace corvane::core
