// Runs the macOS code against GNUstep: MacClipboard, unchanged, against GNUstep's pasteboard server
// (gpbs), with the dispatch stand-in as its queue and a Qt event loop as the GUI thread; and
// MacLoginItem and the notification presenter against stand-ins of the services they call.
// run-mac-driver.sh starts the server.
//
//   mac-driver                  runs every case, prints one line each, exits 1 on a failure
//   mac-driver owner KIND       another program: `text` copies its standard input, `image` copies
//                               an image only, `promise` promises text and never delivers it
//
// The driver counts the pasteboard calls and the threads they come from by replacing a few of
// NSPasteboard's methods with counting ones. The access behaviour of macOS 15.4 and later, which
// GNUstep lacks, is a value the cases set. The login-item service is a class of the driver's own
// that keeps the documented states and refuses to unregister what it does not have.

#include "shell/platform/MacLoginItem.h"
#include "shell/platform/clipboard/mac/MacClipboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#import <AppKit/AppKit.h>
#import <ServiceManagement/ServiceManagement.h>
#import <UserNotifications/UserNotifications.h>
#include <objc/runtime.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sys/prctl.h>
#include <unistd.h>

using corvane::core::Failure;
using corvane::core::Outcome;
using corvane::shell::ClipboardText;
using corvane::shell::MacClipboard;

// Qt declares these on Apple systems only (see ../QStringNSString.h).
QString QString::fromNSString(const NSString* string)
{
    if (!string)
        return {};
    const NSUInteger length = [string length];
    QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
    [string getCharacters:reinterpret_cast<unichar*>(text.data()) range:NSMakeRange(0, length)];
    return text;
}

NSString* QString::toNSString() const
{
    return [NSString stringWithCharacters:reinterpret_cast<const unichar*>(utf16())
                                   length:static_cast<NSUInteger>(size())];
}

namespace {

std::atomic<NSInteger> g_accessBehavior { NSPasteboardAccessBehaviorAlwaysAllow };
std::atomic<int> g_stringReads { 0 };
std::mutex g_threadsMutex;
std::set<Qt::HANDLE> g_pasteboardThreads;

void notePasteboardThread()
{
    const std::lock_guard lock(g_threadsMutex);
    g_pasteboardThreads.insert(QThread::currentThreadId());
}

IMP g_stringForType = nullptr;
IMP g_changeCount = nullptr;
IMP g_setString = nullptr;

id countedStringForType(id self, SEL selector, NSString* type)
{
    notePasteboardThread();
    ++g_stringReads;
    return reinterpret_cast<id (*)(id, SEL, NSString*)>(g_stringForType)(self, selector, type);
}

int countedChangeCount(id self, SEL selector)
{
    notePasteboardThread();
    return reinterpret_cast<int (*)(id, SEL)>(g_changeCount)(self, selector);
}

BOOL countedSetString(id self, SEL selector, NSString* string, NSString* type)
{
    notePasteboardThread();
    return reinterpret_cast<BOOL (*)(id, SEL, NSString*, NSString*)>(g_setString)(self, selector, string, type);
}

void countPasteboardCalls()
{
    Class pasteboard = [NSPasteboard class];
    g_stringForType = method_setImplementation(class_getInstanceMethod(pasteboard, @selector(stringForType:)),
                                               reinterpret_cast<IMP>(countedStringForType));
    g_changeCount = method_setImplementation(class_getInstanceMethod(pasteboard, @selector(changeCount)),
                                             reinterpret_cast<IMP>(countedChangeCount));
    g_setString = method_setImplementation(class_getInstanceMethod(pasteboard, @selector(setString:forType:)),
                                           reinterpret_cast<IMP>(countedSetString));
}

} // namespace

// What current macOS has and GNUstep 0.29 lacks, as far as the program uses it.
@implementation NSPasteboard (CorvaneCurrentMacOS)
- (NSInteger)clearContents
{
    // The program writes one string after clearing; GNUstep needs the type declared to take it.
    return [self declareTypes:[NSArray arrayWithObject:NSPasteboardTypeString] owner:nil];
}
- (NSPasteboardAccessBehavior)accessBehavior
{
    return static_cast<NSPasteboardAccessBehavior>(g_accessBehavior.load());
}
@end

