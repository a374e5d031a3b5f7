#include "shell/platform/clipboard/mac/MacPasteboard.h"

#include <QObject>

#import <AppKit/AppKit.h>
#include <dispatch/dispatch.h>

#include <mutex>

namespace corvane::shell {

// The file builds with or without automatic reference counting: blocks keep the objects they use.

// Shared by the backend and the blocks on its queue: a block that finishes after the backend is gone
// finds no receiver and drops its completion.
struct MacPasteboard::Queue
{
    dispatch_queue_t queue = dispatch_queue_create("corvane.pasteboard", DISPATCH_QUEUE_SERIAL);
    std::mutex mutex;
    QObject* receiver = nullptr; // under `mutex`; lives on the GUI thread

    ~Queue()
    {
#if !__has_feature(objc_arc)
        dispatch_release(queue);
#endif
    }

    template <typename T> void complete(core::Completion<T> done, core::Outcome<T> outcome)
    {
        const std::lock_guard lock(mutex);
        if (receiver)
            QMetaObject::invokeMethod(
                receiver, [done = std::move(done), outcome = std::move(outcome)] { done(outcome); },
                Qt::QueuedConnection);
    }
};

MacPasteboard::MacPasteboard()
    : m_queue(std::make_shared<Queue>())
{
    m_queue->receiver = new QObject;
}

MacPasteboard::~MacPasteboard()
{
    QObject* receiver = nullptr;
    {
        const std::lock_guard lock(m_queue->mutex);
        std::swap(receiver, m_queue->receiver);
    }
    delete receiver; // drops the completions already posted
}

quint64 MacPasteboard::changeCount() const
{
    return static_cast<quint64>([[NSPasteboard generalPasteboard] changeCount]);
}

void MacPasteboard::readText(qsizetype limit, core::Completion<ClipboardText> done)
{
    std::shared_ptr<Queue> queue = m_queue;
    auto* pending = new core::Completion<ClipboardText>(std::move(done));
    dispatch_async(queue->queue, ^{
        @autoreleasepool {
            NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
            const quint64 count = static_cast<quint64>([pasteboard changeCount]);
            NSString* string = [pasteboard stringForType:NSPasteboardTypeString];
            if (!string) {
                queue->complete<ClipboardText>(std::move(*pending), core::Failure::error(noTextMessage()));
            } else {
                ClipboardText text;
                text.changeCount = count;
                const NSUInteger length = [string length];
                text.tooLarge = length > static_cast<NSUInteger>(limit);
                text.text = QString::fromNSString(
                    text.tooLarge ? [string substringToIndex:static_cast<NSUInteger>(limit) + 1] : string);
                queue->complete<ClipboardText>(std::move(*pending), std::move(text));
            }
            delete pending;
        }
    });
}

void MacPasteboard::writeText(const QString& text, core::Completion<void> done)
{
    std::shared_ptr<Queue> queue = m_queue;
    auto* pending = new core::Completion<void>(std::move(done));
    NSString* string = text.toNSString(); // the block keeps it (with or without ARC)
    dispatch_async(queue->queue, ^{
        @autoreleasepool {
            NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
            [pasteboard clearContents];
            const bool written = [pasteboard setString:string forType:NSPasteboardTypeString];
            queue->complete<void>(std::move(*pending),
                                  written ? core::Outcome<void>()
                                          : core::Failure::error(QStringLiteral("Cannot write the pasteboard")));
            delete pending;
        }
    });
}

} // namespace corvane::shell
