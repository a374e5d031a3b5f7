#include "shell/platform/notifications/linux/DBusNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace corvane::shell {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString OBJECT_PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString DESKTOP_ENTRY = QStringLiteral("corvane");
constexpr uchar URGENCY_NORMAL = 1;
constexpr int SERVER_DEFAULT_TIMEOUT = -1;

// Runs `then` once the call has finished, on a later turn of the event loop, so never before the
// caller has returned.
void whenFinished(const QDBusPendingCall& call, std::function<void(const QDBusPendingCall&)> then)
{
    if (call.isFinished()) {
        // WORKAROUND: a call that failed at once (the connection is down) never makes a watcher
        // emit finished() in Qt 6.4, so deliver that answer ourselves.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [call, then = std::move(then)] { then(call); }, Qt::QueuedConnection);
        return;
    }
    // The watcher has no parent, so the deleteLater in its handler is what frees it. The deletion
    // waits for the event loop, which keeps the reply valid while `then` reads it.
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [then = std::move(then)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         then(*finished);
                     });
}

// Whether a server owns the notification name. A failed query (no bus at all) means no server.
void askForOwner(const QDBusConnection& bus, std::function<void(bool)> then)
{
    // NameHasOwner only looks and starts nothing, so a server that is installed but not running
    // counts as absent.
    QDBusMessage query = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    query << SERVICE;
    whenFinished(QDBusConnection(bus).asyncCall(query), [then = std::move(then)](const QDBusPendingCall& call) {
        const QDBusPendingReply<bool> reply = call;
        then(!reply.isError() && reply.value());
    });
}

// The server's capabilities; none when it does not answer.
void askForCapabilities(const QDBusConnection& bus, std::function<void(const QStringList&)> then)
{
    const QDBusMessage query
        = QDBusMessage::createMethodCall(SERVICE, OBJECT_PATH, SERVICE, QStringLiteral("GetCapabilities"));
    whenFinished(QDBusConnection(bus).asyncCall(query), [then = std::move(then)](const QDBusPendingCall& call) {
        const QDBusPendingReply<QStringList> reply = call;
        then(reply.isError() ? QStringList() : reply.value());
    });
}

// `replacesId` 0 replaces nothing; `actions` are key and label pairs. `posted` gets the server's id.
void notify(QDBusConnection bus, const QString& appName, uint replacesId, const QString& title, const QString& body,
            const QStringList& actions, std::function<void(uint)> posted, core::Completion<void> done)
{
    QDBusMessage message = QDBusMessage::createMethodCall(SERVICE, OBJECT_PATH, SERVICE, QStringLiteral("Notify"));
    const QVariantMap hints {
        { QStringLiteral("urgency"), QVariant::fromValue(URGENCY_NORMAL) },
        { QStringLiteral("desktop-entry"), DESKTOP_ENTRY },
    };
    message << appName << replacesId << DBusNotifications::APP_ICON << title << body << actions << hints
            << SERVER_DEFAULT_TIMEOUT;
    whenFinished(
        bus.asyncCall(message), [posted = std::move(posted), done = std::move(done)](const QDBusPendingCall& call) {
            const QDBusPendingReply<uint> reply = call;
            if (reply.isError()) {
                done(core::Failure::error(QStringLiteral("The notification server did not take the notification: ")
                                          + reply.error().message()));
                return;
            }
            if (posted)
                posted(reply.value());
            done({});
        });
}

} // namespace

void NotificationSignals::activationToken(uint id, const QString& token)
{
    m_shared->tokenFor = id;
    m_shared->activationToken = token;
}

