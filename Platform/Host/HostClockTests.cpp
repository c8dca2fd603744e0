#include "Platform/Host/HostClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(HostClockTests, FixedClockAdvancedBySecondsStaysOnWholeTicks)
{
    // The headless display link advances 1/rate s per frame: frame k must read exactly k/rate.
    for (double rate : { 30.0, 60.0 })
    {
        HostClock::UseFixed(rate);
        for (int frame = 1; frame <= 300; ++frame)
        {
            HostClock::AdvanceSeconds(1.0 / rate);
            ASSERT_EQ(frame / rate, HostClock::SecondsSinceStartup()) << "rate " << rate;
        }
    }
    HostClock::UseFixed(30.0);
    HostClock::AdvanceSeconds(1.0 / 60.0);
    HostClock::AdvanceSeconds(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(1.0 / 30.0, HostClock::SecondsSinceStartup());
    HostClock::UseReal();
}

TEST(HostClockTests, FixedClockReadsTickOverRate)
{
    HostClock::UseFixed(30.0);
    EXPECT_EQ(0.0, HostClock::SecondsSinceStartup());
    for (int tick = 1; tick <= 90; ++tick)
    {
        HostClock::AdvanceTick();
        ASSERT_DOUBLE_EQ(tick / 30.0, HostClock::SecondsSinceStartup());
    }
    HostClock::UseReal();
}

namespace
{
    double ReadReplay(void* value) { return *static_cast<double*>(value); }
}

TEST(HostClockTests, ReplayedReadingsPassUnchanged)
{
    double value = 12.25;
    HostClock::UseReplayed(&ReadReplay, &value);
    EXPECT_EQ(12.25, HostClock::SecondsSinceStartup());
    HostClock::UseReplayed(nullptr, nullptr);
}

// The real clock's first reading in the process is 0 exactly (no other test reads it); readers on several threads
// see it go forward only.
TEST(HostClockTests, RealClockStartsAtZeroAndNeverGoesBack)
{
    HostClock::UseReal();
    static bool s_FirstRun = true; // repeated runs read a clock that started long ago
    if (s_FirstRun)
    {
        EXPECT_EQ(0.0, HostClock::SecondsSinceStartup());
    }
    s_FirstRun = false;
    std::atomic<bool> backwards{ false };
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            double last = 0.0;
            for (int i = 0; i < 20000; ++i)
            {
                const double now = HostClock::SecondsSinceStartup();
                if (now < last)
                    backwards = true;
                last = now;
            }
        });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_FALSE(backwards.load());
    EXPECT_GT(HostClock::SecondsSinceBoot(), HostClock::SecondsSinceStartup());
}
