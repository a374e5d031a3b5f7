#pragma once

// TestHttpsServer: a small HTTPS/1.1 server inside the test process. It records every request
// (method, target, headers in order, body) and answers each target with a scripted response;
// every connection carries one request and is closed after the answer.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslServer>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace corvane::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;
    HeaderList headers;
    QByteArray body;

    // Every value of the header `name`, compared without case, in the order received.
    QList<QByteArray> headerValues(const QByteArray& name) const;
};

struct ScriptedResponse
{
    int status = 200;
    QByteArray body;
    HeaderList headers;
    // Announce more body than is sent, then close the connection.
    bool cutShort = false;
    // Never answer; the connection stays open.
    bool hold = false;
    // Answer only after this long (the connection stays open and silent until then).
    int delayMs = 0;
    // After the head, send `body` over and over without end (chunked, no length announced) for as
    // long as the client reads; the connection stays open until the client closes it.
    bool endless = false;
};

class TestHttpsServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    // Connections still open (held answers, endless ones) are dropped without calling back.
    ~TestHttpsServer() override;

    // Listens on 127.0.0.1 with the PEM certificate and EC private key given; port 0 picks a free one.
    bool listen(const QString& certificatePath, const QString& keyPath, QString* error, quint16 port = 0);
    QUrl origin() const;

    // The answer for requests to `target` (path and query); others get 404 {"message":"no route"}.
    void respond(const QByteArray& target, ScriptedResponse response);
    // Or every answer decided by `handler`, which sees the whole request (its body too).
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<RecordedRequest>& requests() const { return m_requests; }
    // Bytes of body the endless answers have sent in all.
    qint64 endlessBytesSent() const { return m_endlessBytesSent; }
    // Connections open now (the server has not yet seen them closed).
    qsizetype openConnections() const { return m_buffers.size(); }

signals:
    void requestReceived();

private:
    void accept();
    void readFrom(QSslSocket* socket);
    void answer(QSslSocket* socket, const ScriptedResponse& response);
    void answerEndlessly(QSslSocket* socket, const ScriptedResponse& response);

    QSslServer m_server;
    QHash<QByteArray, ScriptedResponse> m_responses;
    Handler m_handler;
    QHash<QSslSocket*, QByteArray> m_buffers;
    QList<RecordedRequest> m_requests;
    qint64 m_endlessBytesSent = 0;
};

// The test certificates (TestCertificates) in a temporary folder of their own, with their authority
// trusted by this process: the default TLS configuration accepts the servers started with them, and
// the system's trust store is left alone.
class TrustedCertificates
{
public:
    // Makes the certificates and trusts their authority; false with `error` set when that fails.
    bool make(QString* error);
    // Starts `server` on 127.0.0.1 (any free port) with the certificate `name`: "server",
    // "otherhost" or "selfsigned".
    bool start(TestHttpsServer& server, QString* error, const QString& name = QStringLiteral("server")) const;

private:
    QTemporaryDir m_directory;
};

} // namespace corvane::test
