#include "shell/app/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace corvane::shell {

namespace {

const QByteArray ACTIVATE = QByteArrayLiteral("activate\n");
constexpr int TIMEOUT_MS = 2000;

} // namespace

SingleInstance::SingleInstance(const QString& applicationId, QObject* parent)
    : QObject(parent)
    , m_socketPath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/')
                   + applicationId + QStringLiteral(".instance"))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
}

bool SingleInstance::signalRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(TIMEOUT_MS))
        return false;
    socket.write(ACTIVATE);
    socket.waitForBytesWritten(TIMEOUT_MS);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> onActivate)
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    if (!m_server.listen(m_socketPath)) {
        // Nobody answered signalRunningInstance(): the socket is a leftover.
        QLocalServer::removeServer(m_socketPath);
        if (!m_server.listen(m_socketPath))
            return false;
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this, onActivate = std::move(onActivate)] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [socket, onActivate] {
                if (socket->readAll().contains(ACTIVATE))
                    onActivate();
            });
        }
    });
    return true;
}

} // namespace corvane::shell
