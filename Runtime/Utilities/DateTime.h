#pragma once
// Time stamps in ticks: 100-nanosecond units since 0001-01-01 00:00 (int64). 0 ticks is what
// file-system handlers report when they have no time for a file. Any thread.

#include <cstdint>

constexpr int64_t kTicksPerSecond = 10000000;
// 1970-01-01 00:00 in ticks.
constexpr int64_t kUnixEpochTicks = 621355968000000000;

// The wall-clock time now.
int64_t GetCurrentTimeTicks();
void UnixSecondsToTicks(int64_t unixSeconds, int64_t& ticks);
