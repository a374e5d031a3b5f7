#pragma once

// Clock: the wall-clock time that pauses are measured against, and the timers the logic waits on,
// injected so that tests move time instead of sleeping.
//
// - A ClockTimer calls its function on the thread that made it, once its interval has passed on its
//   clock: once, or at each interval until stopped. Starting it again starts the interval afresh;
//   destroying it stops it. A new interval counts from the next start.

#include <QDateTime>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace corvane::core {

class ClockTimer
{
public:
    virtual ~ClockTimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setInterval(int intervalMs) = 0;
};

enum class TimerRepeat { Once, Repeating };

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since the Unix epoch.
    virtual qint64 nowMs() const = 0;
    // A stopped timer of `intervalMs` on this clock.
    virtual std::unique_ptr<ClockTimer> makeTimer(int intervalMs, TimerRepeat repeat,
                                                  std::function<void()> onTimeout) const = 0;
};

class SystemClock final : public Clock
{
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

    std::unique_ptr<ClockTimer> makeTimer(int intervalMs, TimerRepeat repeat,
                                          std::function<void()> onTimeout) const override
    {
        return std::make_unique<Timer>(intervalMs, repeat, std::move(onTimeout));
    }

private:
    class Timer final : public ClockTimer
    {
    public:
        Timer(int intervalMs, TimerRepeat repeat, std::function<void()> onTimeout)
        {
            m_timer.setInterval(intervalMs);
            m_timer.setSingleShot(repeat == TimerRepeat::Once);
            QObject::connect(&m_timer, &QTimer::timeout, std::move(onTimeout));
        }
        void start() override { m_timer.start(); }
        void stop() override { m_timer.stop(); }
        bool isActive() const override { return m_timer.isActive(); }
        void setInterval(int intervalMs) override { m_timer.setInterval(intervalMs); }

    private:
        QTimer m_timer;
    };
};

// The one system clock, for code that has none injected.
inline const Clock& systemClock()
{
    static const SystemClock clock;
    return clock;
}

} // namespace corvane::core
