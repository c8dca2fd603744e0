// The installed platform calls answer with the glue's own state: displays, screen, clock,
// touch records and the Game Center pump.

#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"

#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/GameCenterSocial.h"
#include "PlatformDependent/iPhonePlayer/HostDisplays.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/TestSupport/iPhoneInputTestSupport.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Platform/UIKit/UIScreen.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/NativeTouch.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // A clock source whose time is the double its context points to, so a test moves the clock by
    // writing its variable. That variable is a local of the test, which is why TearDown removes
    // the source.
    double ReadFixedClock(void* seconds) { return *static_cast<double*>(seconds); }

    class PlatformCallsIPhoneTests : public ::testing::Test
    {
    protected:
        void SetUp() override { InstallIPhonePlatformHooks(); }
        // Hooks, displays, touches and clock are shared by the whole process, so all are put back
        // whichever test ran. Display 1 is switched on again because one test turns it off, and an
        // empty table replaces the installed hooks at the end.
        void TearDown() override
        {
            SetPublishedTouchesForTests(nullptr, 0);
            SetTimeSinceStartupSource(nullptr, nullptr);
            SetHostDisplayCount(1);
            SetHostDisplayActive(1, true);
            SetHostScreenSize(0, 0);
            SetPlatformHooks(PlatformHooks{});
        }
    };
}

// Only display 1 of the three is switched off, so 0 and 2 must still answer active. The frame rate
// -1 has to arrive unchanged, not clamped or replaced.
TEST_F(PlatformCallsIPhoneTests, DisplaysScreenAndFrameRateAreTheHosts)
{
    SetHostDisplayCount(3);
    SetHostDisplayActive(1, false);
    SetHostScreenSize(750, 1334);
    EXPECT_EQ(3u, PlatformDisplayCount());
    EXPECT_TRUE(PlatformIsDisplayActive(0));
    EXPECT_FALSE(PlatformIsDisplayActive(1));
    EXPECT_TRUE(PlatformIsDisplayActive(2));
    EXPECT_EQ(750, PlatformScreenWidth());
    EXPECT_EQ(1334, PlatformScreenHeight());
    PlatformFramerateChanged(30);
    EXPECT_EQ(30, GetHostFrameRate());
    PlatformFramerateChanged(-1);
    EXPECT_EQ(-1, GetHostFrameRate());
}

// The second reading shows that the hook asks the source every time: a cached value would still
// say 42.5.
TEST_F(PlatformCallsIPhoneTests, TheClockIsTheGluesClock)
{
    double seconds = 42.5;
    SetTimeSinceStartupSource(&ReadFixedClock, &seconds);
    EXPECT_EQ(42.5, PlatformSecondsSinceStartup());
    seconds = 43.0;
    EXPECT_EQ(43.0, PlatformSecondsSinceStartup());
}

// Touches are asked for by index, not by finger id: index 1 gives finger 9. With two records index
// 2 is one past the end and must fail.
TEST_F(PlatformCallsIPhoneTests, TouchQueriesReadThePublishedRecordsAndTheResetClearsThem)
{
    NativeTouch touches[2] = {};
    touches[0].fingerId = 4;
    touches[1].fingerId = 9;
    SetPublishedTouchesForTests(touches, 2);
    ASSERT_EQ(2, PlatformTouchCount());
    NativeTouch read = {};
    ASSERT_TRUE(PlatformGetTouch(1, &read));
    EXPECT_EQ(9, read.fingerId);
    EXPECT_FALSE(PlatformGetTouch(2, &read));
    EXPECT_EQ(IPhoneIsMultiTouchEnabled(), PlatformIsMultiTouchEnabled());
    EXPECT_FALSE(PlatformIsMousePresent());

    PlatformResetTouches();
    EXPECT_EQ(0, PlatformTouchCount());
}

// Compares addresses only, so the queue itself is not run.
TEST_F(PlatformCallsIPhoneTests, TheGameCenterPumpIsTheBackEndsQueue)
{
    EXPECT_EQ(&GameCenterSocial::ProcessCallbackQueue, GetPlatformHooks().gameCenter.processCallbackQueue);
}

