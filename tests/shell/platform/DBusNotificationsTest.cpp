// The D-Bus notification facility against a private session bus (a dbus-daemon started by the
// test) and a notification server object living in this process on a connection of its own.

#include "shell/platform/notifications/TrayNotifications.h"
#include "shell/platform/notifications/linux/DBusNotifications.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <functional>
#include <optional>

using namespace corvane;

namespace {

// Runs DBusNotifications over a real bus inside one process: the facility uses the client
// connection, while the fake server answers on a second one. Whether a server is present is
// decided by ownName, which claims or gives up the well-known name; the exported object itself
// stays registered. A post ends up in m_server.received or in RecordingFallback, and answerOf
// turns the asynchronous completion into a value that a case can check. initTestCase has to set up
// the daemon and both connections first, and init then brings the server back to a known state
// before each case and each table row.
const QString NOTIFICATIONS = QStringLiteral("org.freedesktop.Notifications");
// Expected back unchanged as the sender's name. The icon and the desktop entry use the lower-case
// form instead.
const QString APP_NAME = QStringLiteral("Corvane");

// The members stand in the order of Notify's parameters, and the brace initialisation there relies
// on it.
struct ReceivedNotification
{
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

} // namespace

// What a notification server shows of itself on the bus: enough of the interface for a client.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Its length also yields the next id, so clearing it in init makes the ids start at 101 again.
    QList<ReceivedNotification> received;
    // While set, Notify answers with a D-Bus error and records nothing.
    bool refuse = false;
    // "body" alone means a server without actions. Cases that want them add "actions" before they
    // post.
    QStringList capabilities { QStringLiteral("body") };

public slots:
    // The slot's name is the method's name on the bus, so the capital letter has to stay; the same
    // goes for the two slots below.
    QStringList GetCapabilities() { return capabilities; }

    // The parameter types make up the D-Bus signature of the method. Changing one, such as uint to
    // int, would mean that the client's call no longer finds it.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        if (refuse) {
            // The error reply takes the place of the normal one, so the 0 returned next is not
            // sent to the caller.
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("notifications are switched off"));
            return 0;
        }
        // Appended before the id is worked out: the first notification makes the size 1 and gets 1
        // + 100 = 101, the second gets 102.
        received.append({ appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout });
        // A replaced notification keeps its id, as servers do.
        return replacesId != 0 ? replacesId : uint(received.size()) + 100;
    }

    // Present so that the call gets a reply; what was received stays recorded.
    void CloseNotification(uint) { }
};

namespace {

// Stands in for the tray balloon where the test needs to see what was handed over.
class RecordingFallback final : public core::NotificationFacility
{
public:
    QStringList posted; // "title|body"
    // When set, a post is still recorded but completes with this failure.
    std::optional<core::Failure> failWith;

    void permissionState(core::Completion<QString> done) override
    {
        // Answered through the event loop and not directly, because a completion handed on by the
        // facility would otherwise run before the facility's method returned, and answerOf would
        // reject it.
        later([done] { done(QStringLiteral("granted")); });
    }
    void isPermissionGranted(core::Completion<bool> done) override
    {
        later([done] { done(true); });
    }
    void requestPermission(core::Completion<QString> done) override
    {
        later([done] { done(QStringLiteral("granted")); });
    }
    void sendNotification(const QString& title, const QString& body, core::Completion<void> done) override
    {
        // Recorded at once, while the answer follows later, so `posted` is complete by the time
        // the completion runs.
        posted.append(title + u'|' + body);
        // The failure is copied at the time of the post; a later change of failWith does not
        // affect an answer already under way.
        later([done, failure = failWith] { done(failure ? core::Outcome<void>(*failure) : core::Outcome<void>()); });
    }

private:
    static void later(std::function<void()> call)
    {
        // The application object is the context, so the call runs on its thread the next time
        // events are processed.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
    }
};

// Calls `start` with a completion and waits for it. Yields nothing when the completion ran before
// `start` returned, ran more than once, or never ran.
template <typename T> std::optional<core::Outcome<T>> answerOf(const std::function<void(core::Completion<T>)>& start)
{
    bool returned = false;
    bool early = false;
    int calls = 0;
    std::optional<core::Outcome<T>> outcome;
    start([&](core::Outcome<T> result) {
        // Once set it stays set, so a proper second call cannot hide a first one that came too
        // soon.
        early = early || !returned;
        ++calls;
        outcome = std::move(result);
    });
    returned = true;
    // Waiting runs the event loop, which both bus connections and the queued fallback answers
    // need. The limit is ten seconds.
    if (!QTest::qWaitFor([&] { return calls > 0; }, 10000))
        return std::nullopt;
    // One more round of events gives a second completion that is already queued the chance to run
    // and be counted.
    QCoreApplication::processEvents();
    if (early || calls != 1)
        return std::nullopt;
    return outcome;
}

} // namespace

class DBusNotificationsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // A skip in initTestCase skips the whole class. cleanupTestCase can still run then, with
        // both pointers null and the daemon not started.
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed: no private session bus for the notification tests");
        // Without forking, the daemon stays the direct child of m_daemon and can be ended through
        // it. The 1 is the file descriptor for the address, standard output, where readLine picks
        // it up.
        m_daemon.start(
            daemon, { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon did not start");
        // Waits for a full line, since the output may arrive in pieces and part of an address
        // would be useless.
        QVERIFY2(QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 10000), "dbus-daemon printed no address");
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());

        // Qt keeps connections by name. Two names give two separate connections with unique names
        // of their own, so calls between them travel over the daemon.
        m_client
            = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
        m_serverBus
            = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("server")));
        QVERIFY(m_client->isConnected());
        QVERIFY(m_serverBus->isConnected());
        // Exports the slots while the well-known name is still free. The server therefore counts
        // as absent until a case calls ownName(true).
        QVERIFY(m_serverBus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                            QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        // A bus connection closes once the last QDBusConnection referring to it is gone, so the
        // members are dropped before the names are disconnected. Resetting a null pointer does
        // nothing.
        m_client.reset();
        m_serverBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        // After a skip the daemon has not been started and there is nothing to end.
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    // Qt Test calls this before every test function and every row, so ownership or a refusal from
    // one row does not reach the next.
    void init()
    {
        m_server.received.clear();
        m_server.refuse = false;
        m_server.capabilities = { QStringLiteral("body") };
        ownName(false);
    }

    void notifyCarriesTheNotification_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("a detection") << QStringLiteral("Sensitive Data Detected")
                                     << QStringLiteral("Found 1 sensitive item(s) in clipboard");
        QTest::newRow("a text too large") << QStringLiteral("Clipboard Too Large")
                                          << QStringLiteral("Clipboard content exceeds 200KB limit, skipping scan");
        // Markup has to arrive as written: an escape added on the way would turn `&amp;` into
        // `&amp;amp;`.
        QTest::newRow("non-ASCII and markup characters arrive unchanged")
            << QStringLiteral("Gefunden: \u00e4\u00f6\u00fc \U0001F511")
            << QStringLiteral("a <b>&amp;</b>\nsecond line");
    }

    void notifyCarriesTheNotification()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        RecordingFallback fallback;
        // Built while the name has no owner. The server appears afterwards and still has to be
        // found.
        shell::DBusNotifications notifications(APP_NAME, &fallback, *m_client);
        ownName(true);

        const auto outcome = answerOf<void>(
            [&](core::Completion<void> done) { notifications.sendNotification(title, body, std::move(done)); });

        QVERIFY(outcome);
        QVERIFY(outcome->ok());
        QCOMPARE(m_server.received.size(), 1);
        const ReceivedNotification& got = m_server.received.first();
        QCOMPARE(got.appName, APP_NAME);
        // 0 asks for a new notification; any other value names the one to replace.
        QCOMPARE(got.replacesId, 0u);
        QCOMPARE(got.appIcon, QStringLiteral("corvane")); // the program's own icon, by its theme name
        QCOMPARE(got.summary, title);
        QCOMPARE(got.body, body);
        QVERIFY(got.actions.isEmpty());
        // -1 leaves the display time to the server.
        QCOMPARE(got.expireTimeout, -1);
        // The urgency must travel as a D-Bus byte: servers ignore it otherwise.
        const QVariant urgency = got.hints.value(QStringLiteral("urgency"));
        // An int holding 1 would pass the value check below, so the type is checked on its own.
        QCOMPARE(urgency.typeId(), QMetaType::UChar);
        QCOMPARE(urgency.value<uchar>(), uchar(1));
        QCOMPARE(got.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("corvane"));
        // With a server present the same notification must not be shown a second time through the
        // fallback.
        QVERIFY(fallback.posted.isEmpty());
    }

    void permissionFollowsTheOwnerOfTheName_data()
    {
        // The operation is a text so that all three questions fit one table; ask() turns it into
        // the call.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<QString>("expected");
        QTest::newRow("state with a server") << QStringLiteral("permissionState") << true << QStringLiteral("granted");
        QTest::newRow("state without a server")
            << QStringLiteral("permissionState") << false << QStringLiteral("unavailable");
        QTest::newRow("granted with a server")
            << QStringLiteral("isPermissionGranted") << true << QStringLiteral("true");
        // This question yields a boolean, which ask() passes on as the text "true" or "false".
        QTest::newRow("granted without a server")
            << QStringLiteral("isPermissionGranted") << false << QStringLiteral("false");
        QTest::newRow("request with a server")
            << QStringLiteral("requestPermission") << true << QStringLiteral("granted");
        QTest::newRow("request without a server")
            << QStringLiteral("requestPermission") << false << QStringLiteral("unavailable");
    }

    void permissionFollowsTheOwnerOfTheName()
    {
        QFETCH(QString, operation);
        QFETCH(bool, owned);
        QFETCH(QString, expected);
        // There is no fallback here, so without a server nothing else can grant the permission.
        shell::DBusNotifications notifications(APP_NAME, nullptr, *m_client);
        // The answer reflects the bus at the time of the call, not at construction: flip the
        // ownership away from the row's value and back after the facility exists.
        ownName(!owned);
        // The value is not looked at, just that an answer comes. The question has to be put once
        // in the opposite state, or an answer remembered from the first call would go unnoticed.
        QVERIFY(answerOf<QString>([&](core::Completion<QString> done) { ask(notifications, operation, done); }));
        ownName(owned);

        const auto outcome
            = answerOf<QString>([&](core::Completion<QString> done) { ask(notifications, operation, done); });

        QVERIFY(outcome);
        QVERIFY(outcome->ok());
        QCOMPARE(outcome->value(), expected);
    }

    // A detection's notification on a server with actions: the default action and, when offered,
    // "Copy Safe"; each replaces the one before; an ordinary notification replaces nothing. On a
    // server without actions it carries none and still replaces the last one.
    void aDetectionsNotificationCarriesActionsAndReplacesTheLastOne_data()
    {
        QTest::addColumn<bool>("serverHasActions");
        QTest::newRow("a server with actions") << true;
        QTest::newRow("a server without actions") << false;
    }

    void aDetectionsNotificationCarriesActionsAndReplacesTheLastOne()
    {
        QFETCH(bool, serverHasActions);
        // Added before the facility is built and posts, so the server offers actions for the whole
        // row.
        if (serverHasActions)
            m_server.capabilities << QStringLiteral("actions");
        shell::DBusNotifications notifications(APP_NAME, nullptr, *m_client);
        ownName(true);
        // Posts either kind and waits for the completion, so the id from one reply has arrived
        // before the next post is made. copySafe has no effect on an ordinary notification.
        const auto post = [&](bool detection, bool copySafe) {
            return answerOf<void>([&](core::Completion<void> done) {
                if (detection)
                    notifications.sendDetectionNotification(QStringLiteral("Sensitive Data Detected"),
                                                            QStringLiteral("Found 1 sensitive item(s) in clipboard"),
                                                            copySafe, std::move(done));
                else
                    notifications.sendNotification(QStringLiteral("Clipboard Too Large"), QStringLiteral("b"),
                                                   std::move(done));
            });
        };
        // A detection, an ordinary notification and another detection: the one in the middle shows
        // whether it disturbs the id remembered for detections.
        QVERIFY(post(true, true));
        QVERIFY(post(false, false));
        QVERIFY(post(true, false));
        QCOMPARE(m_server.received.size(), 3);
        // The list is flat and alternates between an action's key and its label.
        const QStringList withCopySafe { QStringLiteral("default"), QStringLiteral("Review"),
                                         QStringLiteral("copy-safe"), QStringLiteral("Copy Safe") };
        const QStringList reviewOnly { QStringLiteral("default"), QStringLiteral("Review") };
        QCOMPARE(m_server.received[0].actions, serverHasActions ? withCopySafe : QStringList());
        QCOMPARE(m_server.received[0].replacesId, 0u);
        QCOMPARE(m_server.received[1].actions, QStringList());
        QCOMPARE(m_server.received[1].replacesId, 0u);
        QCOMPARE(m_server.received[2].actions, serverHasActions ? reviewOnly : QStringList());
        // The first detection got 101 and the ordinary notification 102. A facility that
        // remembered the last id of either kind would send 102 here.
        QCOMPARE(m_server.received[2].replacesId, 101u); // the first detection's id
        for (const ReceivedNotification& got : m_server.received)
            QCOMPARE(got.appIcon, QStringLiteral("corvane"));
    }

    // The server's signals: ActionInvoked for the latest detection's notification reaches the
    // handler as its action, after an ActivationToken for it has been put where Qt's next window
    // activation takes it; signals for other notifications or unknown keys do nothing.
    void theServersActionsReachTheHandler()
    {
        // A server without actions gets a notification without any, as the table above shows, so
        // they have to be offered for this case.
        m_server.capabilities << QStringLiteral("actions");
        shell::DBusNotifications notifications(APP_NAME, nullptr, *m_client);
        ownName(true);
        QList<core::NotificationAction> chosen;
        QStringList tokens;
        notifications.setActionHandler([&](core::NotificationAction action) {
            chosen.append(action);
            // Read inside the handler, because the token has to be in place by the time the action
            // is reported.
            tokens.append(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"));
        });
        // The test may have inherited a token from the desktop session that started it.
        qunsetenv("XDG_ACTIVATION_TOKEN");
        QVERIFY(answerOf<void>([&](core::Completion<void> done) {
            notifications.sendDetectionNotification(QStringLiteral("Sensitive Data Detected"), QStringLiteral("b"),
                                                    true, std::move(done));
        }));
        // init has emptied the server's list, so the first notification gets 1 + 100.
        const uint id = 101;
        // The id is unsigned here as in Notify's reply, since signal arguments are matched by
        // their D-Bus type.
        emitSignal(QStringLiteral("ActionInvoked"), { 7u, QStringLiteral("default") }); // not ours
        // Sent ahead of the action it belongs to. Messages from one connection arrive in the order
        // they were sent, so the token is there first.
        emitSignal(QStringLiteral("ActivationToken"), { id, QStringLiteral("token-1") });
        emitSignal(QStringLiteral("ActionInvoked"), { id, QStringLiteral("default") });
        // The signal for id 7 was sent earlier and so has been delivered by now. A size of 1
        // therefore also shows that it was passed over.
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.last(), core::NotificationAction::Review);
        QCOMPARE(tokens.last(), QStringLiteral("token-1"));
        // Stands for the token having been taken. If the next action saw one, the facility would
        // have set the old token again.
        qunsetenv("XDG_ACTIVATION_TOKEN");

        // The id is right but the key was not offered. The valid key follows, so reaching two
        // entries with CopySafe as the last shows that this one was dropped.
        emitSignal(QStringLiteral("ActionInvoked"), { id, QStringLiteral("something-else") });
        emitSignal(QStringLiteral("ActionInvoked"), { id, QStringLiteral("copy-safe") });
        QTRY_COMPARE(chosen.size(), 2);
        QCOMPARE(chosen.last(), core::NotificationAction::CopySafe);
        QCOMPARE(tokens.last(), QString()); // a token serves once
        QTest::qWait(100);                  // proves that no third action arrives: a wait for what must not happen
        QCOMPARE(chosen.size(), 2);

        // A null handler is allowed and switches the reports off; the signal that follows would
        // otherwise be a valid Review.
        notifications.setActionHandler(nullptr);
        emitSignal(QStringLiteral("ActionInvoked"), { id, QStringLiteral("default") });
        QTest::qWait(100); // proves that no handler is called: a wait for what must not happen
        QCOMPARE(chosen.size(), 2);
    }

    void postingGoesToTheServerOrTheFallback_data()
    {
        QTest::addColumn<bool>("busReachable");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<bool>("serverRefuses");
        QTest::addColumn<bool>("withFallback");
        QTest::addColumn<bool>("fallbackFails");
        // Counts what the fake server recorded. A refused call reaches it but is not recorded,
        // which is why the refusal row expects 0.
        QTest::addColumn<int>("serverPosts");
        QTest::addColumn<int>("fallbackPosts");
        QTest::addColumn<QString>("failureContains"); // empty: the post succeeds

        // Read in column order: the bus is reachable, the name is owned, nothing is refused, a
        // fallback exists and works; one post at the server, none at the fallback, no failure.
        QTest::newRow("a server owns the name: the fallback stays unused")
            << true << true << false << true << false << 1 << 0 << QString();
        QTest::newRow("no server: the fallback posts")
            << true << false << false << true << false << 0 << 1 << QString();
        // The fallback is asked and records the post, so the count is 1 although the whole
        // operation fails.
        QTest::newRow("no server: the fallback's failure is the answer")
            << true << false << false << true << true << 0 << 1 << QStringLiteral("balloon broke");
        QTest::newRow("no server and no fallback: a clear failure")
            << true << false << false << false << false << 0 << 0 << QStringLiteral("No notification server");
        // Without a bus the owner of the name cannot matter. The result has to equal that of a bus
        // without a server.
        QTest::newRow("no session bus at all: the fallback posts")
            << false << false << false << true << false << 0 << 1 << QString();
        QTest::newRow("no session bus and no fallback: a clear failure")
            << false << false << false << false << false << 0 << 0 << QStringLiteral("No notification server");
        // A server that says no is a final answer: a working fallback is at hand and must stay
        // unused.
        QTest::newRow("the server refuses: its reason, no fallback")
            << true << true << true << true << false << 0 << 0 << QStringLiteral("notifications are switched off");
    }

    void postingGoesToTheServerOrTheFallback()
    {
        QFETCH(bool, busReachable);
        QFETCH(bool, owned);
        QFETCH(bool, serverRefuses);
        QFETCH(bool, withFallback);
        QFETCH(bool, fallbackFails);
        QFETCH(int, serverPosts);
        QFETCH(int, fallbackPosts);
        QFETCH(QString, failureContains);

        ownName(owned);
        m_server.refuse = serverRefuses;
        RecordingFallback fallback;
        if (fallbackFails)
            fallback.failWith = core::Failure::error(QStringLiteral("balloon broke"));
        // Nothing listens at this path, so the connection object exists but is not connected.
        const QDBusConnection unreachable = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/corvane-test-bus"), QStringLiteral("unreachable"));
        // Both choices are made at construction: a null fallback means there is none, and the bus
        // is the one that the row asks for.
        shell::DBusNotifications notifications(APP_NAME, withFallback ? &fallback : nullptr,
                                               busReachable ? *m_client : unreachable);
        const QString title = QStringLiteral("Sensitive Data Detected");
        const QString body = QStringLiteral("Found 2 sensitive item(s) in clipboard");

        const auto outcome = answerOf<void>(
            [&](core::Completion<void> done) { notifications.sendNotification(title, body, std::move(done)); });

        QVERIFY(outcome);
        // The empty text stands for success, so the outcome and the column have to agree in both
        // directions.
        QCOMPARE(outcome->ok(), failureContains.isEmpty());
        if (!outcome->ok()) {
            QVERIFY2(outcome->failure().message.contains(failureContains), qPrintable(outcome->failure().message));
            // The text of a notification must not turn up in the error message that reports its
            // failure.
            QVERIFY(!outcome->failure().message.contains(body));
        }
        QCOMPARE(m_server.received.size(), serverPosts);
        QCOMPARE(fallback.posted.size(), fallbackPosts);
        // Guarded because first() must not be called on an empty list.
        if (fallbackPosts > 0)
            QCOMPARE(fallback.posted.first(), title + u'|' + body);
    }

    // Offscreen, as on a desktop without a tray host, no tray can show a balloon: posting through the
    // fallback reports that instead of a success nobody saw.
    void trayBalloonFailsWhereNoTrayShowsIt()
    {
        // A precondition of the case: where a tray does exist it stops here, since the balloon
        // could then be shown.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QSystemTrayIcon icon;
        // The facility gets a function that returns the icon, not the icon itself. The icon is
        // declared first and so outlives both facilities.
        shell::TrayNotifications tray([&icon] { return &icon; });
        // init has given up the name, so the post is passed on to the tray.
        shell::DBusNotifications notifications(APP_NAME, &tray, *m_client);

        const auto posted = answerOf<void>([&](core::Completion<void> done) {
            notifications.sendNotification(QStringLiteral("Clipboard Too Large"), QStringLiteral("body"),
                                           std::move(done));
        });
        // Asked of the tray directly. The permission is granted even though posting fails, so a
        // granted permission does not promise that a balloon can be seen.
        const auto granted = answerOf<bool>([&](core::Completion<bool> done) { tray.isPermissionGranted(done); });

        QVERIFY(posted);
        QVERIFY(!posted->ok());
        QVERIFY2(posted->failure().message.contains(QStringLiteral("tray")), qPrintable(posted->failure().message));
        QVERIFY(granted);
        QVERIFY(granted->value());
    }

