#pragma once

// Stand-in for the part of ServiceManagement the program uses (the main application's login item,
// macOS 13 and later), declared from Apple's published reference; see ../README.md.

#import <Foundation/Foundation.h>

#define CORVANE_SM_AVAILABLE __attribute__((availability(macos, introduced = 13.0)))

typedef NS_ENUM(NSInteger, SMAppServiceStatus) {
    SMAppServiceStatusNotRegistered = 0,
    SMAppServiceStatusEnabled = 1,
    SMAppServiceStatusRequiresApproval = 2,
    SMAppServiceStatusNotFound = 3,
} CORVANE_SM_AVAILABLE;

CORVANE_SM_AVAILABLE
@interface SMAppService : NSObject
// The application itself as a login item.
@property (class, readonly) SMAppService* mainAppService;
@property (readonly) SMAppServiceStatus status;
- (BOOL)registerAndReturnError:(NSError**)error;
- (BOOL)unregisterAndReturnError:(NSError**)error;
// Opens System Settings on the Login Items pane.
+ (void)openSystemSettingsLoginItems;
@end
