/*
 * Turns Unix time into ticks by scaling and then adding the epoch offset.
 */
#include "Runtime/Utilities/DateTime.h"

#include <sys/time.h>

int64_t GetCurrentTimeTicks()
{
    timeval now;
    gettimeofday(&now, nullptr);
    // One microsecond is 10 ticks.
    return int64_t(now.tv_sec) * kTicksPerSecond + int64_t(now.tv_usec) * 10 + kUnixEpochTicks;
}

void UnixSecondsToTicks(int64_t unixSeconds, int64_t& ticks)
{
    ticks = unixSeconds * kTicksPerSecond + kUnixEpochTicks;
}
