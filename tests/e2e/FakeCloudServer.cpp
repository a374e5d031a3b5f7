// A stand-in for the cloud service in the end-to-end tests: HTTPS on 127.0.0.1 at a fixed port, with a
// certificate issued by a throw-away certificate authority made in the working directory at start.
//
// - POST /v1/extension/connect with the code "ABC123" answers 200 with a workspace and its policy (one
//   custom rule whose pattern the built-in catalogue does not know); any other code answers 401 with
//   a JSON message. Other paths answer 404, other methods 405.
// - Every request is appended to requests.jsonl as one compact JSON line: time, method, path, headers
//   in order (the values of credential headers masked), body, and the status and body of the answer,
//   so a test compares what the program stored with what it was sent, not with a copy of it.
// - Once it listens, it writes the port to `ready`; the authority a client must trust is ca.crt.
//
// usage: corvane-e2e-fake-cloud DIRECTORY PORT

#include "core/cloud/TestCertificates.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <cstdio>

namespace {

const QByteArray kConnectPath = "/v1/extension/connect";
const QString kAcceptedCode = QStringLiteral("ABC123");

// The policy a workspace hands out. The members the program does not read (id, name) must come back
// unchanged in the stored configuration; "apps" and "customDomains" are left out on purpose, so the
// program has to store them as empty lists.
QJsonObject connectAnswer()
{
    const auto rule = [](const char* id, const char* category, const char* severity, const char* action, bool enabled) {
        return QJsonObject {
            { QStringLiteral("id"), QLatin1String(id) },
            { QStringLiteral("category"), QLatin1String(category) },
            { QStringLiteral("severity"), QLatin1String(severity) },
            { QStringLiteral("action"), QLatin1String(action) },
            { QStringLiteral("enabled"), enabled },
        };
    };
    QJsonObject projectCodes = rule("rule_project_codes", "CUSTOM", "HIGH", "BLOCK", true);
    projectCodes[QStringLiteral("name")] = QStringLiteral("Internal project codes");
    projectCodes[QStringLiteral("pattern")] = QStringLiteral("PROJ-\\d{6}");
    return QJsonObject {
        { QStringLiteral("workspace"),
          QJsonObject { { QStringLiteral("id"), QStringLiteral("ws_e2e") },
                        { QStringLiteral("name"), QStringLiteral("E2E Workspace") } } },
        { QStringLiteral("policy"),
          QJsonObject {
              { QStringLiteral("mode"), QStringLiteral("ENFORCE") },
              { QStringLiteral("rules"),
                QJsonArray { rule("rule_secrets", "SECRET_TOKEN", "CRITICAL", "BLOCK", true),
                             rule("rule_email", "EMAIL", "LOW", "ALLOW", false), projectCodes } },
              { QStringLiteral("allowlist"), QJsonArray {} },
          } },
    };
}

bool isCredentialHeader(const QByteArray& name)
{
    static const QList<QByteArray> credentials { "authorization", "proxy-authorization", "cookie", "x-api-key" };
    return credentials.contains(name.toLower());
}

struct Request
{
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct Answer
{
    int status;
    QJsonObject body;
};

} // namespace

class FakeCloudServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeCloudServer(QFile& log)
        : m_log(log)
    {
    }

    bool listen(const QString& directory, quint16 port, QString* error)
    {
        QFile certificateFile(directory + QStringLiteral("/server.crt"));
        QFile keyFile(directory + QStringLiteral("/server.key"));
        if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read server.crt or server.key in ") + directory;
            return false;
        }
        const QSslCertificate certificate(&certificateFile, QSsl::Pem);
        const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
        if (certificate.isNull() || key.isNull()) {
            *error = QStringLiteral("cannot load the server certificate or key");
            return false;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeCloudServer::accept);
        if (!m_server.listen(QHostAddress::LocalHost, port)) {
            *error = m_server.errorString();
            return false;
        }
        return true;
    }