private:
    // A signal of the notification server, sent from its connection.
    void emitSignal(const QString& name, const QVariantList& arguments)
    {
        // Path, interface and signal name have to match what the client listens for; the interface
        // has the same text as the service name.
        QDBusMessage message
            = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"), NOTIFICATIONS, name);
        message.setArguments(arguments);
        // A failed check in a helper returns from the helper alone: the failure is recorded and
        // the calling case goes on.
        QVERIFY(m_serverBus->send(message));
    }

    void ownName(bool owned)
    {
        // The bus is asked for the present state, so a call that changes nothing is harmless; init
        // relies on this when the name is already free.
        QDBusConnectionInterface* bus = m_serverBus->interface();
        // Registering waits for the daemon's reply, so the name has its new owner when this
        // returns and a call made next already finds it.
        if (owned && !bus->isServiceRegistered(NOTIFICATIONS))
            QVERIFY(m_serverBus->registerService(NOTIFICATIONS));
        if (!owned && bus->isServiceRegistered(NOTIFICATIONS))
            QVERIFY(m_serverBus->unregisterService(NOTIFICATIONS));
    }

    // The three permission questions, with a boolean answer given as text so one table holds them.
    static void ask(shell::DBusNotifications& notifications, const QString& operation, core::Completion<QString> done)
    {
        if (operation == QStringLiteral("permissionState")) {
            notifications.permissionState(std::move(done));
        } else if (operation == QStringLiteral("requestPermission")) {
            notifications.requestPermission(std::move(done));
        } else {
            // The completion is moved into the lambda because the answer arrives after this
            // function has returned. An error is passed on as it is and not turned into "false".
            notifications.isPermissionGranted([done = std::move(done)](core::Outcome<bool> granted) {
                if (granted.ok())
                    done(granted.value() ? QStringLiteral("true") : QStringLiteral("false"));
                else
                    done(granted.failure());
            });
        }
    }

    QProcess m_daemon;
    QString m_address;
    // Held by pointer because a QDBusConnection cannot be built without a name, and the address is
    // known only after the daemon has printed it.
    std::unique_ptr<QDBusConnection> m_client;
    std::unique_ptr<QDBusConnection> m_serverBus;
    // Registered on the bus by address and not owned by it, so one object serves all the cases and
    // init resets its fields.
    FakeNotificationServer m_server;
};

// QSystemTrayIcon belongs to Qt Widgets, so this program needs the full application object and not
// just a core one.
QTEST_MAIN(DBusNotificationsTest)
#include "DBusNotificationsTest.moc"
