#include "Runtime/Interfaces/PlatformCalls.h"

#include <gtest/gtest.h>

// Without installed calls: one active display of no size, no touches, and a clock that runs.
TEST(PlatformCallsTests, WithoutCallsTheEngineSeesTheLeastPlatform)
{
    SetPlatformCalls(PlatformCalls{});
    EXPECT_EQ(1u, PlatformDisplayCount());
    EXPECT_TRUE(PlatformIsDisplayActive(0));
    EXPECT_FALSE(PlatformIsDisplayActive(1));
    EXPECT_EQ(0, PlatformScreenWidth());
    EXPECT_EQ(0, PlatformScreenHeight());
    EXPECT_EQ(0, PlatformTouchCount());
    EXPECT_FALSE(PlatformGetTouch(0, nullptr)) << "nothing is copied";
    EXPECT_FALSE(PlatformIsMultiTouchEnabled());
    EXPECT_FALSE(PlatformIsMousePresent());
    PlatformResetTouches();
    PlatformFramerateChanged(30);
    PlatformShowAlert("title", "message", "OK");

    const double first = PlatformSecondsSinceStartup();
    EXPECT_GE(first, 0.0);
    double later = first;
    for (int reads = 0; later == first && reads < 100000000; ++reads)
        later = PlatformSecondsSinceStartup();
    EXPECT_GT(later, first) << "the fallback clock runs";
}
