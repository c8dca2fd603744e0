/*
 * Answers a clock read from its test hook when one is set, otherwise from the engine's ticks or
 * the system clock. Each hook is its own atomic, so readers take no lock and one clock can be
 * replaced while the other stays real.
 */
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"

#include "Runtime/Threads/TickClock.h"

#include <atomic>
#include <chrono>

namespace
{
    std::atomic<double (*)()> s_TimeSinceStartup{nullptr};
    std::atomic<uint64_t (*)()> s_WallClockMs{nullptr};
}

double GetAnalyticsTimeSinceStartup()
{
    if (double (*hook)() = s_TimeSinceStartup.load(std::memory_order_acquire))
        return hook();
    return TicksToSeconds(GetTimeSinceStartupTicks());
}

uint64_t GetAnalyticsWallClockMs()
{
    if (uint64_t (*hook)() = s_WallClockMs.load(std::memory_order_acquire))
        return hook();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetAnalyticsClockForTests(const AnalyticsClockHooks& hooks)
{
    // Two separate stores: a read between them would pair the new start-up clock with the old wall
    // clock.
    s_TimeSinceStartup.store(hooks.timeSinceStartup, std::memory_order_release);
    s_WallClockMs.store(hooks.wallClockMs, std::memory_order_release);
}
