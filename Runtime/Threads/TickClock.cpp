#include "Runtime/Threads/TickClock.h"

#include <time.h>

namespace
{
    // CLOCK_MONOTONIC counts nanoseconds: the timebase is 1/1. Constant-initialised, so it is
    // valid for code that runs in other static constructors.
    constexpr uint32_t kTimebaseNumerator = 1;
    constexpr uint32_t kTimebaseDenominator = 1;
    double s_TicksToNanoseconds = double(kTimebaseNumerator) / double(kTimebaseDenominator);
}

uint64_t GetTimeSinceStartupTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

double TicksToNanosecondsFactor()
{
    return s_TicksToNanoseconds;
}

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    return uint64_t(s_TicksToNanoseconds * double(ticks) + 0.5);
}

double TicksToMilliseconds(uint64_t ticks)
{
    return s_TicksToNanoseconds * double(ticks) / 1000000.0;
}

double TicksToSeconds(uint64_t ticks)
{
    return s_TicksToNanoseconds * double(ticks) / 1e9;
}
