// A serial queue for the calls of dispatch/dispatch.h the program makes (Debian 12 has no
// libdispatch): one thread per queue, registered with GNUstep, running its blocks one at a time in
// the order they were submitted.
//
// Blocks are copied here by the block ABI (the layout clang documents: the descriptor's size, copy
// helper and dispose helper), not by _Block_copy: Debian's gnustep-base and libBlocksRuntime both
// export _Block_copy, and gnustep-base's returns a stack block made by current clang unchanged.

#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct BlockDescriptor
{
    unsigned long reserved;
    unsigned long size;
    void (*copy)(void* destination, const void* source); // with BLOCK_HAS_COPY_DISPOSE
    void (*dispose)(const void* block);                  // with BLOCK_HAS_COPY_DISPOSE
};

struct BlockLayout
{
    void* isa;
    int flags;
    int reserved;
    void (*invoke)(void* block);
    BlockDescriptor* descriptor;
};

constexpr int BLOCK_HAS_COPY_DISPOSE = 1 << 25;
constexpr int BLOCK_IS_GLOBAL = 1 << 28;

// A heap copy of a block, run once and then disposed of.
class HeapBlock
{
public:
    explicit HeapBlock(dispatch_block_t block)
    {
        const auto* source = reinterpret_cast<const BlockLayout*>(block);
        if (source->flags & BLOCK_IS_GLOBAL) {
            m_block = const_cast<BlockLayout*>(source);
            m_owned = false;
            return;
        }
        m_block = static_cast<BlockLayout*>(std::malloc(source->descriptor->size));
        std::memcpy(m_block, source, source->descriptor->size);
        if (source->flags & BLOCK_HAS_COPY_DISPOSE)
            source->descriptor->copy(m_block, source);
    }
    HeapBlock(HeapBlock&& other) noexcept
        : m_block(other.m_block)
        , m_owned(other.m_owned)
    {
        other.m_block = nullptr;
    }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    HeapBlock& operator=(HeapBlock&&) = delete;
    ~HeapBlock()
    {
        if (!m_block || !m_owned)
            return;
        if (m_block->flags & BLOCK_HAS_COPY_DISPOSE)
            m_block->descriptor->dispose(m_block);
        std::free(m_block);
    }

    void run() { m_block->invoke(m_block); }

private:
    BlockLayout* m_block = nullptr;
    bool m_owned = true;
};

} // namespace

struct corvane_dispatch_queue_s
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<HeapBlock> blocks;
    int references = 1;

    void serve()
    {
        GSRegisterCurrentThread();
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !blocks.empty() || references == 0; });
            if (blocks.empty())
                break; // released and drained
            HeapBlock block = std::move(blocks.front());
            blocks.pop_front();
            lock.unlock();
            block.run();
            lock.lock();
        }
        lock.unlock();
        GSUnregisterCurrentThread();
        delete this;
    }
};

extern "C" dispatch_queue_t dispatch_queue_create(const char*, dispatch_queue_attr_t)
{
    auto* queue = new corvane_dispatch_queue_s;
    std::thread([queue] { queue->serve(); }).detach();
    return queue;
}

extern "C" void dispatch_async(dispatch_queue_t queue, dispatch_block_t block)
{
    HeapBlock copy(block);
    const std::lock_guard lock(queue->mutex);
    queue->blocks.push_back(std::move(copy));
    queue->wake.notify_one();
}

extern "C" void dispatch_retain(dispatch_queue_t queue)
{
    const std::lock_guard lock(queue->mutex);
    ++queue->references;
}

// The queue's thread ends once the queue is released and its blocks have run (the last release may
// come from one of its own blocks).
extern "C" void dispatch_release(dispatch_queue_t queue)
{
    const std::lock_guard lock(queue->mutex);
    if (--queue->references == 0)
        queue->wake.notify_one();
}
