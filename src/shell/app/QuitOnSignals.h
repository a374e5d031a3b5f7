#pragma once

// QuitOnSignals: SIGTERM and SIGINT (a session that ends, `kill`, Ctrl+C in a terminal) end the
// program the way any quit request of the platform does: QCoreApplication::quit() from the event
// loop, so the window closes, everything is destroyed in order and the exit status is 0. The signal
// handler only writes one byte to a pipe; the event loop does the rest. One instance at a time;
// destroying it restores the default handlers. Elsewhere than on Unix it does nothing.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace corvane::shell {

class QuitOnSignals final : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace corvane::shell