void NotificationSignals::actionInvoked(uint id, const QString& actionKey)
{
    Shared& shared = *m_shared;
    // Only the latest detection's notification carries actions that still mean something.
    if (id == 0 || id != shared.lastDetectionId)
        return;
    if (shared.tokenFor == id && !shared.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", shared.activationToken.toUtf8());
    shared.tokenFor = 0;
    shared.activationToken.clear();
    if (!shared.handler)
        return;
    if (actionKey == DBusNotifications::REVIEW_ACTION)
        shared.handler(core::NotificationAction::Review);
    else if (actionKey == DBusNotifications::COPY_SAFE_ACTION)
        shared.handler(core::NotificationAction::CopySafe);
}

DBusNotifications::DBusNotifications(const QString& appName, core::NotificationFacility* fallback,
                                     const QDBusConnection& bus)
    : m_appName(appName)
    , m_fallback(fallback)
    , m_bus(bus)
{
    m_bus.connect(SERVICE, OBJECT_PATH, SERVICE, QStringLiteral("ActionInvoked"), &m_signals,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(SERVICE, OBJECT_PATH, SERVICE, QStringLiteral("ActivationToken"), &m_signals,
                  SLOT(activationToken(uint, QString)));
}

DBusNotifications::~DBusNotifications()
{
    m_bus.disconnect(SERVICE, OBJECT_PATH, SERVICE, QStringLiteral("ActionInvoked"), &m_signals,
                     SLOT(actionInvoked(uint, QString)));
    m_bus.disconnect(SERVICE, OBJECT_PATH, SERVICE, QStringLiteral("ActivationToken"), &m_signals,
                     SLOT(activationToken(uint, QString)));
}

void DBusNotifications::setActionHandler(std::function<void(core::NotificationAction)> handler)
{
    m_shared->handler = std::move(handler);
}

void DBusNotifications::permissionState(core::Completion<QString> done)
{
    askForOwner(m_bus, [done = std::move(done)](bool owned) {
        done(owned ? QStringLiteral("granted") : QStringLiteral("unavailable"));
    });
}

void DBusNotifications::isPermissionGranted(core::Completion<bool> done)
{
    askForOwner(m_bus, [done = std::move(done)](bool owned) { done(owned); });
}

void DBusNotifications::requestPermission(core::Completion<QString> done)
{
    // There is nobody to ask: the answer is whether a server is there to show notifications.
    askForOwner(m_bus, [done = std::move(done)](bool owned) {
        done(owned ? QStringLiteral("granted") : QStringLiteral("unavailable"));
    });
}

void DBusNotifications::sendNotification(const QString& title, const QString& body, core::Completion<void> done)
{
    post(title, body, false, false, std::move(done));
}

void DBusNotifications::sendDetectionNotification(const QString& title, const QString& body, bool offerCopySafe,
                                                  core::Completion<void> done)
{
    post(title, body, true, offerCopySafe, std::move(done));
}

void DBusNotifications::post(const QString& title, const QString& body, bool detection, bool offerCopySafe,
                             core::Completion<void> done)
{
    askForOwner(
        m_bus,
        [bus = m_bus, appName = m_appName, fallback = m_fallback, shared = m_shared, title, body, detection,
         offerCopySafe, done = std::move(done)](bool owned) mutable {
            if (owned && !detection) {
                notify(bus, appName, 0, title, body, {}, {}, std::move(done));
            } else if (owned) {
                askForCapabilities(bus,
                                   [bus, appName, shared, title, body, offerCopySafe,
                                    done = std::move(done)](const QStringList& capabilities) mutable {
                                       QStringList actions;
                                       if (capabilities.contains(QStringLiteral("actions"))) {
                                           actions << REVIEW_ACTION << QStringLiteral("Review");
                                           if (offerCopySafe)
                                               actions << COPY_SAFE_ACTION << QStringLiteral("Copy Safe");
                                       }
                                       notify(
                                           bus, appName, shared->lastDetectionId, title, body, actions,
                                           [shared](uint id) { shared->lastDetectionId = id; }, std::move(done));
                                   });
            } else if (fallback) {
                fallback->sendNotification(title, body, std::move(done));
            } else {
                done(core::Failure::error(QStringLiteral("No notification server is running on the session bus")));
            }
        });
}

} // namespace corvane::shell
