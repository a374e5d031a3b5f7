#include "shell/app/SingleInstance.h"

#include "core/log/Console.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <memory>

namespace corvane::shell {

namespace {

const QByteArray ACTIVATE = QByteArrayLiteral("activate\n");
constexpr int CONNECT_TIMEOUT_MS = 500;
constexpr int WRITE_TIMEOUT_MS = 2000;
constexpr int RETRY_PAUSE_MS = 50;
constexpr qint64 UNNAMED_LOCK_GRACE_MS = 2000;

QString runtimePath(const QString& applicationId, const QString& suffix)
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + applicationId
        + suffix;
}

} // namespace

SingleInstance::SingleInstance(const QString& applicationId, QObject* parent)
    : QObject(parent)
    , m_socketPath(runtimePath(applicationId, QStringLiteral(".instance")))
    , m_lockPath(runtimePath(applicationId, QStringLiteral(".lock")))
    , m_lock(m_lockPath)
{
    // Only a holder that no longer runs loses its claim, never one that is merely slow or stopped.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
}

SingleInstance::Role SingleInstance::claim(int patienceMs)
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    const QDeadlineTimer patience(patienceMs);
    for (;;) {
        if (m_lock.tryLock(0)) {
            listen();
            return Role::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            core::logError(u"Cannot claim the single-instance lock:",
                           core::Failure::error(QDir::toNativeSeparators(m_lockPath)));
            return Role::First; // nothing to coordinate with: run unguarded
        }
        // A lock that names no process (its holder died between creating and filling it) is removed
        // once it is no longer fresh; removal fails while any process still holds it.
        qint64 pid = 0;
        QString host;
        QString app;
        const QFileInfo lockFile(m_lockPath);
        if (!m_lock.getLockInfo(&pid, &host, &app) && lockFile.exists()
            && lockFile.lastModified().msecsTo(QDateTime::currentDateTime()) > UNNAMED_LOCK_GRACE_MS
            && m_lock.removeStaleLockFile())
            continue;
        // Held by a live process, which may still be starting: ask it to come forward.
        if (signalHolder())
            return Role::Other;
        if (patience.hasExpired())
            return Role::Other; // it holds the claim but does not answer: leave it be
        QThread::msleep(RETRY_PAUSE_MS);
    }
}

bool SingleInstance::signalHolder()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS))
        return false;
    socket.write(ACTIVATE);
    const bool written = socket.waitForBytesWritten(WRITE_TIMEOUT_MS) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return written;
}

void SingleInstance::listen()
{
    // We hold the claim, so a socket file here belongs to no running program.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath)) {
        core::logError(u"Cannot listen for later launches:", core::Failure::error(m_server.errorString()));
        return;
    }
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (m_openConnections >= MAX_CONNECTIONS) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_openConnections;
        // Counted down when the socket goes, however it ends.
        connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto* silence = new QTimer(socket);
        silence->setSingleShot(true);
        connect(silence, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        silence->start(SILENCE_LIMIT_MS);
        // The message so far; a line end completes it.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, silence] {
            if (!silence->isActive())
                return; // already answered or refused
            *buffer += socket->read(MAX_MESSAGE_BYTES + 1 - buffer->size());
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0 && buffer->size() <= MAX_MESSAGE_BYTES)
                return;
            silence->stop();
            const bool activation = end >= 0 && buffer->left(end + 1) == ACTIVATE;
            socket->abort();
            socket->deleteLater();
            if (activation)
                activate();
        });
    }
}

void SingleInstance::onActivate(std::function<void()> onActivate)
{
    m_onActivate = std::move(onActivate);
    if (std::exchange(m_activationPending, false))
        m_onActivate();
}

void SingleInstance::activate()
{
    if (m_onActivate)
        m_onActivate();
    else
        m_activationPending = true;
}

} // namespace corvane::shell
