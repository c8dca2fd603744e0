// A window recording replayed headless: the same touch table and clock in every frame. The
// window half needs a display (CI runs it under Xvfb through TouchReplayUnderXvfb).

#include "Platform/UIKit/HeadlessHost.h"
#include "Platform/UIKit/HostClock.h"
#include "Platform/UIKit/HostInputFile.h"
#include "Platform/UIKit/HostInputReplay.h"
#include "Platform/UIKit/HostOptions.h"
#include "Platform/UIKit/WindowHost.h"
#include "PlatformDependent/iPhonePlayer/NativeTouch.h"
#include "PlatformDependent/iPhonePlayer/TouchProbeTestSupport.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
    void PushMouse(SDL_Window* window, Uint32 type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            event.motion.windowID = SDL_GetWindowID(window);
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = x;
            event.motion.y = y;
        }
        else
        {
            event.button.windowID = SDL_GetWindowID(window);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }

    void PushFocusLost(SDL_Window* window)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window);
        event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
    }

    // Pushed in one tick, polled before the next: the mouse presses, drags twice in one frame,
    // releases, presses again and loses the window's focus while held.
    void PushScriptedEvents(SDL_Window* window, int tick)
    {
        switch (tick)
        {
        case 1: PushMouse(window, SDL_MOUSEBUTTONDOWN, 100, 200); break;
        case 3:
            PushMouse(window, SDL_MOUSEMOTION, 110, 190);
            PushMouse(window, SDL_MOUSEMOTION, 130, 170);
            break;
        case 5: PushMouse(window, SDL_MOUSEBUTTONUP, 130, 170); break;
        case 7: PushMouse(window, SDL_MOUSEBUTTONDOWN, 50, 60); break;
        case 9: PushFocusLost(window); break;
        default: break;
        }
    }

    std::vector<int32_t> PhasesOf(const std::vector<TouchProbe::Frame>& frames)
    {
        std::vector<int32_t> phases;
        for (const TouchProbe::Frame& frame : frames)
            for (const NativeTouch& touch : frame.touches)
                phases.push_back(touch.phase);
        return phases;
    }
}

TEST(TouchReplayTests, AWindowRecordingReplaysFrameForFrame)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    // One file per process: copies of the test may run at once.
    const std::string recording = std::string(TRELM_TEST_SCRATCH) + "/TouchReplay-" + std::to_string(getpid()) + ".input";
    TouchProbe::RegisterDelegate();
    HostClock::RealSecondsSinceStartup(); // the real clock has run before the recording opens

    HostOptions windowOptions;
    windowOptions.frames = 12;
    windowOptions.record = recording;
    std::string error;
    WindowHost* window = WindowHost::Open(windowOptions, "TouchReplayTests", &error);
    ASSERT_NE(nullptr, window) << error;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window manager's own events
    TouchProbe::SetTickHook([window](int tick) { PushScriptedEvents(window->window(), tick); });
    UIApplicationSetHost(window);
    EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, TouchProbe::kDelegateName));
    UIApplicationSetHost(nullptr);
    TouchProbe::SetTickHook(nullptr);
    delete window;
    const std::vector<TouchProbe::Frame> recorded = TouchProbe::Frames();
    const double recordedLaunchClock = TouchProbe::LaunchClock();
    ASSERT_EQ(12u, recorded.size());

    // The mouse button played one finger: began, moved (two motions in one frame), ended; the
    // second press was cancelled by the focus loss.
    EXPECT_EQ((std::vector<int32_t>{ kTouchBegan, kTouchStationary, kTouchMoved, kTouchStationary, kTouchEnded, kTouchBegan, kTouchStationary,
                                     kTouchCanceled }),
              PhasesOf(recorded));
    for (const TouchProbe::Frame& frame : recorded)
        for (const NativeTouch& touch : frame.touches)
            EXPECT_EQ(0, touch.fingerId);
    EXPECT_FLOAT_EQ(30.0f, recorded[4].touches[0].positionDelta[0]);
    EXPECT_FALSE(IPhoneIsMousePresent());

    HostInputFile file;
    ASSERT_TRUE(ReadHostInputFile(recording.c_str(), file, error)) << error;
    std::remove(recording.c_str());
    HostInputReplay replay(std::move(file));
    HostOptions headlessOptions;
    {
        HeadlessHost headless(headlessOptions, 30.0, &replay);
        UIApplicationSetHost(&headless);
        EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, TouchProbe::kDelegateName));
        UIApplicationSetHost(nullptr);
    }
    // The start-up before the first tick reads the same clock too.
    EXPECT_EQ(recordedLaunchClock, TouchProbe::LaunchClock());
    const std::vector<TouchProbe::Frame>& replayed = TouchProbe::Frames();
    ASSERT_EQ(recorded.size(), replayed.size());
    for (size_t i = 0; i < recorded.size(); ++i)
    {
        EXPECT_EQ(recorded[i].clock, replayed[i].clock) << "frame " << i;
        ASSERT_EQ(recorded[i].touches.size(), replayed[i].touches.size()) << "frame " << i;
        for (size_t t = 0; t < recorded[i].touches.size(); ++t)
            EXPECT_EQ(0, std::memcmp(&recorded[i].touches[t], &replayed[i].touches[t], sizeof(NativeTouch))) << "frame " << i;
    }
}
