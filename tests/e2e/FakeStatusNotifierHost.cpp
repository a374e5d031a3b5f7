// A panel's side of the D-Bus tray, for the end-to-end tests: Qt puts its tray icon on D-Bus (a
// StatusNotifierItem with a dbusmenu) when a watcher owns its name at start-up.
//
//   corvane-e2e-sni-host watch FILE         owns the watcher; writes "SERVICE PATH" of each item that
//                                           registers to FILE, one line each; runs until stopped
//   corvane-e2e-sni-host probe SERVICE MS   reads the item's Title over and over for MS milliseconds
//                                           and prints "reads N slowest_ms M" (a read that times out
//                                           after 25 s counts as 25000 ms)
//   corvane-e2e-sni-host click SERVICE LABEL  chooses the menu item LABEL, as a click in the panel would
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

const QString ITEM_PATH = QStringLiteral("/StatusNotifierItem");
const QString ITEM_INTERFACE = QStringLiteral("org.kde.StatusNotifierItem");
const QString MENU_INTERFACE = QStringLiteral("com.canonical.dbusmenu");
// Also the figure probe records for a read that fails.
constexpr int CALL_TIMEOUT_MS = 25000;

class Watcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit Watcher(QString file)
        : m_file(std::move(file))
    {
    }
    QStringList items() const { return m_items; }
    // Constant, so items are told a host is present although RegisterStatusNotifierHost ignores
    // its callers.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    // An item may pass its bus name or just an object path. A name gets the default path; for a
    // path the sender's own bus name is taken from the message, so "/a" sent by ":1.7" is written
    // as ":1.7 /a". Qt D-Bus fills in the message parameter, which callers do not send.
    void RegisterStatusNotifierItem(const QString& serviceOrPath, const QDBusMessage& message)
    {
        QString service = serviceOrPath;
        QString path = ITEM_PATH;
        if (serviceOrPath.startsWith(u'/')) {
            service = message.service();
            path = serviceOrPath;
        }
        m_items.append(service + path);
        // Opened for each item and closed on return, so a script can read the line while the
        // watcher keeps running.
        QFile out(m_file);
        if (out.open(QIODevice::Append))
            out.write((service + u' ' + path + u'\n').toUtf8());
        emit StatusNotifierItemRegistered(service + path);
    }
    void RegisterStatusNotifierHost(const QString&) { }

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QString m_file;
    QStringList m_items;
};

// Blocks until the reply or the timeout. A failure comes back as a message of another type, so
// callers check for ReplyMessage before they read arguments.
QDBusMessage call(const QDBusMessage& message)
{
    return QDBusConnection::sessionBus().call(message, QDBus::Block, CALL_TIMEOUT_MS);
}

// The id of the menu entry labelled `label` in a GetLayout reply's (ia{sv}av) tree, or -1.
int findEntry(const QDBusArgument& node, const QString& label)
{
    int id = 0;
    QVariantMap properties;
    // The reads must follow the order of the signature: id, properties, then the array of
    // children.
    node.beginStructure();
    node >> id >> properties;
    // Each & is removed from the entry's label, so "&Quit" is found as "Quit"; the label searched
    // for must be given without them.
    int found = properties.value(QStringLiteral("label")).toString().remove(u'&') == label ? id : -1;
    node.beginArray();
    // The loop runs to the end of the array even after a match. The first match is kept, and an
    // entry wins over its own children. Since 0 is a possible id, only a negative value means not
    // found.
    while (!node.atEnd()) {
        QDBusVariant child;
        // Each child is wrapped in a variant that holds another structure of the same form, which
        // the recursion unpacks.
        node >> child;
        const int inChild = findEntry(child.variant().value<QDBusArgument>(), label);
        if (found < 0)
            found = inChild;
    }
    node.endArray();
    node.endStructure();
    return found;
}

// Time is checked only between reads, so a read begun just before the end can overrun it by up to
// the call timeout. A duration of 0 makes no reads and prints zeros. Failed reads show in the
// figures, not in the exit code.
int probe(const QString& service, qint64 durationMs)
{
    QElapsedTimer total;
    total.start();
    qint64 slowest = 0;
    int reads = 0;
    while (total.elapsed() < durationMs) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, ITEM_PATH, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << ITEM_INTERFACE << QStringLiteral("Title");
        QElapsedTimer one;
        one.start();
        const QDBusMessage reply = call(get);
        // An error reply counts as the full timeout however fast it came: reads of 3 ms and 7 ms
        // and one error give 25000.
        slowest
            = std::max(slowest, reply.type() == QDBusMessage::ReplyMessage ? one.elapsed() : qint64(CALL_TIMEOUT_MS));
        ++reads;
    }
    std::printf("reads %d slowest_ms %lld\n", reads, static_cast<long long>(slowest));
    return 0;
}

// Asks the item for its menu path, fetches the menu tree, looks up the label and sends the event
// to the id found. Returns 1 as soon as a step fails or the label is missing.
int click(const QString& service, const QString& label)
{
    QDBusMessage property = QDBusMessage::createMethodCall(
        service, ITEM_PATH, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    property << ITEM_INTERFACE << QStringLiteral("Menu");
    const QDBusMessage menuReply = call(property);
    if (menuReply.type() != QDBusMessage::ReplyMessage)
        return 1;
    // Properties.Get returns its value inside a variant, so that is unwrapped before the object
    // path can be read.
    const QString menu = menuReply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    QDBusMessage layout = QDBusMessage::createMethodCall(service, menu, MENU_INTERFACE, QStringLiteral("GetLayout"));
    // Parent 0 is the root, depth -1 asks for all levels, and the empty list asks for all
    // properties.
    layout << 0 << -1 << QStringList();
    const QDBusMessage layoutReply = call(layout);
    if (layoutReply.type() != QDBusMessage::ReplyMessage)
        return 1;
    // Argument 0 is the layout's revision number; the tree comes second.
    const int id = findEntry(layoutReply.arguments().at(1).value<QDBusArgument>(), label);
    if (id < 0)
        return 1;
    QDBusMessage event = QDBusMessage::createMethodCall(service, menu, MENU_INTERFACE, QStringLiteral("Event"));
    // The types must match the method's signature: an int id, a string, a variant and an unsigned
    // timestamp, hence the QDBusVariant and the 0u.
    event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString())) << 0u;
    return call(event).type() == QDBusMessage::ReplyMessage ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"watch") {
        Watcher watcher(args[2]);
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The name is taken last, so a program that finds the watcher's name can already reach the
        // object.
        if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                    | QDBusConnection::ExportAllProperties)
            || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
            std::fprintf(stderr, "cannot own org.kde.StatusNotifierWatcher\n");
            return 1;
        }
        return QCoreApplication::exec();
    }
    if (args.size() == 4 && args[1] == u"probe")
        return probe(args[2], args[3].toLongLong());
    if (args.size() == 4 && args[1] == u"click")
        return click(args[2], args[3]);
    // Reached for an unknown mode and also for a known one with the wrong number of arguments.
    std::fprintf(stderr, "usage: %s watch FILE | probe SERVICE MS | click SERVICE LABEL\n", argv[0]);
    return 2;
}

#include "FakeStatusNotifierHost.moc"
