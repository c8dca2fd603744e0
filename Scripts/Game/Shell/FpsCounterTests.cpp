// The frame-rate display on the scripted clock: its value, colour and refresh window at several
// rates and time scales, a counter without a display, and the log gate.
#include "Scripts/Game/Shell/FpsCounter.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace FpsCounterTest
{
using namespace GameTest;
using Game::FpsCounter;
using Game::LogGate;
using Strings = std::vector<std::string>;

class FpsCounterTests : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        TE::GameObject* object = NewObject("Fps");
        display = object->AddComponent<Pennaro::pnroTextMesh>();
        counter = object->AddComponent<FpsCounter>();
        // The field belongs to a collected object, so the reference is stored through the
        // collector. It must be set before the first frame, or Start would find no display and
        // switch the counter off.
        Tarnix::Collector::StoreReference(&counter->display, display);
    }
    void TearDown() override
    {
        // The time scale and the gate are global and would otherwise carry over into the next
        // test.
        TE::Time::SetTimeScale(1.0f);
        LogGate::enabled = true;
        GameFixture::TearDown();
    }
    // The frames (counted from 1) in which the display changed, over `count` frames; its last text
    // and colour.
    std::vector<int> RefreshFrames(int count)
    {
        std::vector<int> refreshed;
        for (int n = 1; n <= count; ++n)
        {
            // Blanking the text before each frame makes a refresh visible even when the counter
            // writes the same value again.
            display->set_content(Text(""));
            Frame();
            if (!Utf8(display->get_content()).empty())
            {
                refreshed.push_back(n);
                // Kept here because the display itself is blank again by the next frame.
                shown = Utf8(display->get_content());
            }
        }
        return refreshed;
    }

    Pennaro::pnroTextMesh* display = nullptr;
    FpsCounter* counter = nullptr;
    std::string shown;
};

bool SameColour(TE::Color a, TE::Color b)
{
    // Exact comparison is enough: the colours are fixed constants that are passed on, not
    // calculated.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(FpsCounterTests, DefaultsOfTheTable)
{
    EXPECT_EQ(0.5f, counter->interval);
    EXPECT_EQ(0.0f, counter->accumulated);
    EXPECT_EQ(0, counter->frames);
    Frame();
    EXPECT_TRUE(counter->GetEnabled());
}

TEST_F(FpsCounterTests, RatesColoursAndWindows)
{
    struct Case
    {
        const char* name;
        double step;
        float timeScale;
        int frames;
        // Worked from the game time of a frame: at 25 fps twelve frames are 0.48 s and the
        // thirteenth passes 0.5 s, then the count starts afresh, giving 13 and 26. At 8 fps four
        // frames are exactly 0.5 s. At half speed a 1/64 s frame adds 1/128 s, so 64 frames fill
        // the window.
        std::vector<int> refreshed;
        const char* text;
        TE::Color colour;
    };
    const TE::Color green{0.0f, 1.0f, 0.0f, 1.0f};
    const TE::Color yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    const TE::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    const Case cases[] = {
        {"60 fps every 0.5 s", 1.0 / 60.0, 1.0f, 90, {30, 60, 90}, "60 FPS", green},
        // Frames of 1/64 s keep the half-speed window's end off a rounding edge.
        {"64 real fps at time scale 0.5: every 1 s of real time", 1.0 / 64.0, 0.5f, 192, {64, 128, 192}, "64 FPS", green},
        {"25 fps", 1.0 / 25.0, 1.0f, 26, {13, 26}, "25 FPS", yellow},
        {"8 fps", 1.0 / 8.0, 1.0f, 8, {4, 8}, "8 FPS", red},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        step = c.step;
        TE::Time::SetTimeScale(c.timeScale);
        // The first frame at the new rate starts a fresh window.
        Frame();
        // All cases share one counter, so what the previous rate left in the sums has to be
        // cleared or it would mix into the first average.
        counter->timeLeft = counter->interval;
        counter->accumulated = 0.0f;
        counter->frames = 0;
        EXPECT_EQ(c.refreshed, RefreshFrames(c.frames));
        EXPECT_EQ(c.text, shown);
        EXPECT_TRUE(SameColour(c.colour, display->get_tintTop()));
        EXPECT_TRUE(SameColour(c.colour, display->get_tintBottom()));
    }
}

TEST_F(FpsCounterTests, APausedFrameAddsNothing)
{
    step = 1.0 / 60.0;
    Frame();
    TE::Time::SetTimeScale(0.0f);
    // Lets the pause take hold before the sums are cleared, so the five frames counted are all
    // paused ones.
    Frame();
    counter->frames = 0;
    counter->accumulated = 0.0f;
    Frames(5);
    EXPECT_EQ(0, counter->frames);
    // Catches a 0 / 0 sample, which would turn the sum into NaN.
    EXPECT_FALSE(std::isnan(counter->accumulated));
}

TEST_F(FpsCounterTests, WithoutADisplayItSwitchesItselfOffAndNeverUpdates)
{
    auto* alone = NewObject("Alone")->AddComponent<FpsCounter>();
    // Cleared before the first frame, because the counter's Start logs its line during the frames
    // below.
    ClearLog();
    Frames(20);
    EXPECT_FALSE(alone->GetEnabled());
    EXPECT_EQ(0, alone->frames);
    // Still zero because Start returned without opening a window and no Update took time off it.
    // The single log line over twenty frames shows that Start ran once.
    EXPECT_EQ(0.0f, alone->timeLeft);
    EXPECT_EQ(Strings{std::string("log: ") + GameNames::kLogFpsWithoutDisplay}, Logged());
}

TEST_F(FpsCounterTests, TheLogGate)
{
    ClearLog();
    LogGate::enabled = false;
    LogGate::Log(Text("one"));
    LogGate::LogWarning(Text("two"));
    LogGate::LogError(Text("three"));
    // Messages sent while the gate is closed are dropped, not held back: the second check finds
    // only the three sent after it opens.
    EXPECT_TRUE(Logged().empty());
    LogGate::enabled = true;
    LogGate::Log(Text("one"));
    LogGate::LogWarning(Text("two"));
    LogGate::LogError(Text("three"));
    EXPECT_EQ((Strings{"log: one", "warning: two", "error: three"}), Logged());
}
} // namespace FpsCounterTest
