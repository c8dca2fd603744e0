#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "PlatformDependent/iPhonePlayer/HostScreen.h"

#include <gtest/gtest.h>

TEST(ScreenStateTests, TheViewsShapeWinsOverAStaleOrientation)
{
    struct Row { uint32_t width, height; int reported, current; };
    const Row rows[] = {
        { 2436, 1125, 1, 3 }, { 2436, 1125, 2, 4 }, { 1125, 2436, 3, 2 }, { 1125, 2436, 4, 1 },
        { 1125, 2436, 1, 1 }, { 2436, 1125, 3, 3 }, { 1000, 1000, 2, 2 }, { 1000, 1000, 4, 4 },
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.current, TrelmUpdateScreenSize(row.width, row.height, row.reported)) << row.width << "x" << row.height << " as " << row.reported;
        EXPECT_EQ(row.current, TrelmGetScreenOrientation());
        EXPECT_EQ(int(row.width), GetHostScreenWidth());
        EXPECT_EQ(int(row.height), GetHostScreenHeight());
    }
    // An unknown orientation keeps the screen size.
    EXPECT_EQ(0, TrelmUpdateScreenSize(640, 480, 0));
    EXPECT_EQ(1000, GetHostScreenWidth());
    int width = 0, height = 0;
    TrelmGetRequestedRenderingSize(&width, &height);
    EXPECT_EQ(1000, width);
    EXPECT_EQ(1000, height);
}

TEST(ScreenStateTests, TheSafeAreaIsScaledFromTheViewToTheScreen)
{
    TrelmUpdateScreenSize(1125, 2436, 1);
    TrelmSetSafeArea(0, 102, 1125, 2202);
    TrelmSafeArea area = TrelmGetScreenSafeArea();
    EXPECT_EQ(0, area.x);
    EXPECT_EQ(102, area.y);
    EXPECT_EQ(1125, area.width);
    EXPECT_EQ(2202, area.height);
    // A back buffer of 750 x 1624: 102 x 1624 / 2436 = 68, 2202 x 1624 / 2436 = 1468.
    TrelmSetScreenSize(750, 1624);
    area = TrelmGetScreenSafeArea();
    EXPECT_EQ(0, area.x);
    EXPECT_EQ(68, area.y);
    EXPECT_EQ(750, area.width);
    EXPECT_EQ(1468, area.height);
}
