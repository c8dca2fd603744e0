/*
 * Checks how view reports, back buffer sizes and game requests combine into the answered
 * orientation, safe area and sizes. The state under test outlives each test and each manager, so
 * tests set the view size they need, and those that depend on requests clear pending ones first. A
 * test that requests a size withdraws it with -1 x -1 before it ends, because the others expect
 * the view's or the back buffer's size.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "Platform/UIKit/UIApplication.h"

#include <gtest/gtest.h>


namespace
{
    // The platform's manager for one test, made and destroyed as start-up and shut-down do.
    struct ScopedScreenManager
    {
        ScopedScreenManager() { CreateScreenManager(); }
        // Being a destructor, it also runs when an ASSERT leaves the test early.
        ~ScopedScreenManager() { DestroyScreenManager(); }
        // A copy's destructor would take the manager down while the first object still stands for
        // it.
        ScopedScreenManager(const ScopedScreenManager&) = delete;
        ScopedScreenManager& operator=(const ScopedScreenManager&) = delete;
    };
}

TEST(ScreenStateTests, TheViewsShapeWinsOverAStaleOrientation)
{
    struct Row { uint32_t width, height; int reported, current; };
    // The first four rows have a shape that contradicts the reported code, the next two agree with
    // it, and the square ones fit either way and keep their code.
    const Row rows[] = {
        { 2436, 1125, 1, 3 }, { 2436, 1125, 2, 4 }, { 1125, 2436, 3, 2 }, { 1125, 2436, 4, 1 },
        { 1125, 2436, 1, 1 }, { 2436, 1125, 3, 3 }, { 1000, 1000, 2, 2 }, { 1000, 1000, 4, 4 },
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.current, TrelmUpdateScreenSize(row.width, row.height, row.reported)) << row.width << "x" << row.height << " as " << row.reported;
        // Holds only while no request is pending, since a pending code would be answered instead.
        EXPECT_EQ(row.current, TrelmGetScreenOrientation());
        // With no size requested, the screen takes the view's.
        EXPECT_EQ(int(row.width), GetHostScreenWidth());
        EXPECT_EQ(int(row.height), GetHostScreenHeight());
    }
    // An unknown orientation keeps the screen size.
    EXPECT_EQ(0, TrelmUpdateScreenSize(640, 480, 0));
    // Left by the last row; the 640 x 480 of the unknown orientation went to the view size alone.
    EXPECT_EQ(1000, GetHostScreenWidth());
    int width = 0, height = 0;
    // Without a request this falls back to the screen's size, not to the view's 640 x 480.
    TrelmGetRequestedRenderingSize(&width, &height);
    EXPECT_EQ(1000, width);
    EXPECT_EQ(1000, height);
}

TEST(ScreenStateTests, TheSafeAreaIsScaledFromTheViewToTheScreen)
{
    // View and screen are now equal, so the first read gives the area back unscaled.
    TrelmUpdateScreenSize(1125, 2436, 1);
    TrelmSetSafeArea(0, 102, 1125, 2202);
    TrelmSafeArea area = TrelmGetScreenSafeArea();
    EXPECT_EQ(0, area.x);
    EXPECT_EQ(102, area.y);
    EXPECT_EQ(1125, area.width);
    EXPECT_EQ(2202, area.height);
    // A back buffer of 750 x 1624: 102 x 1624 / 2436 = 68, 2202 x 1624 / 2436 = 1468.
    TrelmSetScreenSize(750, 1624);
    // The view is still 1125 x 2436, and the stored area is scaled again on this read without
    // being set anew.
    area = TrelmGetScreenSafeArea();
    EXPECT_EQ(0, area.x);
    EXPECT_EQ(68, area.y);
    EXPECT_EQ(750, area.width);
    EXPECT_EQ(1468, area.height);
}

TEST(ScreenStateTests, OrientationRequestsArePendingUntilCleared)
{
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPhone10,3")); // no upside down on this model
    // Drops whatever an earlier test left pending, so that the first refusal below can be told
    // from an old request.
    TrelmClearOrientationRequest();
    TrelmUpdateScreenSize(750, 1334, 1);
    ScopedScreenManager scoped;
    ScreenManagerIPhone& screen = GetScreenManagerIPhone();

    // The device refuses upside down: nothing is recorded, the current orientation stays.
    screen.RequestOrientation(2);
    // The code asked for is kept although the device refused it.
    EXPECT_EQ(2, screen.GetRequestedOrientation());
    EXPECT_FALSE(TrelmOrientationRequestPending());
    EXPECT_EQ(1, TrelmGetScreenOrientation());
    // Codes beyond the mask's bits are refused the same way.
    for (int code : { -1, 0, 6, 40 })
    {
        // None of these lies in 1 to 4 and none is 5, so they are turned away before the device's
        // mask is consulted.
        screen.RequestOrientation(code);
        EXPECT_FALSE(TrelmOrientationRequestPending()) << code;
    }

    screen.RequestOrientation(3);
    EXPECT_TRUE(TrelmOrientationRequestPending());
    EXPECT_FALSE(TrelmIsAutorotating());
    EXPECT_EQ(3, TrelmGetScreenOrientation()) << "the pending request is answered";
    screen.RequestOrientation(5);
    EXPECT_TRUE(TrelmIsAutorotating());
    // Auto-rotation is answered as code 5 itself while pending, not as the orientation the view
    // has.
    EXPECT_EQ(5, TrelmGetScreenOrientation());
    TrelmClearOrientationRequest();
    EXPECT_FALSE(TrelmOrientationRequestPending());
    EXPECT_TRUE(TrelmIsAutorotating()) << "the last accepted request stays auto-rotation";
    // The view was last reported as 1, and that shows again once nothing is pending.
    EXPECT_EQ(1, TrelmGetScreenOrientation());

    // The allowed set: bit 1 << (code - 1), each change marks it changed.
    screen.SetAllowedOrientation(8, true);
    EXPECT_TRUE(TrelmAllowedOrientationsChanged());
    // Bit 8 is 1 << (4 - 1), so it stands for code 4.
    EXPECT_TRUE(TrelmIsOrientationAllowed(4));
    screen.SetAllowedOrientation(8, false);
    EXPECT_FALSE(TrelmIsOrientationAllowed(4));
    // Resets the change mark only; the allowed set keeps its bits.
    TrelmClearOrientationRequest();
    EXPECT_FALSE(TrelmAllowedOrientationsChanged());
    // Codes 0 and 5 lie outside 1 to 4 and are refused whatever the set holds.
    EXPECT_FALSE(TrelmIsOrientationAllowed(0));
    EXPECT_FALSE(TrelmIsOrientationAllowed(5));
    DeviceInfoHost::ResetMachineName();
}

TEST(ScreenManagerIPhoneTests, ItAnswersFromThePlatformsState)
{
    ScopedScreenManager scoped;
    ScreenManagerIPhone& screen = GetScreenManagerIPhone();
    // The view reports 375 x 812 points as pixels; the back buffer is 750 x 1624.
    TrelmUpdateScreenSize(375, 812, 1);
    // The screen is twice the view in both directions: 34 becomes 68, 744 becomes 1488 and 375
    // becomes 750.
    TrelmSetSafeArea(0, 34, 375, 744);
    // Has to follow TrelmUpdateScreenSize, which sets the screen to the view's 375 x 812.
    TrelmSetScreenSize(750, 1624);
    const Rectf area = screen.GetSafeArea();
    EXPECT_EQ(0, area.x);
    EXPECT_EQ(68, area.y);
    EXPECT_EQ(750, area.width);
    EXPECT_EQ(1488, area.height);
    // Width and height are the back buffer's, not the view's.
    EXPECT_EQ(750, screen.GetWidth());
    EXPECT_EQ(1624, screen.GetHeight());
    const Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(750, current.width);
    EXPECT_EQ(30, current.refreshRate) << "whatever the display does";

    // The 300 is not kept. Any value but -1 only lets the idle timer run, and that reads back as
    // 15.
    screen.SetSleepTimeout(300);
    EXPECT_EQ(15, screen.GetSleepTimeout());
    EXPECT_FALSE(UIApplication::sharedApplication()->isIdleTimerDisabled());
    screen.SetSleepTimeout(-1);
    EXPECT_EQ(-1, screen.GetSleepTimeout());
    EXPECT_TRUE(UIApplication::sharedApplication()->isIdleTimerDisabled());
    // Also leaves the shared application with its idle timer running for later tests.
    screen.SetSleepTimeout(0);
    EXPECT_EQ(15, screen.GetSleepTimeout());
    EXPECT_TRUE(screen.SetResolutionImmediate(1, 1, -1, -1)) << "nothing to refuse";
}

TEST(ScreenManagerIPhoneTests, ARequestedSizeIsTurnedToThePendingOrCurrentOrientation)
{
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPhone10,3"));
    TrelmClearOrientationRequest();
    TrelmUpdateScreenSize(750, 1334, 1);
    ScopedScreenManager scoped;
    ScreenManagerIPhone& screen = GetScreenManagerIPhone();
    // A row with an orientation requests only that, and its width and height go unused; a row with
    // 0 requests only the size.
    struct Case
    {
        const char* name;
        int orientation;
        int width, height;
        int renderWidth, renderHeight;
    };
    // 0 leaves the orientation as it is.
    const Case cases[] = {
        {"portrait, landscape-sized request", 0, 1334, 750, 750, 1334},
        {"portrait, portrait-sized request", 0, 640, 1136, 640, 1136},
        {"landscape request re-checks the size", 3, 0, 0, 1136, 640},
        {"landscape, portrait-sized request", 0, 750, 1334, 1334, 750},
    };
    // The rows build on each other. The third requests landscape and turns the second row's 640 x
    // 1136 into 1136 x 640; that request stays pending, so the fourth row's 750 x 1334 is turned
    // although the view is still portrait.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.orientation != 0)
            screen.RequestOrientation(c.orientation);
        else
            screen.RequestResolution(c.width, c.height, -1, -1);
        int width = 0, height = 0;
        TrelmGetRequestedRenderingSize(&width, &height);
        EXPECT_EQ(c.renderWidth, width);
        EXPECT_EQ(c.renderHeight, height);
    }
    // No size requested: the screen's again.
    screen.RequestResolution(-1, -1, -1, -1);
    int width = 0, height = 0;
    TrelmGetRequestedRenderingSize(&width, &height);
    // The screen was never made again, so its width is still the 750 of the portrait view, even
    // with landscape pending.
    EXPECT_EQ(750, width);
    // The landscape request of the third row would otherwise still be answered in later tests.
    TrelmClearOrientationRequest();
    DeviceInfoHost::ResetMachineName();
}

TEST(ScreenManagerIPhoneTests, ARequestedSizeOutlivesTheFrameAndFollowsTheViewsTurns)
{
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPhone10,3"));
    TrelmClearOrientationRequest();
    TrelmUpdateScreenSize(1334, 750, 3);
    ScopedScreenManager scoped;
    ScreenManagerIPhone& screen = GetScreenManagerIPhone();
    // Takes the rendering size and the screen size apart, because a request changes the first at
    // once and the second only when the view or the back buffer is reported.
    auto expectSizes = [](const char* when, int renderWidth, int renderHeight, int screenWidth, int screenHeight) {
        int width = 0, height = 0;
        TrelmGetRequestedRenderingSize(&width, &height);
        EXPECT_EQ(renderWidth, width) << when;
        EXPECT_EQ(renderHeight, height) << when;
        EXPECT_EQ(screenWidth, GetHostScreenWidth()) << when;
        EXPECT_EQ(screenHeight, GetHostScreenHeight()) << when;
    };

    screen.RequestResolution(640, 360, -1, -1);
    // Uses up the base's request; the size kept by the platform layer has to survive it.
    EXPECT_TRUE(screen.ApplyPendingResolution());
    expectSizes("applied by the frame, before the surface is made again", 640, 360, 1334, 750);
    TrelmSetScreenSize(640, 360);
    // A layout of the same view keeps the screen at the requested size.
    TrelmUpdateScreenSize(1334, 750, 3);
    // Without the kept request this layout would have put the screen back to 1334 x 750.
    expectSizes("after a layout", 640, 360, 640, 360);
    // The frame cleared the base's request; an orientation request turns the one kept here.
    screen.RequestOrientation(1);
    // The pending code 1 turns 640 x 360 into 360 x 640, while the screen waits for the next
    // report.
    expectSizes("portrait requested", 360, 640, 640, 360);
    TrelmClearOrientationRequest();
    TrelmUpdateScreenSize(750, 1334, 1);
    expectSizes("turned to portrait", 360, 640, 360, 640);
    // A view turned back (reported with the stale orientation) turns the request back.
    TrelmUpdateScreenSize(1334, 750, 1);
    // A wide view reported as 1 is taken as 3, and that landscape code swaps 360 x 640 back.
    expectSizes("turned back to landscape", 640, 360, 640, 360);

    // Only a width: the height is the view's.
    screen.RequestResolution(800, -1, -1, -1);
    // With one side at -1 the request is never swapped, so 800 stays the width and the view gives
    // 750.
    TrelmUpdateScreenSize(1334, 750, 3);
    expectSizes("a width alone", 800, 750, 800, 750);
    screen.RequestResolution(-1, -1, -1, -1);
    // Withdrawing the request leaves the screen at 800 x 750; only this new report brings back the
    // view's size.
    TrelmUpdateScreenSize(1334, 750, 3);
    expectSizes("no request", 1334, 750, 1334, 750);
    DeviceInfoHost::ResetMachineName();
}
