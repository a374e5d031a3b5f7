/*
 * Declares the path of a local notification: the program asks the shared centre for permission,
 * fills a mutable content, wraps it in a request with an identifier and a trigger, and adds that
 * request to the centre. Results come back through completion blocks, and the delegate's block
 * takes the chosen presentation options. These are declarations only, so the classes themselves
 * must come from what is linked.
 */
#pragma once

// Stand-in for the part of UserNotifications the program uses (macOS 10.14 and later), declared from
// Apple's published reference; see ../README.md.

#import <Foundation/Foundation.h>

// With a deployment target below the given version, clang warns about a use that no @available
// check guards.
#define CORVANE_UN_AVAILABLE(version) __attribute__((availability(macos, introduced = version)))
// The parameters end in an underscore because plain names would also replace the attribute's own
// words, introduced and deprecated.
#define CORVANE_UN_DEPRECATED(introduced_, deprecated_) \
    __attribute__((availability(macos, introduced = introduced_, deprecated = deprecated_)))

typedef NS_ENUM(NSInteger, UNAuthorizationStatus) {
    // Being zero, this is also what reading authorizationStatus from nil settings gives.
    UNAuthorizationStatusNotDetermined = 0,
    UNAuthorizationStatusDenied = 1,
    UNAuthorizationStatusAuthorized = 2,
    UNAuthorizationStatusProvisional CORVANE_UN_AVAILABLE(10.14) = 3,
} CORVANE_UN_AVAILABLE(10.14);

typedef NS_OPTIONS(NSUInteger, UNAuthorizationOptions) {
    UNAuthorizationOptionBadge = (1 << 0),
    UNAuthorizationOptionSound = (1 << 1),
    UNAuthorizationOptionAlert = (1 << 2),
} CORVANE_UN_AVAILABLE(10.14);

// Flags combine with a bitwise or: List and Banner give 8 + 16 = 24. Alert is deprecated from
// 11.0, the version that introduces those two.
typedef NS_OPTIONS(NSUInteger, UNNotificationPresentationOptions) {
    UNNotificationPresentationOptionBadge = (1 << 0),
    UNNotificationPresentationOptionSound = (1 << 1),
    UNNotificationPresentationOptionAlert CORVANE_UN_DEPRECATED(10.14, 11.0) = (1 << 2),
    UNNotificationPresentationOptionList CORVANE_UN_AVAILABLE(11.0) = (1 << 3),
    UNNotificationPresentationOptionBanner CORVANE_UN_AVAILABLE(11.0) = (1 << 4),
} CORVANE_UN_AVAILABLE(10.14);

CORVANE_UN_AVAILABLE(10.14)
@interface UNNotificationSettings : NSObject
@property (readonly) UNAuthorizationStatus authorizationStatus;
@end

CORVANE_UN_AVAILABLE(10.14)
@interface UNNotificationSound : NSObject
@property (class, readonly, copy) UNNotificationSound* defaultSound;
@end

CORVANE_UN_AVAILABLE(10.14)
@interface UNNotificationContent : NSObject <NSCopying, NSMutableCopying>
@property (readonly, copy) NSString* title;
@property (readonly, copy) NSString* body;
@property (readonly, copy) UNNotificationSound* sound;
@end

CORVANE_UN_AVAILABLE(10.14)
@interface UNMutableNotificationContent : UNNotificationContent
@property (copy) NSString* title;
// Redeclared without readonly, as title is, which adds a setter to the inherited getter.
@property (copy) NSString* body;
@property (copy) UNNotificationSound* sound;
@end

CORVANE_UN_AVAILABLE(10.14)
@interface UNNotificationTrigger : NSObject
@end

CORVANE_UN_AVAILABLE(10.14)
@interface UNNotificationRequest : NSObject
+ (instancetype)requestWithIdentifier:(NSString*)identifier
                              content:(UNNotificationContent*)content
                              trigger:(UNNotificationTrigger*)trigger;
@end

CORVANE_UN_AVAILABLE(10.14)
@interface UNNotification : NSObject
@property (readonly, copy) UNNotificationRequest* request;
@end

@class UNUserNotificationCenter;

// The method is optional, so a caller must check respondsToSelector: first. The centre's delegate
// property is weak: something else has to keep the delegate alive.
CORVANE_UN_AVAILABLE(10.14)
@protocol UNUserNotificationCenterDelegate <NSObject>
@optional
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions options))completionHandler;
@end

CORVANE_UN_AVAILABLE(10.14)
@interface UNUserNotificationCenter : NSObject
@property (weak) id<UNUserNotificationCenterDelegate> delegate;
+ (UNUserNotificationCenter*)currentNotificationCenter;
- (void)requestAuthorizationWithOptions:(UNAuthorizationOptions)options
                      completionHandler:(void (^)(BOOL granted, NSError* error))completionHandler;
- (void)getNotificationSettingsWithCompletionHandler:(void (^)(UNNotificationSettings* settings))completionHandler;
- (void)addNotificationRequest:(UNNotificationRequest*)request
         withCompletionHandler:(void (^)(NSError* error))completionHandler;
@end