// An owner that promises text and never delivers it: it never runs its run loop.
@interface CorvaneSilentOwner : NSObject
@end
@implementation CorvaneSilentOwner
- (void)pasteboard:(NSPasteboard*)sender provideDataForType:(NSString*)type
{
    (void)sender;
    (void)type;
}
@end

// The notification classes MacNotifications.mm names, for the link; the cases call none of them.
@implementation UNNotificationSettings
@dynamic authorizationStatus;
@end
@implementation UNNotificationSound
+ (UNNotificationSound*)defaultSound
{
    return nil;
}
@end
@implementation UNNotificationContent
@dynamic title, body, sound;
- (id)copyWithZone:(NSZone*)zone
{
    (void)zone;
    return [self retain];
}
- (id)mutableCopyWithZone:(NSZone*)zone
{
    (void)zone;
    return [self retain];
}
@end
@implementation UNMutableNotificationContent
@dynamic title, body, sound;
@end
@implementation UNNotificationTrigger
@end
@implementation UNNotificationRequest
+ (instancetype)requestWithIdentifier:(NSString*)identifier
                              content:(UNNotificationContent*)content
                              trigger:(UNNotificationTrigger*)trigger
{
    (void)identifier;
    (void)content;
    (void)trigger;
    return nil;
}
@end
@implementation UNNotification
@dynamic request;
@end
@implementation UNUserNotificationCenter
@dynamic delegate;
+ (UNUserNotificationCenter*)currentNotificationCenter
{
    return nil;
}
- (void)requestAuthorizationWithOptions:(UNAuthorizationOptions)options
                      completionHandler:(void (^)(BOOL granted, NSError* error))completionHandler
{
    (void)options;
    (void)completionHandler;
}
- (void)getNotificationSettingsWithCompletionHandler:(void (^)(UNNotificationSettings* settings))completionHandler
{
    (void)completionHandler;
}
- (void)addNotificationRequest:(UNNotificationRequest*)request
         withCompletionHandler:(void (^)(NSError* error))completionHandler
{
    (void)request;
    (void)completionHandler;
}
@end

namespace {

// The login-item service: the state the case sets, the calls it counts.
struct LoginItemService
{
    SMAppServiceStatus status = SMAppServiceStatusNotRegistered;
    SMAppServiceStatus afterRegister = SMAppServiceStatusEnabled;
    int registrations = 0;
    int unregistrations = 0;
    int settingsOpened = 0;
};
LoginItemService g_loginItems;

} // namespace

@implementation SMAppService
+ (SMAppService*)mainAppService
{
    static SMAppService* service = [[SMAppService alloc] init];
    return service;
}
- (SMAppServiceStatus)status
{
    return g_loginItems.status;
}
- (BOOL)registerAndReturnError:(NSError**)error
{
    (void)error;
    ++g_loginItems.registrations;
    g_loginItems.status = g_loginItems.afterRegister;
    return YES;
}
- (BOOL)unregisterAndReturnError:(NSError**)error
{
    ++g_loginItems.unregistrations;
    if (g_loginItems.status == SMAppServiceStatusNotRegistered || g_loginItems.status == SMAppServiceStatusNotFound) {
        if (error)
            *error = [NSError errorWithDomain:@"SMAppServiceErrorDomain"
                                         code:1
                                     userInfo:[NSDictionary dictionaryWithObject:@"Operation not permitted"
                                                                          forKey:NSLocalizedDescriptionKey]];
        return NO;
    }
    g_loginItems.status = SMAppServiceStatusNotRegistered;
    return YES;
}
+ (void)openSystemSettingsLoginItems
{
    ++g_loginItems.settingsOpened;
}
@end

