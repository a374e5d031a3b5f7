/*
 * Accepts TLS connections, parses one request from each and writes back a scripted answer, driven
 * by socket signals. listen() loads the certificate and key, accept() gives every ready connection
 * an entry in m_buffers, and readFrom() gathers bytes there until a whole request has arrived. The
 * request is then recorded and answered at once, after a delay, without end, or not at all. The
 * m_buffers entry lives until the socket disconnects, so the hash also counts the open
 * connections. TrustedCertificates::make() has to succeed before start(), which hands listen() the
 * files it wrote.
 */
#include "support/TestHttpsServer.h"
#include "support/TestCertificates.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

namespace corvane::test {

QList<QByteArray> RecordedRequest::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

TestHttpsServer::~TestHttpsServer()
{
    // The sockets belong to m_server, which is destroyed after m_buffers because it is declared
    // first. Without this cut, a socket closing then would run the disconnected callback on a hash
    // that is already gone.
    for (QSslSocket* socket : m_buffers.keys())
        socket->disconnect(this);
}

bool TestHttpsServer::listen(const QString& certificatePath, const QString& keyPath, QString* error, quint16 port)
{
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + certificatePath + QStringLiteral(" or ") + keyPath;
        return false;
    }
    const QSslCertificate certificate(&certificateFile, QSsl::Pem);
    // The key is read as EC only, so a PEM file with an RSA key gives a null key and ends in the
    // error below.
    const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        *error = QStringLiteral("cannot load the certificate or key of ") + certificatePath;
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpsServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        *error = m_server.errorString();
        return false;
    }
    return true;
}

QUrl TestHttpsServer::origin() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()));
}

void TestHttpsServer::respond(const QByteArray& target, ScriptedResponse response)
{
    m_responses.insert(target, std::move(response));
}

void TestHttpsServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* connection = m_server.nextPendingConnection()) {
        auto* socket = qobject_cast<QSslSocket*>(connection);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QIODevice::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Bytes may have arrived before readyRead was connected, and no signal would announce them
        // again. With nothing to read, this call finds no end of head and returns.
        readFrom(socket);
    }
}

void TestHttpsServer::readFrom(QSslSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.takeFirst().trimmed().split(' ');
    RecordedRequest request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (const QByteArray& line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({ name, value });
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With headEnd 50 and Content-Length 10, the request is
    // whole at 64 bytes; until then the head is parsed afresh on each arrival.
    if (buffer.size() < headEnd + 4 + contentLength)
        return;
    request.body = buffer.mid(headEnd + 4, contentLength);
    // Emptied, not removed: the entry still marks the connection as open.
    buffer.clear();

    // A handler replaces the m_responses table altogether. It runs before the request is appended,
    // so requests() does not yet hold it.
    const ScriptedResponse response
        = m_handler ? m_handler(request) : m_responses.value(request.target, { 404, R"({"message":"no route"})", {} });
    m_requests.append(std::move(request));
    if (response.hold) {
        // nothing is ever sent
    } else if (response.delayMs > 0) {
        // With the socket as context, the delayed answer is dropped if the socket is deleted
        // first.
        QTimer::singleShot(response.delayMs, socket, [this, socket, response] { answer(socket, response); });
    } else {
        answer(socket, response);
    }
    emit requestReceived();
}

void TestHttpsServer::answer(QSslSocket* socket, const ScriptedResponse& response)
{
    if (response.endless) {
        answerEndlessly(socket, response);
        return;
    }
    // A 20-byte body cut short is announced as 120 bytes, so the client sees the connection end
    // 100 bytes early.
    const qsizetype announced = response.body.size() + (response.cutShort ? 100 : 0);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n"
        + "Content-Length: " + QByteArray::number(announced) + "\r\nConnection: close\r\n";
    bool typed = false;
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        typed = typed || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!typed)
        head += "Content-Type: application/json\r\n";
    socket->write(head + "\r\n" + response.body);
    // Closes only after the bytes queued by write() have gone out.
    socket->disconnectFromHost();
}

void TestHttpsServer::answerEndlessly(QSslSocket* socket, const ScriptedResponse& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status)
        + " Scripted\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n");
    // One chunk per write, another once the socket has passed most of what it holds to the client:
    // the server's own memory stays small however long the client reads.
    const QByteArray piece = response.body.isEmpty() ? QByteArray(16384, ' ') : response.body;
    // A chunk starts with its size in hexadecimal: 16384 bytes are announced as "4000".
    const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    const auto more = [this, socket, chunk, size = piece.size()] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->encryptedBytesToWrite() < 262144
               && socket->bytesToWrite() < 262144) {
            socket->write(chunk);
            // Counts body bytes only, without the chunk framing.
            m_endlessBytesSent += size;
        }
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
    more();
}

bool TrustedCertificates::make(QString* error)
{
    if (!m_directory.isValid()) {
        *error = QStringLiteral("no temporary folder for the certificates: ") + m_directory.errorString();
        return false;
    }
    if (!TestCertificates::make(m_directory.path(), error))
        return false;
    // Extends a copy of the default configuration, so authorities already in it stay trusted.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(m_directory.filePath(QStringLiteral("ca.crt"))));
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

bool TrustedCertificates::start(TestHttpsServer& server, QString* error, const QString& name) const
{
    return server.listen(m_directory.filePath(name + QStringLiteral(".crt")),
                         m_directory.filePath(name + QStringLiteral(".key")), error);
}

} // namespace corvane::test
