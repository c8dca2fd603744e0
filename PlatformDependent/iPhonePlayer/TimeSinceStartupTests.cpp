#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

#include <gtest/gtest.h>

namespace
{
double ReadManual(void* userData)
{
    return *static_cast<const double*>(userData);
}
}

// One test: the first reading of the process happens here and nowhere else in this program.
TEST(TimeSinceStartupTests, StartsAtZeroRisesAndTakesAManualSource)
{
    EXPECT_EQ(GetTimeSinceStartup(), 0.0);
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
    EXPECT_GE(c, b) << "the monotonic clock keeps its first origin";
    EXPECT_LT(c, 60.0);
}