namespace {

int runOwner(const QStringList& arguments)
{
    @autoreleasepool {
        NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
        const QString kind = arguments.value(2);
        if (kind == QStringLiteral("text")) {
            QFile input;
            if (!input.open(stdin, QIODevice::ReadOnly))
                return 1;
            const QString text = QString::fromUtf8(input.readAll());
            [pasteboard declareTypes:[NSArray arrayWithObject:NSPasteboardTypeString] owner:nil];
            return [pasteboard setString:text.toNSString() forType:NSPasteboardTypeString] ? 0 : 1;
        }
        if (kind == QStringLiteral("image")) {
            [pasteboard declareTypes:[NSArray arrayWithObject:NSPasteboardTypeTIFF] owner:nil];
            const char bytes[] = "II*\0";
            return [pasteboard setData:[NSData dataWithBytes:bytes length:4] forType:NSPasteboardTypeTIFF] ? 0 : 1;
        }
        if (kind == QStringLiteral("promise")) {
            prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives a driver that failed to end it
            CorvaneSilentOwner* owner = [[CorvaneSilentOwner alloc] init];
            [pasteboard declareTypes:[NSArray arrayWithObject:NSPasteboardTypeString] owner:owner];
            std::puts("promised");
            std::fflush(stdout);
            for (;;)
                pause(); // ended by the driver
        }
        return 2;
    }
}

// The cases.

int g_failures = 0;

void check(bool condition, const char* what, int line)
{
    if (!condition) {
        std::printf("    FAILED (line %d): %s\n", line, what);
        ++g_failures;
    }
}
#define CHECK(condition) check((condition), #condition, __LINE__)

bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Lets the queue settle: a read of the change count after a refresh the queue has served.
void settle(MacClipboard& pasteboard)
{
    pasteboard.changeCount();
    QThread::msleep(50);
    pasteboard.changeCount();
    QThread::msleep(50);
}

struct Completions
{
    int count = 0;
    bool offGuiThread = false;
};

Outcome<ClipboardText> read(MacClipboard& pasteboard, qsizetype limit, Completions* completions = nullptr)
{
    std::shared_ptr<std::optional<Outcome<ClipboardText>>> result
        = std::make_shared<std::optional<Outcome<ClipboardText>>>();
    pasteboard.readClipboardText(limit, [result, completions](Outcome<ClipboardText> outcome) {
        if (completions) {
            ++completions->count;
            completions->offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        }
        *result = std::move(outcome);
    });
    if (!waitFor([&] { return result->has_value(); }))
        return Failure::error(QStringLiteral("(the driver waited in vain)"));
    return **result;
}

Outcome<void> write(MacClipboard& pasteboard, const QString& text)
{
    std::shared_ptr<std::optional<Outcome<void>>> result = std::make_shared<std::optional<Outcome<void>>>();
    pasteboard.writeClipboardText(text, [result](Outcome<void> outcome) { *result = std::move(outcome); });
    if (!waitFor([&] { return result->has_value(); }))
        return Failure::error(QStringLiteral("(the driver waited in vain)"));
    return **result;
}

// A write that succeeds within a few attempts, while the server recovers from a stuck owner.
bool writeSoon(MacClipboard& pasteboard, const QString& text)
{
    for (int attempt = 1; attempt <= 30; ++attempt) {
        if (write(pasteboard, text).ok()) {
            std::printf("    written at attempt %d\n", attempt);
            return true;
        }
    }
    return false;
}

QString messageOf(const Outcome<ClipboardText>& outcome)
{
    return outcome.ok() ? QString() : outcome.failure().message;
}

bool copyFromAnotherProgram(const QString& kind, const QString& text = {})
{
    QProcess owner;
    owner.start(QCoreApplication::applicationFilePath(), { QStringLiteral("owner"), kind });
    owner.write(text.toUtf8());
    owner.closeWriteChannel();
    return owner.waitForFinished(30000) && owner.exitStatus() == QProcess::NormalExit && owner.exitCode() == 0;
}

// A running owner that promised text; ended by the destructor.
struct SilentOwner
{
    QProcess process;
    SilentOwner()
    {
        process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("owner"), QStringLiteral("promise") });
        process.waitForReadyRead(10000);
    }
    ~SilentOwner()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