// The font group answers from the CoreText stand-in (fontconfig on this host, which has DejaVu
// Sans) and the language fallback table.
TEST_F(PlatformCallsIPhoneTests, FontsAreTheInstalledOnes)
{
    // The callback is a plain function pointer and cannot capture, so results come back through
    // the context pointer. Fonts differ between machines, so the test asks only for more than none
    // and for one bold upright face.
    struct Seen
    {
        int fonts = 0;
        bool dejaVuBold = false;
    } seen;
    PlatformListSystemFonts([](void* context, const PlatformFontRecord& font) {
        Seen& s = *static_cast<Seen*>(context);
        ++s.fonts;
        if (std::string(font.familyName) == "DejaVu Sans" && font.bold && !font.italic)
            s.dejaVuBold = true;
    }, &seen);
    EXPECT_GT(seen.fonts, 0);
    EXPECT_TRUE(seen.dejaVuBold);
    // The name is copied inside the receiver, so the check does not depend on the font record
    // outliving the call.
    std::string matched;
    EXPECT_TRUE(PlatformSystemFontFallback("DejaVu Sans", false, false, [](void* context, const PlatformFontRecord& font) {
        *static_cast<std::string*>(context) = font.familyName;
    }, &matched));
    EXPECT_EQ(matched, "DejaVu Sans");
    EXPECT_EQ(PlatformFontLanguageTable(), IPhoneGetLanguageTable());
}

// The crash report asks for the facts, then asks again (through the device fields) while it still
// reads the first answer's texts: those stay valid.
TEST_F(PlatformCallsIPhoneTests, AnalyticsFactsTextsOutliveTheNextAsking)
{
    ApplicationInfo& info = GetApplicationInfo();
    // The application info is shared, so a copy is kept and put back at the end. The checks are
    // EXPECT and not ASSERT, so a failure does not skip that step.
    const ApplicationInfo kept = info;
    // Texts this long do not fit inside a string object and live on the heap, where rewriting a
    // slot could free the buffer the first answer points to. Short texts could hide that mistake.
    info.bundleIdentifier = "com.example.an-identifier-long-enough-for-the-heap";
    info.bundleVersion = "1.2.3-a-build-number-long-enough-for-the-heap";
    const PlatformAnalyticsFacts first = PlatformGetAnalyticsFacts();
    const PlatformAnalyticsFacts second = PlatformGetAnalyticsFacts();
    EXPECT_STREQ("com.example.an-identifier-long-enough-for-the-heap", first.bundleIdentifier);
    EXPECT_STREQ("1.2.3-a-build-number-long-enough-for-the-heap", first.bundleVersion);
    EXPECT_STREQ(first.bundleIdentifier, second.bundleIdentifier);
    info = kept;
}

// Display P3 is offered only on a wide-colour display: the device reports wide colour and the
// screen shows P3; sRGB always; other gamuts never.
TEST_F(PlatformCallsIPhoneTests, DisplayP3IsSupportedOnlyOnAWideColourDisplay)
{
    // Asked value 0 succeeds even on a narrow display. Value 3 needs both a screen gamut of 1 and
    // a wide-colour device: the rows 0 with true and 1 with false each miss one half. Values 1 and
    // -1 fail even when both hold.
    struct Row
    {
        long screenGamut;
        bool deviceWide;
        int32_t asked;
        bool supported;
    };
    const Row rows[] = {
        { 0, false, 0, true }, { 0, true, 3, false }, { 1, false, 3, false }, { 1, true, 3, true }, { 1, true, 1, false }, { 1, true, -1, false },
    };
    const bool deviceWide = GetGraphicsCaps().metal.hasWideColor;
    for (const Row& row : rows)
    {
        UIScreen::mainScreen()->hostSetDisplayGamut(row.screenGamut);
        GetGraphicsCaps().metal.hasWideColor = row.deviceWide;
        // The three values print without separators, so a failure ending in 113 means screen gamut
        // 1, wide device, asked 3.
        EXPECT_EQ(row.supported, PlatformIsColorSpaceSupported(row.asked)) << row.screenGamut << row.deviceWide << row.asked;
    }
    UIScreen::mainScreen()->hostSetDisplayGamut(0);
    GetGraphicsCaps().metal.hasWideColor = deviceWide;
}
