#pragma once

// Stand-in for the few Grand Central Dispatch calls the program makes, declared from Apple's
// published reference; see ../README.md. On Linux the macOS driver links an implementation of
// its own (a serial queue on one thread).

#ifdef __cplusplus
extern "C" {
#endif

typedef struct corvane_dispatch_queue_s* dispatch_queue_t;
typedef struct corvane_dispatch_queue_attr_s* dispatch_queue_attr_t;
typedef void (^dispatch_block_t)(void);

// A serial queue runs one block at a time, in the order they were submitted.
#define DISPATCH_QUEUE_SERIAL ((dispatch_queue_attr_t)0)

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr);
// Copies the block and runs it on the queue later; returns at once.
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);

// Dispatch objects are reference counted by hand without ARC; under ARC the compiler manages them and
// these calls are unavailable.
#if __has_feature(objc_arc)
void dispatch_retain(dispatch_queue_t object)
    __attribute__((unavailable("not available in automatic reference counting mode")));
void dispatch_release(dispatch_queue_t object)
    __attribute__((unavailable("not available in automatic reference counting mode")));
#else
void dispatch_retain(dispatch_queue_t object);
void dispatch_release(dispatch_queue_t object);
#endif

#ifdef __cplusplus
}
#endif
