#pragma once
// The clocks every analytics wait, timer, expiry and stamp reads: seconds since start-up (the
// engine's monotonic clock) and the wall clock in Unix milliseconds. Tests set their own; a
// null hook restores the real clock. Any thread.
#include <cstdint>

double GetAnalyticsTimeSinceStartup();
uint64_t GetAnalyticsWallClockMs();

struct AnalyticsClockHooks
{
    double (*timeSinceStartup)() = nullptr;
    uint64_t (*wallClockMs)() = nullptr;
};
// Set before the service starts and reset after it stopped (not while its jobs run).
void SetAnalyticsClockForTests(const AnalyticsClockHooks& hooks);