void changeCounts()
{
    MacClipboard pasteboard;
    settle(pasteboard);
    const std::optional<quint64> before = pasteboard.changeCount();
    CHECK(write(pasteboard, QStringLiteral("ours")).ok());
    const std::optional<quint64> afterOurs = pasteboard.changeCount(); // the write refreshed the count
    CHECK(afterOurs > before);
    CHECK(copyFromAnotherProgram(QStringLiteral("text"), QStringLiteral("theirs")));
    settle(pasteboard);
    CHECK(pasteboard.changeCount() > afterOurs);
    const Outcome<ClipboardText> theirs = read(pasteboard, 100);
    CHECK(theirs.ok() && theirs.value().text == QStringLiteral("theirs"));
    CHECK(theirs.ok() && theirs.value().changeCount == pasteboard.changeCount());
}

void sizeLimitInUtf16Units()
{
    MacClipboard pasteboard;
    const qsizetype limit = 1000;
    const QString pair = QStringLiteral("\U0001F511"); // two code units
    struct Case
    {
        const char* name;
        QString text;
        bool tooLarge;
        qsizetype length;
    };
    const QString pairAtLimit = QString(limit - 1, QLatin1Char('a')) + pair; // ends at limit + 1 units
    const Case cases[] = {
        { "limit", QString(limit, QLatin1Char('a')), false, limit },
        { "limit + 1", QString(limit + 1, QLatin1Char('a')), true, limit + 1 },
        { "a pair across the limit", pairAtLimit + QStringLiteral("b"), true, limit + 1 },
        { "a pair cut by the limit", QString(limit, QLatin1Char('a')) + pair, true, limit + 1 },
        { "2 MiB", QString(1024 * 1024, QLatin1Char('z')), true, limit + 1 },
    };
    for (const Case& each : cases) {
        std::printf("    %s\n", each.name);
        CHECK(copyFromAnotherProgram(QStringLiteral("text"), each.text));
        settle(pasteboard);
        const Outcome<ClipboardText> outcome = read(pasteboard, limit);
        CHECK(outcome.ok());
        if (!outcome.ok())
            continue;
        CHECK(outcome.value().tooLarge == each.tooLarge);
        CHECK(outcome.value().text.size() == each.length);
        CHECK(outcome.value().text == each.text.left(each.length));
    }
}

void imageOnly()
{
    MacClipboard pasteboard;
    CHECK(copyFromAnotherProgram(QStringLiteral("image")));
    settle(pasteboard);
    CHECK(messageOf(read(pasteboard, 100)) == corvane::shell::noTextMessage());
}

void interleavedOperations()
{
    MacClipboard pasteboard;
    std::vector<int> order;
    bool offGuiThread = false;
    bool wrongText = false;
    for (int i = 0; i < 300; ++i) {
        if (i % 2 == 0) {
            pasteboard.writeClipboardText(QString::number(i), [&, i](Outcome<void> outcome) {
                order.push_back(i);
                offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
                wrongText |= !outcome.ok();
            });
        } else {
            pasteboard.readClipboardText(100, [&, i](Outcome<ClipboardText> outcome) {
                order.push_back(i);
                offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
                wrongText |= !outcome.ok() || outcome.value().text != QString::number(i - 1);
            });
        }
    }
    CHECK(order.empty()); // never before the call returned
    CHECK(waitFor([&] { return order.size() >= 300; }, 60000));
    QThread::msleep(100);
    QCoreApplication::processEvents();
    CHECK(order.size() == 300);
    bool inOrder = true;
    for (size_t i = 0; i < order.size(); ++i)
        inOrder &= order[i] == static_cast<int>(i);
    CHECK(inOrder);
    CHECK(!offGuiThread);
    CHECK(!wrongText);
}

