#pragma once

// Clock: the wall-clock time that pauses are measured against, injected so that tests move time
// instead of sleeping.

#include <QDateTime>
#include <QtGlobal>

namespace corvane::core {

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since the Unix epoch.
    virtual qint64 nowMs() const = 0;
};

class SystemClock final : public Clock
{
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

} // namespace corvane::core
