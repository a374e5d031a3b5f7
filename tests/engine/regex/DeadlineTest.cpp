// The two clocks of a deadline, and the processor floor that holds it back on a busy machine.

#include "engine/regex/Deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvane::regex {
namespace {

using namespace std::chrono_literals;

// Spends about `cpu` of this thread's processor time.
void burn(std::chrono::nanoseconds cpu)
{
    const auto end = CpuClock::now() + cpu;
    volatile unsigned sink = 0;
    while (CpuClock::now() < end)
        for (unsigned i = 0; i < 1000; ++i)
            sink = sink + i;
}

TEST(Deadline, PassesOnWhicheverClockRunsOutFirst)
{
    EXPECT_FALSE(Deadline().passed());

    const Deadline waiting = Deadline::after(1h, 5ms);
    std::this_thread::sleep_for(10ms); // the wall clock runs out without the processor
    EXPECT_TRUE(waiting.passed());

    const Deadline working = Deadline::after(5ms, 1h);
    burn(10ms);
    EXPECT_TRUE(working.passed());
}

// A thread that waits (as it does behind other programs) keeps its floor: the deadline passes only
// once the thread has had that much processor time, and then at once.
TEST(Deadline, ProcessorFloorHoldsBackAnExpiredDeadline)
{
    const Deadline floored = Deadline::after(1h, 1ms).notBeforeCpu(20ms);
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(floored.passed());
    burn(25ms);
    EXPECT_TRUE(floored.passed());

    const Deadline endless = Deadline().notBeforeCpu(1ms);
    burn(2ms);
    EXPECT_FALSE(endless.passed()); // a floor never brings a deadline forward
}

} // namespace
} // namespace corvane::regex
