#include "shell/platform/clipboard/mac/MacClipboard.h"

#include <QObject>
#include <QTimer>

#import <AppKit/AppKit.h>
#include <dispatch/dispatch.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>

namespace corvane::shell {

// The file builds with or without automatic reference counting: blocks keep the objects they use.

QString pasteboardDeniedMessage()
{
    return QStringLiteral("macOS does not let Corvane read the clipboard. Allow it in System Settings > "
                          "Privacy & Security > Paste from Other Apps.");
}

QString pasteboardAsksNotice()
{
    return QStringLiteral("macOS asks before Corvane reads a new copy, because Corvane reads the clipboard without "
                          "a paste. Allow it there, or always in System Settings > Privacy & Security > Paste from "
                          "Other Apps.");
}

QString notReadAgainMessage()
{
    return QStringLiteral("The clipboard has not changed since the program last saw it; reading it again would make "
                          "macOS ask again");
}

QString writeTimedOutMessage()
{
    return QStringLiteral("clipboard write timed out");
}

namespace {

// What the system lets the program do with the general pasteboard.
enum class Access : int { Allowed, Asks, Denied };

Access accessOf(NSPasteboard* pasteboard)
{
    if (@available(macOS 15.4, *)) {
        switch (pasteboard.accessBehavior) {
        case NSPasteboardAccessBehaviorAlwaysAllow:
            return Access::Allowed;
        case NSPasteboardAccessBehaviorAlwaysDeny:
            return Access::Denied;
        case NSPasteboardAccessBehaviorDefault: // the general pasteboard's default is to ask
        case NSPasteboardAccessBehaviorAsk:
            return Access::Asks;
        }
        return Access::Asks; // a behaviour of a later system: assume it may ask
    }
    return Access::Allowed;
}

QString reasonOf(NSException* exception)
{
    NSString* reason = exception.reason;
    return reason ? QString::fromNSString(reason) : QString::fromNSString(exception.name);
}

// Runs `body`, turning an exception (the pasteboard's or ours) into a failure whose message starts
// with `what`: an exception must never leave a block on the queue.
template <typename T, typename Body> core::Outcome<T> guarded(const QString& what, const Body& body)
{
    try {
        @try {
            return body();
        } @catch (NSException* exception) {
            return core::Failure::error(what + reasonOf(exception));
        }
    } catch (const std::exception& exception) {
        return core::Failure::error(what + QString::fromUtf8(exception.what()));
    }
}

// One read or write: completed once, by its answer or by its timeout, whichever comes first.
template <typename T> struct Operation
{
    explicit Operation(core::Completion<T> completion)
        : done(std::move(completion))
    {
    }
    std::atomic<bool> settled { false };
    core::Completion<T> done; // called on the GUI thread only

    void settle(const core::Outcome<T>& outcome)
    {
        if (!settled.exchange(true))
            done(outcome);
    }
};

} // namespace

// Shared by the backend and the blocks on its queue: a block that finishes after the backend is gone
// finds no receiver and drops its completion.
struct MacClipboard::Queue
{
    dispatch_queue_t queue = dispatch_queue_create("corvane.pasteboard", DISPATCH_QUEUE_SERIAL);
    std::mutex mutex;
    QObject* receiver = nullptr; // under `mutex` off the GUI thread; lives on the GUI thread

    // Published by the queue, read anywhere.
    std::atomic<quint64> changeCount { 0 };
    std::atomic<Access> access { Access::Allowed };
    std::atomic<bool> refreshQueued { false };

    // The queue's own: the change count whose content the program has already seen (read, written,
    // or there at the start), which a system that asks is not asked about again.
    std::optional<quint64> seenCount;

    ~Queue()
    {
#if !__has_feature(objc_arc)
        dispatch_release(queue);
#endif
    }

    // On the queue.
    quint64 refresh(NSPasteboard* pasteboard)
    {
        const auto count = static_cast<quint64>([pasteboard changeCount]);
        changeCount.store(count);
        access.store(accessOf(pasteboard));
        return count;
    }

    template <typename T> void complete(const std::shared_ptr<Operation<T>>& operation, core::Outcome<T> outcome)
    {
        const std::lock_guard lock(mutex);
        if (receiver)
            QMetaObject::invokeMethod(
                receiver, [operation, outcome = std::move(outcome)] { operation->settle(outcome); },
                Qt::QueuedConnection);
    }

