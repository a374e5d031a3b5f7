#include "shell/platform/notifications/mac/MacNotifications.h"

#include <QCoreApplication>
#include <QString>

#import <Foundation/Foundation.h>
#import <UserNotifications/UserNotifications.h>

#include <utility>

// The file builds with or without automatic reference counting.
#if __has_feature(objc_arc)
#define CORVANE_AUTORELEASE(object) (object)
#else
#define CORVANE_AUTORELEASE(object) [(object) autorelease]
#endif

// Shows our notifications also while the program is the active application; without a delegate the
// centre silently drops them then, which is exactly when a copy has just happened. They are kept in
// Notification Center too (the list), as those that arrive while another program is in front.
@interface CorvaneNotificationPresenter : NSObject <UNUserNotificationCenterDelegate>
@end

@implementation CorvaneNotificationPresenter
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions options))completionHandler
{
    (void)center;
    (void)notification;
    if (@available(macOS 11.0, *)) {
        completionHandler(UNNotificationPresentationOptionBanner | UNNotificationPresentationOptionList
                          | UNNotificationPresentationOptionSound);
    } else {
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
        // Before macOS 11 the alert option is the banner and the list in one.
        completionHandler(UNNotificationPresentationOptionAlert | UNNotificationPresentationOptionSound);
#pragma clang diagnostic pop
    }
}
@end

namespace corvane::shell {

namespace {

// The centre's handlers run on a queue of its own; core::completeLater brings each answer back to
// the GUI thread.

QString stateText(UNAuthorizationStatus status)
{
    switch (status) {
    case UNAuthorizationStatusAuthorized:
    case UNAuthorizationStatusProvisional:
        return QStringLiteral("granted");
    case UNAuthorizationStatusDenied:
        return QStringLiteral("denied");
    case UNAuthorizationStatusNotDetermined:
        return QStringLiteral("default");
    default:
        // Kinds that only other systems have (ephemeral authorisation) allow posting.
        return QStringLiteral("granted");
    }
}

core::Failure failureOf(NSError* error, const QString& what)
{
    return core::Failure::error(what + QString::fromNSString(error.localizedDescription));
}

UNUserNotificationCenter* center()
{
    UNUserNotificationCenter* current = [UNUserNotificationCenter currentNotificationCenter];
    // The delegate property is weak: keep one presenter for the life of the process.
    static CorvaneNotificationPresenter* presenter = [[CorvaneNotificationPresenter alloc] init];
    if (current.delegate == nil)
        current.delegate = presenter;
    return current;
}

} // namespace

MacNotifications::MacNotifications(core::NotificationFacility* fallback)
    : m_fallback(fallback)
    , m_bundled([[NSBundle mainBundle] bundleIdentifier] != nil)
{
    // Install the presenter early, before the first notification can arrive.
    if (m_bundled)
        center();
}

void MacNotifications::permissionState(core::Completion<QString> done)
{
    if (!m_bundled) {
        if (m_fallback)
            m_fallback->permissionState(std::move(done));
        else
            core::completeLater<QString>(std::move(done), QStringLiteral("denied"));
        return;
    }
    core::Completion<QString> reply = std::move(done);
    [center() getNotificationSettingsWithCompletionHandler:^(UNNotificationSettings* settings) {
        core::completeLater<QString>(reply, stateText(settings.authorizationStatus));
    }];
}

void MacNotifications::isPermissionGranted(core::Completion<bool> done)
{
    if (!m_bundled) {
        if (m_fallback)
            m_fallback->isPermissionGranted(std::move(done));
        else
            core::completeLater<bool>(std::move(done), false);
        return;
    }
    core::Completion<bool> reply = std::move(done);
    [center() getNotificationSettingsWithCompletionHandler:^(UNNotificationSettings* settings) {
        core::completeLater<bool>(reply, stateText(settings.authorizationStatus) == QStringLiteral("granted"));
    }];
}

void MacNotifications::requestPermission(core::Completion<QString> done)
{
    if (!m_bundled) {
        if (m_fallback)
            m_fallback->requestPermission(std::move(done));
        else
            core::completeLater<QString>(std::move(done), QStringLiteral("denied"));
        return;
    }
    core::Completion<QString> reply = std::move(done);
    const UNAuthorizationOptions options = UNAuthorizationOptionAlert | UNAuthorizationOptionSound;
    [center() requestAuthorizationWithOptions:options
                            completionHandler:^(BOOL granted, NSError* error) {
                                if (error != nil && !granted) {
                                    core::completeLater<QString>(
                                        reply, failureOf(error, QStringLiteral("Notification permission failed: ")));
                                    return;
                                }
                                core::completeLater<QString>(
                                    reply, granted ? QStringLiteral("granted") : QStringLiteral("denied"));
                            }];
}

void MacNotifications::sendNotification(const QString& title, const QString& body, core::Completion<void> done)
{
    if (!m_bundled) {
        if (m_fallback)
            m_fallback->sendNotification(title, body, std::move(done));
        else
            core::completeLater<void>(
                std::move(done), core::Failure::error(QStringLiteral("Notifications need the application bundle")));
        return;
    }
    UNMutableNotificationContent* content = CORVANE_AUTORELEASE([[UNMutableNotificationContent alloc] init]);
    content.title = title.toNSString();
    content.body = body.toNSString();
    content.sound = [UNNotificationSound defaultSound];
    // A fresh identifier per notification: a repeated identifier would replace the earlier one.
    UNNotificationRequest* request = [UNNotificationRequest requestWithIdentifier:[[NSUUID UUID] UUIDString]
                                                                          content:content
                                                                          trigger:nil];
    core::Completion<void> reply = std::move(done);
    [center() addNotificationRequest:request
               withCompletionHandler:^(NSError* error) {
                   if (error != nil)
                       core::completeLater<void>(reply,
                                                 failureOf(error, QStringLiteral("The notification was not posted: ")));
                   else
                       core::completeLater<void>(reply, {});
               }];
}

} // namespace corvane::shell
