// Must fail the macOS 10.15 check: an API of macOS 15.4 used without an @available guard. The test
// that compiles it shows that the availability check of the Objective-C++ files can fail at all.

#import <AppKit/AppKit.h>

long accessBehaviorWithoutGuard()
{
    return static_cast<long>([NSPasteboard generalPasteboard].accessBehavior);
}
