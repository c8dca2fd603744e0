/*
 * Scales a tick difference to nanoseconds, then milliseconds; adding 0.5 makes truncation turn 1.6
 * into 2.
 */
#include "Runtime/PreloadManager/PreloadTiming.h"

#include "Runtime/Threads/TickClock.h"

int64_t ElapsedMillisecondsRounded(uint64_t startTicks)
{
    const uint64_t elapsed = GetTimeSinceStartupTicks() - startTicks;
    return int64_t(double(elapsed) * TicksToNanosecondsFactor() / 1000000.0 + 0.5);
}
