#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
double ReadManual(void* userData)
{
    return *static_cast<const double*>(userData);
}
}

// One test: the first reading of the process happens here and nowhere else in this program.
// Repeated runs (--gtest_repeat) read a clock that started on the first run, so the zero reading
// is checked on that run only and the origin is checked against a steady clock started with it.
TEST(TimeSinceStartupTests, StartsAtZeroRisesAndTakesAManualSource)
{
    static bool s_FirstRun = true;
    static const std::chrono::steady_clock::time_point s_Origin = std::chrono::steady_clock::now();
    if (s_FirstRun)
    {
        EXPECT_EQ(GetTimeSinceStartup(), 0.0);
    }
    s_FirstRun = false;
    const double a = GetTimeSinceStartup();
    const double b = GetTimeSinceStartup();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);

    double manual = 1234.5;
    SetTimeSinceStartupSource(&ReadManual, &manual);
    EXPECT_EQ(GetTimeSinceStartup(), 1234.5);
    manual = 0.25;
    EXPECT_EQ(GetTimeSinceStartup(), 0.25) << "readings pass unchanged, even backwards";

    SetTimeSinceStartupSource(nullptr, nullptr);
    const double c = GetTimeSinceStartup();
    const double sinceOrigin = std::chrono::duration<double>(std::chrono::steady_clock::now() - s_Origin).count();
    EXPECT_GE(c, b) << "the monotonic clock keeps its first origin";
    EXPECT_LT(c, sinceOrigin + 1.0) << "no new origin earlier than the first reading";
}
