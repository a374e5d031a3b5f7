/*
 * Tells whether an evaluation has used up its wall or processor budget, unless a processor floor
 * still holds that answer back. Modifiers return adjusted copies; passed() asks budgetPassed()
 * first and the floor second. Both cache the next wall time worth a processor clock read in
 * mutable members, so even a const call can change state.
 */
#include "engine/regex/Deadline.h"

#include <ctime>

namespace corvane::regex {

CpuClock::time_point CpuClock::now()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

Deadline Deadline::after(std::chrono::nanoseconds cpu, std::chrono::nanoseconds wall)
{
    Deadline deadline;
    const auto now = WallClock::now();
    deadline.m_wallEnd = now + wall;
    deadline.m_countsCpu = true;
    deadline.m_cpuEnd = CpuClock::now() + cpu;
    deadline.m_nextCpuCheck = now + cpu;
    return deadline;
}

Deadline Deadline::sooner(WallClock::time_point wallEnd) const
{
    Deadline deadline = *this;
    if (wallEnd < deadline.m_wallEnd)
        deadline.m_wallEnd = wallEnd;
    return deadline;
}

Deadline Deadline::notBeforeCpu(std::chrono::nanoseconds cpu) const
{
    Deadline deadline = *this;
    deadline.m_hasCpuFloor = true;
    deadline.m_cpuFloorEnd = CpuClock::now() + cpu;
    deadline.m_nextCpuFloorCheck = WallClock::now() + cpu;
    return deadline;
}

bool Deadline::passed() const
{
    if (!budgetPassed())
        return false;
    if (!m_hasCpuFloor)
        return true;
    const auto now = WallClock::now();
    if (now < m_nextCpuFloorCheck)
        return false;
    const auto left = m_cpuFloorEnd - CpuClock::now();
    if (left <= CpuClock::duration::zero()) {
        // Once met, the floor is dropped for good, so later calls follow the budget alone.
        m_hasCpuFloor = false;
        return true;
    }
    m_nextCpuFloorCheck = now + left;
    return false;
}

bool Deadline::budgetPassed() const
{
    // A default Deadline leaves here without reading a clock.
    if (m_wallEnd == WallClock::time_point::max())
        return false;
    const auto now = WallClock::now();
    if (now >= m_wallEnd)
        return true;
    if (!m_countsCpu || now < m_nextCpuCheck)
        return false;
    const auto left = m_cpuEnd - CpuClock::now();
    if (left <= CpuClock::duration::zero())
        return true;
    // If 4 ms of a 10 ms budget are spent when 10 ms of wall time have gone by, 6 ms are left and
    // the next read waits until 16 ms.
    m_nextCpuCheck = now + left;
    return false;
}

} // namespace corvane::regex
