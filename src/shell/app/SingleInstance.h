#pragma once

// SingleInstance: one running program per user.
//
// - The claim is a lock file in the user's private runtime directory, taken before anything else
//   starts (QLockFile: atomic creation, and the holder's process recorded in it). Whoever holds it
//   is the running program; a lock left by a process that no longer runs is taken over. A live
//   holder keeps its claim however long it takes to answer, even while it is stopped: time alone
//   never makes a claim stale.
// - The holder listens on a local socket beside the lock. Since only the holder may listen, a socket
//   file found there by the holder is a leftover and is replaced.
// - A later launch asks the holder, over that socket, to bring its window forward, and then exits.
//   The holder reads each connection's message to its line end, in as many pieces as it arrives,
//   up to MAX_MESSAGE_BYTES; a connection that has not sent a whole message within
//   SILENCE_LIMIT_MS, sends a longer one or an unknown one is closed, and at most MAX_CONNECTIONS
//   are open at once (others are closed as they come).
//   It keeps trying while the holder is still starting (the lock is taken before the socket
//   listens); if the holder goes away meanwhile, the later launch claims the lock itself.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>

namespace corvane::shell {

class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MAX_MESSAGE_BYTES = 64;
    static constexpr int SILENCE_LIMIT_MS = 1500;
    static constexpr int MAX_CONNECTIONS = 8;

    explicit SingleInstance(const QString& applicationId, QObject* parent = nullptr);

    enum class Role {
        First, // this process holds the claim (or none can be made: it runs unguarded)
        Other, // another process holds it and has been asked to come forward (or could not be reached)
    };
    // Claims the lock, or signals its holder. `patienceMs` bounds how long a later launch keeps
    // trying to reach a holder that does not answer yet.
    Role claim(int patienceMs = 10000);
    // Who is asked to come forward once the program has started; requests that came in earlier
    // are answered then.
    void onActivate(std::function<void()> onActivate);

    const QString& socketPath() const { return m_socketPath; }
    const QString& lockPath() const { return m_lockPath; }
    // Connections from later launches open now.
    int openConnections() const { return m_openConnections; }

private:
    bool signalHolder();
    void listen();
    void accept();
    void activate();

    QString m_socketPath;
    QString m_lockPath;
    QLockFile m_lock;
    QLocalServer m_server;
    std::function<void()> m_onActivate;
    bool m_activationPending = false;
    int m_openConnections = 0;
};

} // namespace corvane::shell