private:
    void accept()
    {
        while (QTcpSocket* connection = m_server.nextPendingConnection()) {
            auto* socket = qobject_cast<QSslSocket*>(connection);
            m_buffers.insert(socket, QByteArray());
            connect(socket, &QIODevice::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
            readFrom(socket);
        }
    }

    // One request per connection: the answer says "Connection: close".
    void readFrom(QSslSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;

        QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.takeFirst().trimmed().split(' ');
        Request request { requestLine.value(0), requestLine.value(1), {}, {} };
        qsizetype contentLength = 0;
        for (const QByteArray& line : std::as_const(lines)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({ name, value });
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        if (buffer.size() < headEnd + 4 + contentLength)
            return;
        request.body = buffer.mid(headEnd + 4, contentLength);
        buffer.clear();

        const Answer answer = answerTo(request);
        record(request, answer);
        const QByteArray body = QJsonDocument(answer.body).toJson(QJsonDocument::Compact);
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " " + reason(answer.status) + "\r\n"
                      + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    static Answer answerTo(const Request& request)
    {
        if (request.path != kConnectPath)
            return { 404, QJsonObject { { QStringLiteral("message"), QStringLiteral("Not found") } } };
        if (request.method != "POST")
            return { 405, QJsonObject { { QStringLiteral("message"), QStringLiteral("Method not allowed") } } };
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (body.value(QStringLiteral("code")).toString() == kAcceptedCode)
            return { 200, connectAnswer() };
        return { 401,
                 QJsonObject { { QStringLiteral("message"), QStringLiteral("Invalid or expired connect code") },
                               { QStringLiteral("details"),
                                 QJsonObject { { QStringLiteral("reason"), QStringLiteral("unknown_code") } } } } };
    }

    static QByteArray reason(int status)
    {
        static const QHash<int, QByteArray> reasons {
            { 200, "OK" }, { 401, "Unauthorized" }, { 404, "Not Found" }, { 405, "Method Not Allowed" }
        };
        return reasons.value(status, "Unknown");
    }

    void record(const Request& request, const Answer& answer)
    {
        QJsonArray headers;
        for (const auto& [name, value] : request.headers) {
            headers.append(QJsonObject {
                { QStringLiteral("name"), QString::fromLatin1(name) },
                { QStringLiteral("value"),
                  isCredentialHeader(name) ? QStringLiteral("<masked>") : QString::fromLatin1(value) },
            });
        }
        const QJsonObject line {
            { QStringLiteral("received_at_ms"), QDateTime::currentMSecsSinceEpoch() },
            { QStringLiteral("method"), QString::fromLatin1(request.method) },
            { QStringLiteral("path"), QString::fromLatin1(request.path) },
            { QStringLiteral("headers"), headers },
            { QStringLiteral("body"), QString::fromUtf8(request.body) },
            { QStringLiteral("status"), answer.status },
            { QStringLiteral("answer"), answer.body },
        };
        m_log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        m_log.flush();
    }

    QFile& m_log;
    QSslServer m_server;
    QHash<QSslSocket*, QByteArray> m_buffers;
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool portOk = false;
    const uint port = arguments.value(2).toUInt(&portOk);
    if (arguments.size() != 3 || !portOk || port == 0 || port > 65535) {
        std::fprintf(stderr, "usage: corvane-e2e-fake-cloud DIRECTORY PORT\n");
        return 2;
    }
    const QString directory = QDir(arguments.at(1)).absolutePath();
    QString error;
    if (!QDir().mkpath(directory) || !corvane::test::TestCertificates::make(directory, &error)) {
        std::fprintf(stderr, "cannot make the certificates: %s\n", qPrintable(error));
        return 2;
    }
    QFile log(directory + QStringLiteral("/requests.jsonl"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(log.fileName()));
        return 2;
    }
    FakeCloudServer server(log);
    if (!server.listen(directory, quint16(port), &error)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(error));
        return 2;
    }
    QSaveFile ready(directory + QStringLiteral("/ready"));
    if (!ready.open(QIODevice::WriteOnly) || ready.write(QByteArray::number(port) + '\n') < 0 || !ready.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ready.fileName()));
        return 2;
    }
    return app.exec();
}

#include "FakeCloudServer.moc"
