#pragma once

// GNUstep's AppKit, plus the pasteboard declarations of current macOS that GNUstep 0.29 lacks, from
// Apple's published reference; see ../README.md.

#include_next <AppKit/AppKit.h>

typedef NS_ENUM(NSInteger, NSPasteboardAccessBehavior) {
    NSPasteboardAccessBehaviorDefault = 0,
    NSPasteboardAccessBehaviorAsk = 1,
    NSPasteboardAccessBehaviorAlwaysAllow = 2,
    NSPasteboardAccessBehaviorAlwaysDeny = 3,
} __attribute__((availability(macos, introduced = 15.4)));

@interface NSPasteboard (CorvaneCurrentMacOS)
// Clears the pasteboard and takes it as its owner; returns the new change count.
- (NSInteger)clearContents;
// Whether reading the general pasteboard without a paste by the user is allowed, denied, or asks.
@property (readonly) NSPasteboardAccessBehavior accessBehavior __attribute__((availability(macos, introduced=15.4)));
@end