    // On the GUI thread: fails `operation` with `message` once `timeoutMs` have passed without an answer.
    template <typename T>
    void startTimeout(const std::shared_ptr<Operation<T>>& operation, int timeoutMs, const QString& message)
    {
        QTimer::singleShot(timeoutMs, receiver,
                           [operation, message] { operation->settle(core::Failure::error(message)); });
    }
};

MacClipboard::MacClipboard(int timeoutMs)
    : m_queue(std::make_shared<Queue>())
    , m_timeoutMs(timeoutMs)
{
    m_queue->receiver = new QObject;
    std::shared_ptr<Queue> queue = m_queue;
    m_queue->refreshQueued = true;
    dispatch_async(queue->queue, ^{
        @autoreleasepool {
            @try {
                queue->seenCount = queue->refresh([NSPasteboard generalPasteboard]);
            } @catch (NSException*) {
                // The next operation looks again.
            }
            queue->refreshQueued = false;
        }
    });
}

MacClipboard::~MacClipboard()
{
    QObject* receiver = nullptr;
    {
        const std::lock_guard lock(m_queue->mutex);
        std::swap(receiver, m_queue->receiver);
    }
    delete receiver; // drops the completions already posted, and the timeouts
}

std::optional<quint64> MacClipboard::changeCount() const
{
    std::shared_ptr<Queue> queue = m_queue;
    if (!queue->refreshQueued.exchange(true)) {
        dispatch_async(queue->queue, ^{
            @autoreleasepool {
                @try {
                    queue->refresh([NSPasteboard generalPasteboard]);
                } @catch (NSException*) {
                    // The count stays as it was; the next call looks again.
                }
                queue->refreshQueued = false;
            }
        });
    }
    return queue->changeCount.load();
}

core::ClipboardAccess MacClipboard::access() const
{
    switch (m_queue->access.load()) {
    case Access::Denied:
        return { pasteboardDeniedMessage(), {} };
    case Access::Asks:
        return { {}, pasteboardAsksNotice() };
    case Access::Allowed:
        break;
    }
    return {};
}

void MacClipboard::readClipboardText(qsizetype limit, core::Completion<ClipboardText> done)
{
    std::shared_ptr<Queue> queue = m_queue;
    auto operation = std::make_shared<Operation<ClipboardText>>(std::move(done));
    queue->startTimeout(operation, m_timeoutMs, readTimedOutMessage());
    dispatch_async(queue->queue, ^{
        if (operation->settled)
            return; // timed out while waiting its turn
        @autoreleasepool {
            core::Outcome<ClipboardText> outcome = guarded<ClipboardText>(
                QStringLiteral("Cannot read the pasteboard: "), [&]() -> core::Outcome<ClipboardText> {
                    NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
                    const quint64 count = queue->refresh(pasteboard);
                    const Access allowed = queue->access.load();
                    if (allowed == Access::Denied)
                        return core::Failure::error(pasteboardDeniedMessage());
                    if (allowed == Access::Asks && queue->seenCount == count)
                        return core::Failure::error(notReadAgainMessage());
                    queue->seenCount = count;
                    NSString* string = [pasteboard stringForType:NSPasteboardTypeString];
                    if (!string)
                        return core::Failure::error(noTextMessage());
                    ClipboardText text;
                    text.changeCount = count;
                    const NSUInteger length = [string length];
                    text.tooLarge = length > static_cast<NSUInteger>(limit);
                    text.text = QString::fromNSString(
                        text.tooLarge ? [string substringToIndex:static_cast<NSUInteger>(limit) + 1] : string);
                    return text;
                });
            queue->complete<ClipboardText>(operation, std::move(outcome));
        }
    });
}

void MacClipboard::writeClipboardText(const QString& text, core::Completion<void> done)
{
    std::shared_ptr<Queue> queue = m_queue;
    auto operation = std::make_shared<Operation<void>>(std::move(done));
    queue->startTimeout(operation, m_timeoutMs, writeTimedOutMessage());
    NSString* string = text.toNSString(); // the block keeps it (with or without ARC)
    dispatch_async(queue->queue, ^{
        if (operation->settled)
            return; // timed out while waiting its turn: the pasteboard stays as it is
        @autoreleasepool {
            core::Outcome<void> outcome
                = guarded<void>(QStringLiteral("Cannot write the pasteboard: "), [&]() -> core::Outcome<void> {
                      NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
                      [pasteboard clearContents];
                      const bool written = [pasteboard setString:string forType:NSPasteboardTypeString];
                      // Our own text: a system that asks is not asked to show it back to us.
                      queue->seenCount = queue->refresh(pasteboard);
                      if (!written)
                          return core::Failure::error(QStringLiteral("Cannot write the pasteboard"));
                      return {};
                  });
            queue->complete<void>(operation, std::move(outcome));
        }
    });
}

} // namespace corvane::shell
