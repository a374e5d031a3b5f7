#pragma once

// SingleInstance: one running program per user. The first instance listens on a local socket in the
// user's private runtime directory; a later launch finds it there, asks it to bring its window
// forward, and should then exit. A socket left behind by a crashed instance is taken over.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

namespace corvane::shell {

class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& applicationId, QObject* parent = nullptr);

    // True when another instance runs and has been asked to come forward: this one should exit.
    bool signalRunningInstance();
    // Starts answering later launches with `onActivate`. False when the socket cannot be set up (the
    // program then runs without the guard).
    bool listen(std::function<void()> onActivate);

    const QString& socketPath() const { return m_socketPath; }

private:
    QString m_socketPath;
    QLocalServer m_server;
};

} // namespace corvane::shell