void deletionWithOperationsPending()
{
    int completions = 0;
    {
        MacClipboard pasteboard;
        for (int i = 0; i < 20; ++i) {
            pasteboard.writeClipboardText(QStringLiteral("pending"), [&](Outcome<void>) { ++completions; });
            pasteboard.readClipboardText(100, [&](Outcome<ClipboardText>) { ++completions; });
        }
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    CHECK(completions == 0);
}

// An owner that never delivers: the read fails with the timeout, the answer that comes later is
// dropped, a read queued behind it never touches the pasteboard, and the GUI thread never waits.
void readTimeout()
{
    MacClipboard pasteboard;
    auto owner = std::make_unique<SilentOwner>();
    settle(pasteboard);
    const int readsBefore = g_stringReads;
    Completions stuck;
    Completions queued;
    std::optional<Outcome<ClipboardText>> second;
    QElapsedTimer timer;
    timer.start();
    pasteboard.readClipboardText(100, [&](Outcome<ClipboardText> outcome) {
        ++stuck.count;
        CHECK(messageOf(outcome) == corvane::shell::readTimedOutMessage());
    });
    pasteboard.readClipboardText(100, [&](Outcome<ClipboardText> outcome) {
        ++queued.count;
        second = std::move(outcome);
    });
    CHECK(waitFor([&] { return stuck.count == 1 && queued.count == 1; }));
    std::printf("    both reads failed after %lld ms\n", static_cast<long long>(timer.elapsed()));
    CHECK(second && messageOf(*second) == corvane::shell::readTimedOutMessage());
    pasteboard.changeCount(); // with the queue stuck: an atomic load
    // The stuck read ends (GNUstep gives up after about 2 s); nothing completes a second time, and
    // the queued read never ran.
    waitFor([] { return false; }, 2500);
    CHECK(stuck.count == 1);
    CHECK(queued.count == 1);
    CHECK(g_stringReads == readsBefore + 1);
    // The server itself still waits for the owner: a write fails with its own timeout.
    const Outcome<void> blocked = write(pasteboard, QStringLiteral("blocked"));
    std::printf("    a write meanwhile: %s\n", blocked.ok() ? "written" : qPrintable(blocked.failure().message));
    // Once the owner has gone, the pasteboard works again.
    owner.reset();
    CHECK(writeSoon(pasteboard, QStringLiteral("after")));
    const Outcome<ClipboardText> after = read(pasteboard, 100);
    CHECK(after.ok() && after.value().text == QStringLiteral("after"));
}

// The same owner with a longer timeout: the pasteboard's exception fails the read, and the process
// goes on.
void exceptionFailsTheRead()
{
    MacClipboard pasteboard(10000);
    auto owner = std::make_unique<SilentOwner>();
    settle(pasteboard);
    const Outcome<ClipboardText> outcome = read(pasteboard, 100);
    std::printf("    failure: %s\n", qPrintable(messageOf(outcome)));
    CHECK(!outcome.ok());
    CHECK(messageOf(outcome).startsWith(QStringLiteral("Cannot read the pasteboard: ")));
    owner.reset();
    CHECK(writeSoon(pasteboard, QStringLiteral("after")));
}

// The access behaviour of macOS 15.4 and later.
void accessRefused()
{
    g_accessBehavior = NSPasteboardAccessBehaviorAlwaysDeny;
    MacClipboard pasteboard;
    CHECK(copyFromAnotherProgram(QStringLiteral("text"), QStringLiteral("secret")));
    settle(pasteboard);
    CHECK(pasteboard.access().deniedReason == corvane::shell::pasteboardDeniedMessage());
    CHECK(pasteboard.access().askNotice.isEmpty());
    const int readsBefore = g_stringReads;
    CHECK(messageOf(read(pasteboard, 100)) == corvane::shell::pasteboardDeniedMessage());
    CHECK(g_stringReads == readsBefore); // the content is not touched

    g_accessBehavior = NSPasteboardAccessBehaviorAlwaysAllow; // allowed in the system's settings
    settle(pasteboard);
    CHECK(pasteboard.access() == corvane::core::ClipboardAccess {});
    const Outcome<ClipboardText> allowed = read(pasteboard, 100);
    CHECK(allowed.ok() && allowed.value().text == QStringLiteral("secret"));
}

void accessAsks()
{
    for (const NSInteger behavior : { NSPasteboardAccessBehaviorAsk, NSPasteboardAccessBehaviorDefault }) {
        std::printf("    behaviour %ld\n", static_cast<long>(behavior));
        g_accessBehavior = behavior;
        CHECK(copyFromAnotherProgram(QStringLiteral("text"), QStringLiteral("from before the start")));
        MacClipboard pasteboard;
        settle(pasteboard);
        CHECK(pasteboard.access().deniedReason.isEmpty());
        CHECK(pasteboard.access().askNotice == corvane::shell::pasteboardAsksNotice());
        const int readsAtStart = g_stringReads;
        // What was there at the start is not read: no question before the user copies.
        CHECK(messageOf(read(pasteboard, 100)) == corvane::shell::notReadAgainMessage());
        CHECK(g_stringReads == readsAtStart);
        // A copy is read once; reading it again would ask again, so it is not.
        CHECK(copyFromAnotherProgram(QStringLiteral("text"), QStringLiteral("a copy")));
        settle(pasteboard);
        const Outcome<ClipboardText> copy = read(pasteboard, 100);
        CHECK(copy.ok() && copy.value().text == QStringLiteral("a copy"));
        CHECK(messageOf(read(pasteboard, 100)) == corvane::shell::notReadAgainMessage());
        CHECK(g_stringReads == readsAtStart + 1);
        // Our own write is not read back.
        CHECK(write(pasteboard, QStringLiteral("redacted")).ok());
        CHECK(messageOf(read(pasteboard, 100)) == corvane::shell::notReadAgainMessage());
        CHECK(g_stringReads == readsAtStart + 1);
    }
    g_accessBehavior = NSPasteboardAccessBehaviorAlwaysAllow;
}

// The login item's states: awaiting approval is on, with where to approve it, and turning it on
// again opens that place; turning off what the service does not have is no error.
void loginItemStates()
{
    struct Case
    {
        const char* name;
        SMAppServiceStatus status;
        SMAppServiceStatus afterRegister;
        int action; // -1 read, 0 turn off, 1 turn on
        bool on;    // what a reading then shows
        bool noted; // the approval note
        int registrations;
        int unregistrations;
        int settingsOpened;
    };
    const SMAppServiceStatus notRegistered = SMAppServiceStatusNotRegistered;
    const SMAppServiceStatus enabled = SMAppServiceStatusEnabled;
    const SMAppServiceStatus approval = SMAppServiceStatusRequiresApproval;
    const SMAppServiceStatus notFound = SMAppServiceStatusNotFound;
    // clang-format off
    const Case cases[] = {
        { "read: enabled",                     enabled,       enabled,  -1, true,  false, 0, 0, 0 },
        { "read: awaiting approval",           approval,      enabled,  -1, true,  true,  0, 0, 0 },
        { "read: not registered",              notRegistered, enabled,  -1, false, false, 0, 0, 0 },
        { "read: not found",                   notFound,      enabled,  -1, false, false, 0, 0, 0 },
        { "on: registers",                     notRegistered, enabled,   1, true,  false, 1, 0, 0 },
        { "on: registered, held for approval", notRegistered, approval,  1, true,  true,  1, 0, 1 },
        { "on again while awaiting approval",  approval,      approval,  1, true,  true,  0, 0, 1 },
        { "on while on",                       enabled,       enabled,   1, true,  false, 0, 0, 0 },
        { "off: unregisters",                  enabled,       enabled,   0, false, false, 0, 1, 0 },
        { "off while awaiting approval",       approval,      enabled,   0, false, false, 0, 1, 0 },
        { "off while not registered",          notRegistered, enabled,   0, false, false, 0, 0, 0 },
        { "off while not found",               notFound,      enabled,   0, false, false, 0, 0, 0 },
    };
    // clang-format on
    for (const Case& each : cases) {
        std::printf("    %s\n", each.name);
        g_loginItems = { each.status, each.afterRegister, 0, 0, 0 };
        corvane::shell::MacLoginItem item;
        if (each.action >= 0) {
            std::optional<Outcome<void>> changed;
            item.setEnabled(each.action == 1, [&](Outcome<void> outcome) { changed = std::move(outcome); });
            CHECK(changed == std::nullopt); // never before the call returned
            CHECK(waitFor([&] { return changed.has_value(); }));
            CHECK(changed && changed->ok());
            CHECK(!item.stateNote().isEmpty() == each.noted);
        }
        std::optional<Outcome<bool>> read;
        item.isEnabled([&](Outcome<bool> outcome) { read = std::move(outcome); });
        CHECK(waitFor([&] { return read.has_value(); }));
        CHECK(read && read->ok() && read->value() == each.on);
        CHECK(!item.stateNote().isEmpty() == each.noted);
        CHECK(!each.noted || item.stateNote().contains(QStringLiteral("System Settings > General > Login Items")));
        CHECK(g_loginItems.registrations == each.registrations);
        CHECK(g_loginItems.unregistrations == each.unregistrations);
        CHECK(g_loginItems.settingsOpened == each.settingsOpened);
    }
}

// A notification that arrives while the program is in front: shown, and kept in Notification Center.
void notificationsInFront()
{
    Class presenterClass = NSClassFromString(@"CorvaneNotificationPresenter");
    CHECK(presenterClass != Nil);
    if (!presenterClass)
        return;
    id<UNUserNotificationCenterDelegate> presenter = [[presenterClass alloc] init];
    __block UNNotificationPresentationOptions options = 0;
    [presenter userNotificationCenter:nil
              willPresentNotification:nil
                withCompletionHandler:^(UNNotificationPresentationOptions chosen) { options = chosen; }];
    CHECK((options & UNNotificationPresentationOptionBanner) != 0);
    CHECK((options & UNNotificationPresentationOptionList) != 0);
    CHECK((options & UNNotificationPresentationOptionSound) != 0);
    [presenter release];
}

void oneThreadTouchesThePasteboard()
{
    const std::lock_guard lock(g_threadsMutex);
    // Each backend above had its own queue; none of them is the GUI thread.
    CHECK(!g_pasteboardThreads.empty());
    CHECK(g_pasteboardThreads.count(QThread::currentThreadId()) == 0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QStringLiteral("owner"))
        return runOwner(app.arguments());
    // The objects the GUI thread makes (the text of a write) are released at the end; on macOS the
    // event loop's pool does this.
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];

    countPasteboardCalls();
    const std::pair<const char*, void (*)()> cases[] = {
        { "change counts of our writes and another program's", changeCounts },
        { "size limit in UTF-16 code units", sizeLimitInUtf16Units },
        { "an image only is no text", imageOnly },
        { "300 interleaved operations complete once, in order, on the GUI thread", interleavedOperations },
        { "deletion with operations pending drops their completions", deletionWithOperationsPending },
        { "a read the owner never answers times out, its late answer dropped", readTimeout },
        { "an exception of the pasteboard fails the read", exceptionFailsTheRead },
        { "access refused, then allowed", accessRefused },
        { "a system that asks: each copy read once", accessAsks },
        { "only the queues touch the pasteboard", oneThreadTouchesThePasteboard },
        { "login item states", loginItemStates },
        { "notifications in front are kept in Notification Center", notificationsInFront },
    };
    for (const auto& [name, run] : cases) {
        const int before = g_failures;
        QElapsedTimer timer;
        timer.start();
        run();
        std::printf("%s: %s (%lld ms)\n", g_failures == before ? "PASS" : "FAIL", name,
                    static_cast<long long>(timer.elapsed()));
        std::fflush(stdout);
    }
    std::printf("%d failure(s)\n", g_failures);
    [pool release];
    return g_failures == 0 ? 0 : 1;
}
