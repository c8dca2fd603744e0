/*
 * Checks the clock against a real sleep: the ticks must advance, cover at least the 20 ms slept
 * and stay under 10 seconds.
 */
#include "Runtime/Threads/TickClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(TickClockTests, TicksAdvanceWithRealTime)
{
    const uint64_t start = GetTimeSinceStartupTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t end = GetTimeSinceStartupTicks();
    ASSERT_GT(end, start);
    EXPECT_GE(TicksToMilliseconds(end - start), 20.0);
    EXPECT_LT(TicksToSeconds(end - start), 10.0);
}
