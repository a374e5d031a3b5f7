#pragma once

// Deadline: when a bounded evaluation must give up, counted on two clocks at once: the wall clock
// (so an evaluation that waits for the processor behind other programs still ends) and, optionally,
// the processor time of the calling thread (so a busy machine does not end early what an idle one
// would have to stop anyway).
//
// Invariants:
// - reading the wall clock is cheap, reading a thread's processor time is not (a system call): the
//   processor clock is read only once the wall clock shows that the processor budget could have run
//   out, and then again only after as much wall time as was left of it (a thread's processor time
//   never runs faster than the wall clock);
// - a Deadline belongs to one thread: its processor mark is that thread's clock; copies are
//   independent;
// - a processor floor (notBeforeCpu) holds the deadline back, on both clocks, until the thread has
//   had that much processor time: on a loaded machine the wall clock runs out while the evaluation
//   waits, and without a floor it would give up before doing anything at all.

#include <chrono>

namespace corvane::regex {

// Processor time consumed by the calling thread.
struct CpuClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<CpuClock>;
    static constexpr bool is_steady = true;
    static time_point now();
};

using WallClock = std::chrono::steady_clock;

class Deadline
{
public:
    // Never passes.
    Deadline() = default;

    // Passes `wall` from now, or once this thread has spent `cpu` of processor time from now.
    static Deadline after(std::chrono::nanoseconds cpu, std::chrono::nanoseconds wall);

    // The same deadline, brought forward on the wall clock to `wallEnd` if that is sooner.
    Deadline sooner(WallClock::time_point wallEnd) const;

    // The same deadline, except that it does not pass before this thread has spent `cpu` of
    // processor time from now.
    Deadline notBeforeCpu(std::chrono::nanoseconds cpu) const;

    bool passed() const;
    WallClock::time_point wallEnd() const { return m_wallEnd; }

private:
    bool budgetPassed() const;

    WallClock::time_point m_wallEnd = WallClock::time_point::max();
    bool m_countsCpu = false;
    CpuClock::time_point m_cpuEnd;
    mutable WallClock::time_point m_nextCpuCheck = WallClock::time_point::max();
    mutable bool m_hasCpuFloor = false;
    CpuClock::time_point m_cpuFloorEnd;
    mutable WallClock::time_point m_nextCpuFloorCheck;
};

} // namespace corvane::regex
