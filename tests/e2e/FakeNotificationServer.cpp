// A notification server for the end-to-end tests: owns org.freedesktop.Notifications on the session
// bus and appends one JSON line per Notify call to the file named on the command line, so a test
// can read what the program posted. Each line is flushed at once; `received_at_ms` (wall clock,
// milliseconds since the epoch) lets a script time a notification against the copy that caused it,
// and `id` is the id the server gave it (a replaced notification keeps its id). The server has the
// "actions" capability; a test plays the user choosing one with its InvokeAction method, which
// emits ActivationToken (when given a token) and then ActionInvoked, as a server does on a click.
//
// usage: corvane-fake-notifications OUTPUT.jsonl

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotificationServer(QFile& output)
        : m_output(output)
    {
    }

public slots:
    QStringList GetCapabilities() { return { QStringLiteral("body"), QStringLiteral("actions") }; }

    // The return value becomes the first output argument and the non-const references follow in
    // order, giving name, vendor, version and specification version.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("corvane-tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("corvane-fake-notifications");
    }

    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        const uint id = replacesId != 0 ? replacesId : ++m_lastId;
        QJsonObject line {
            { QStringLiteral("received_at_ms"), QDateTime::currentMSecsSinceEpoch() },
            { QStringLiteral("id"), qint64(id) },
            { QStringLiteral("app_name"), appName },
            { QStringLiteral("replaces_id"), qint64(replacesId) },
            { QStringLiteral("app_icon"), appIcon },
            { QStringLiteral("summary"), summary },
            { QStringLiteral("body"), body },
            { QStringLiteral("actions"), QJsonArray::fromStringList(actions) },
            { QStringLiteral("expire_timeout"), expireTimeout },
        };
        QJsonObject hintValues;
        for (auto it = hints.begin(); it != hints.end(); ++it) {
            const QVariant& value = it.value();
            if (value.typeId() == QMetaType::UChar)
                hintValues[it.key()] = int(value.value<uchar>()); // the urgency byte
            else if (value.canConvert<QDBusArgument>())
                hintValues[it.key()]
                    = QStringLiteral("<") + value.value<QDBusArgument>().currentSignature() + QStringLiteral(">");
            else
                hintValues[it.key()] = QJsonValue::fromVariant(value);
        }
        line[QStringLiteral("hints")] = hintValues;
        m_output.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        m_output.flush();
        return id;
    }

    // Answers at once for whatever id it is given; 3 is the specification's reason for a
    // notification closed through this call.
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

    // The tests' own: the user chose `actionKey` on notification `id`.
    void InvokeAction(uint id, const QString& actionKey, const QString& activationToken)
    {
        if (!activationToken.isEmpty())
            emit ActivationToken(id, activationToken);
        emit ActionInvoked(id, actionKey);
    }

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& actionKey);
    void ActivationToken(uint id, const QString& activationToken);

private:
    QFile& m_output;
    uint m_lastId = 0;
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: corvane-fake-notifications OUTPUT.jsonl\n");
        return 2;
    }
    QFile output(app.arguments().at(1));
    // Append mode keeps the lines of an earlier run, so a test that reuses the file sees those
    // too.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(output.fileName()));
        return 2;
    }
    FakeNotificationServer server(output);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so a client that sees the name appear can call
    // Notify right away. Taking the name fails when another notification server already owns it.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "cannot own org.freedesktop.Notifications: %s\n", qPrintable(bus.lastError().message()));
        return 2;
    }
    return app.exec();
}

#include "FakeNotificationServer.moc"
