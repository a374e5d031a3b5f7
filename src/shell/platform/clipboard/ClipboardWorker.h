#pragma once

// ClipboardWorker: the thread that serves one clipboard connection of the program's own (X11,
// Wayland data-control), shared by the backends that have such a connection. A backend derives
// from it and supplies the connection's side: how a read begins and one turn of the loop.
//
// - Made on the GUI thread, which then queues commands (`post`, `read`) and receives every
//   completion and change announcement; the worker thread runs the commands, one turn of the
//   connection at a time, and waits in `serve` on the wake-up descriptor besides its own.
// - Reads run one after another in the order they were asked: `beginRead` starts the first in the
//   queue and the backend ends it with `finishRead`, at once or later. The read's value carries the
//   change count at which it began.
// - Once the connection is lost (`connectionLost`), the current and every later read fail with its
//   reason.
// - `stop` ends the thread; the most derived class (or the owner) calls it before the connection's
//   objects go. What is still queued then is dropped without completing, and so are completions
//   not yet delivered.

#include "core/async/Outcome.h"
#include "core/platform/ClipboardFacility.h"
#include "shell/platform/clipboard/ClipboardBackend.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace corvane::shell {

// Announces moves of a change counter on the GUI thread, one call for each burst. `announce` may be
// called on any thread; the listener is set and called on the GUI thread. Destroy it after the
// context its calls are queued on, so that none runs on a notifier that is gone.
class ChangeAnnouncer
{
public:
    void setListener(std::function<void()> listener) { m_listener = std::move(listener); }

    void announce(QObject* guiContext)
    {
        if (m_pending.exchange(true, std::memory_order_acq_rel))
            return;
        QMetaObject::invokeMethod(
            guiContext,
            [this] {
                m_pending.store(false, std::memory_order_release);
                if (m_listener)
                    m_listener();
            },
            Qt::QueuedConnection);
    }

private:
    std::function<void()> m_listener;
    std::atomic<bool> m_pending { false };
};

class ClipboardWorker
{
public:
    using SteadyClock = std::chrono::steady_clock;

    virtual ~ClipboardWorker();
    ClipboardWorker(const ClipboardWorker&) = delete;
    ClipboardWorker& operator=(const ClipboardWorker&) = delete;

    // Any thread.
    quint64 changeCount() const { return m_changeCount.load(std::memory_order_acquire); }
    // GUI thread.
    void setChangeListener(std::function<void()> listener) { m_changes.setListener(std::move(listener)); }
    // GUI thread: queue a command for the worker thread, or a read.
    void post(std::function<void()> command);
    void read(qsizetype limit, core::Completion<ClipboardText> done);

    // Whether the wake-up descriptor could be made; a worker without one must not be started.
    bool usable() const { return m_wakeFd >= 0; }
    void start();
    void stop();

protected:
    struct Read
    {
        qsizetype limit = 0;
        core::Completion<ClipboardText> done;
        quint64 changeCount = 0; // when the read began
    };

    ClipboardWorker();

    int wakeFd() const { return m_wakeFd; }

    // Worker thread, from here on. Hands `outcome` to `done` on the GUI thread.
    template <typename T> void complete(core::Completion<T> done, core::Outcome<T> outcome)
    {
        QMetaObject::invokeMethod(
            &m_context, [done = std::move(done), outcome = std::move(outcome)] { done(outcome); },
            Qt::QueuedConnection);
    }

    // The connection saw the selection change: moves the counter and announces it.
    void selectionChanged();

    bool reading() const { return m_reading; }
    const Read& currentRead() const { return m_reads.front(); }
    // Ends the current read with `outcome` and begins the next one.
    void finishRead(core::Outcome<ClipboardText> outcome);

    // Fails the current read and everything queued with `reason`, and every read from now on.
    void connectionLost(const QString& reason);
    bool isLost() const { return !m_lostReason.isEmpty(); }
    const QString& lostReason() const { return m_lostReason; }

    // The poll() timeout that wakes the thread at `deadline` (none: wait for an event), at most a
    // minute ahead.
    static int pollTimeoutMs(std::optional<SteadyClock::time_point> deadline);
    // Keeps the earlier of `next` and `deadline` in `next`.
    static void consider(std::optional<SteadyClock::time_point>& next, SteadyClock::time_point deadline);

    // The backend's side, all on the worker thread.
    virtual void threadStarted() { }
    // Begins the current read; ends it with finishRead, here or in a later turn.
    virtual void beginRead(const Read& read) = 0;
    // Called as the current read ends, before its completion is queued: release what it held.
    virtual void readEnded() { }
    // After the reads have failed: the backend's own part of a lost connection.
    virtual void onConnectionLost() { }
    // One turn of the connection: handle what arrived, then wait in poll() on it and wakeFd()
    // until something is ready or the next deadline passes.
    virtual void serve() = 0;

private:
    void run();
    void runCommands();
    void startNextRead();

    // Declared before the context, so it outlives the announcements queued there.
    ChangeAnnouncer m_changes;
    // Lives on the GUI thread and receives the completions; its end drops those not yet run.
    QObject m_context;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };
    std::atomic<quint64> m_changeCount { 0 };

    std::mutex m_commandsMutex;
    std::vector<std::function<void()>> m_commands; // under `m_commandsMutex`

    // Worker thread only, from here on.
    QString m_lostReason;
    std::deque<Read> m_reads; // the first one is under way while `m_reading`
    bool m_reading = false;
};

} // namespace corvane::shell
