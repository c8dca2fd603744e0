/*
 * Gives the seconds since start-up from one of three sources picked by an atomic mode: the
 * boot-time clock, a tick count divided by a rate, or a callback. The real clock counts from a
 * base that its first reading sets, and that base survives mode changes. The Use functions store
 * their data first and the mode last.
 */
#include "Platform/Host/HostClock.h"

#include <atomic>
#include <cstdint>
#include <time.h>

namespace
{
    enum class ClockMode { kReal, kFixed, kReplayed };

    std::atomic<ClockMode> s_Mode{ ClockMode::kReal };
    constexpr int64_t kNoBase = -1;
    std::atomic<int64_t> s_RealBaseNanoseconds{ kNoBase };
    std::atomic<double> s_Ticks{ 0.0 }; // whole ticks stay exact: k / rate
    std::atomic<double> s_TicksPerSecond{ 30.0 };
    std::atomic<HostClock::Source> s_Source{ nullptr };
    std::atomic<void*> s_SourceUserData{ nullptr };

    int64_t BootNanoseconds()
    {
        timespec now;
        clock_gettime(CLOCK_BOOTTIME, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    double RealSeconds()
    {
        const int64_t now = BootNanoseconds();
        int64_t base = s_RealBaseNanoseconds.load(std::memory_order_acquire);
        // The first reader sets the base; a racing one reads the winner's.
        if (base == kNoBase && s_RealBaseNanoseconds.compare_exchange_strong(base, now, std::memory_order_acq_rel))
            return 0.0;
        // A racing reader may have taken its time just before the winner's base, so a negative
        // difference reads as 0.
        const int64_t elapsed = now - base;
        return elapsed > 0 ? static_cast<double>(elapsed) * 1e-9 : 0.0;
    }
}

double HostClock::SecondsSinceStartup()
{
    switch (s_Mode.load(std::memory_order_acquire))
    {
    case ClockMode::kFixed:
        return s_Ticks.load(std::memory_order_acquire) / s_TicksPerSecond.load(std::memory_order_relaxed);
    case ClockMode::kReplayed:
    {
        void* userData = s_SourceUserData.load(std::memory_order_acquire);
        if (Source source = s_Source.load(std::memory_order_acquire))
            return source(userData);
        return RealSeconds();
    }
    case ClockMode::kReal:
        break;
    }
    return RealSeconds();
}

void HostClock::UseReal()
{
    // The base is kept, so real readings go on from the first one and do not restart at 0.
    s_Mode.store(ClockMode::kReal, std::memory_order_release);
}

void HostClock::UseFixed(double ticksPerSecond)
{
    // A rate of zero, below zero or NaN becomes 30, which keeps the division in
    // SecondsSinceStartup valid.
    s_TicksPerSecond.store(ticksPerSecond > 0.0 ? ticksPerSecond : 30.0, std::memory_order_relaxed);
    s_Ticks.store(0.0, std::memory_order_release);
    // Stored last with release, so a reader that sees kFixed also sees the rate and the cleared
    // count.
    s_Mode.store(ClockMode::kFixed, std::memory_order_release);
}

void HostClock::AdvanceTick()
{
    s_Ticks.fetch_add(1.0, std::memory_order_acq_rel);
}

void HostClock::AdvanceSeconds(double seconds)
{
    // Half a second at 30 ticks per second adds 15 ticks.
    s_Ticks.fetch_add(seconds * s_TicksPerSecond.load(std::memory_order_relaxed), std::memory_order_acq_rel);
}

void HostClock::UseReplayed(Source source, void* userData)
{
    s_SourceUserData.store(userData, std::memory_order_release);
    s_Source.store(source, std::memory_order_release);
    s_Mode.store(source != nullptr ? ClockMode::kReplayed : ClockMode::kReal, std::memory_order_release);
}

double HostClock::RealSecondsSinceStartup()
{
    // Shares its base with SecondsSinceStartup, so whichever reads the real clock first sets the
    // zero for both.
    return RealSeconds();
}

double HostClock::SecondsSinceBoot()
{
    // Neither uses nor sets the base.
    return static_cast<double>(BootNanoseconds()) * 1e-9;
}
