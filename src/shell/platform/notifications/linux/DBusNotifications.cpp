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
const QString APP_ICON = QStringLiteral("dialog-warning");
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
    QDBusMessage query = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    query << SERVICE;
    whenFinished(QDBusConnection(bus).asyncCall(query), [then = std::move(then)](const QDBusPendingCall& call) {
        const QDBusPendingReply<bool> reply = call;
        then(!reply.isError() && reply.value());
    });
}

void notify(QDBusConnection bus, const QString& appName, const QString& title, const QString& body,
            core::Completion<void> done)
{
    QDBusMessage message = QDBusMessage::createMethodCall(SERVICE, OBJECT_PATH, SERVICE, QStringLiteral("Notify"));
    const QVariantMap hints {
        { QStringLiteral("urgency"), QVariant::fromValue(URGENCY_NORMAL) },
        { QStringLiteral("desktop-entry"), DESKTOP_ENTRY },
    };
    message << appName << uint(0) << APP_ICON << title << body << QStringList() << hints << SERVER_DEFAULT_TIMEOUT;
    whenFinished(bus.asyncCall(message), [done = std::move(done)](const QDBusPendingCall& call) {
        const QDBusPendingReply<uint> reply = call;
        if (reply.isError()) {
            done(core::Failure::error(QStringLiteral("The notification server did not take the notification: ")
                                      + reply.error().message()));
            return;
        }
        done({});
    });
}

} // namespace

DBusNotifications::DBusNotifications(const QString& appName, core::NotificationFacility* fallback,
                                     const QDBusConnection& bus)
    : m_appName(appName)
    , m_fallback(fallback)
    , m_bus(bus)
{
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
    askForOwner(
        m_bus,
        [bus = m_bus, appName = m_appName, fallback = m_fallback, title, body,
         done = std::move(done)](bool owned) mutable {
            if (owned) {
                notify(bus, appName, title, body, std::move(done));
            } else if (fallback) {
                fallback->sendNotification(title, body, std::move(done));
            } else {
                done(core::Failure::error(QStringLiteral("No notification server is running on the session bus")));
            }
        });
}

} // namespace corvane::shell
