/*
 * Checks the fallback answers of the Platform* calls by installing an empty hook table and calling
 * them through their public functions.
 */
#include "Runtime/Interfaces/PlatformCalls.h"

#include <gtest/gtest.h>

#include <string>

// Without installed calls: one active display of no size, no touches, and a clock that runs.
TEST(PlatformCallsTests, WithoutCallsTheEngineSeesTheLeastPlatform)
{
    // The table is shared by the whole process, so hooks left by an earlier test are dropped here
    // first.
    SetPlatformHooks(PlatformHooks{});
    EXPECT_EQ(1u, PlatformDisplayCount());
    EXPECT_TRUE(PlatformIsDisplayActive(0));
    EXPECT_FALSE(PlatformIsDisplayActive(1));
    EXPECT_EQ(0, PlatformScreenWidth());
    EXPECT_EQ(0, PlatformScreenHeight());
    EXPECT_EQ(0, PlatformTouchCount());
    EXPECT_FALSE(PlatformGetTouch(0, nullptr)) << "nothing is copied";
    EXPECT_FALSE(PlatformIsMultiTouchEnabled());
    EXPECT_FALSE(PlatformIsMousePresent());
    EXPECT_EQ(KeyboardStatus::Canceled, PlatformKeyboardStatus()) << "no keyboard reads as cancelled";
    EXPECT_FALSE(PlatformKeyboardIsVisible());
    // Starting from 5 shows that the zeros are really written.
    int32_t start = 5, length = 5;
    PlatformKeyboardSelection(&start, &length);
    EXPECT_EQ(0, start);
    EXPECT_EQ(0, length);
    std::string keyboardText = "unset";
    PlatformKeyboardText([](void* context, PlatformText text) { static_cast<std::string*>(context)->assign(text.data, text.size); }, &keyboardText);
    EXPECT_EQ("", keyboardText);
    PlatformResetTouches();
    PlatformFramerateChanged(30);
    PlatformShowAlert("title", "message", "OK");

    const double first = PlatformSecondsSinceStartup();
    EXPECT_GE(first, 0.0);
    double later = first;
    // Two close readings can fall in the same clock tick, so the loop reads until the value moves;
    // the cap ends it if the clock stands still.
    for (int reads = 0; later == first && reads < 100000000; ++reads)
        later = PlatformSecondsSinceStartup();
    EXPECT_GT(later, first) << "the fallback clock runs";
}
