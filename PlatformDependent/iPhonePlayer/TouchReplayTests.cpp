// A window recording replayed headless: the same touch table, key lines and clock in every
// frame. The window half needs a display (CI runs it under Xvfb through TouchReplayUnderXvfb).

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/HostInputReplay.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Host/WindowHost.h"
#include "Runtime/Input/NativeTouch.h"
#include "PlatformDependent/iPhonePlayer/TestSupport/TouchProbeTestSupport.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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

    void PushKey(SDL_Window* window, Uint32 type, SDL_Keycode sym)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(window);
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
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

    struct RecordedRun
    {
        std::vector<TouchProbe::Frame> recorded;
        double recordedLaunchClock = 0.0;
        HostInputFile file;
        std::vector<TouchProbe::Frame> replayed;
        double replayedLaunchClock = 0.0;
    };

    // Runs the probe in a recorded window for the given frames (the tick hook pushing its events),
    // then replays the recording headless. With deferredStart the probe starts in the turn after
    // the launch, and the hook (given the window, null when replaying) runs there.
    void RecordAndReplay(long frames, const std::function<void(SDL_Window*, int)>& tickHook, const std::function<void(SDL_Window*)>& deferredStart,
                         RecordedRun& run)
    {
        // One file per process: copies of the test may run at once.
        const std::string recording = std::string(TRELM_TEST_SCRATCH) + "/TouchReplay-" + std::to_string(getpid()) + ".input";
        TouchProbe::RegisterDelegate();
        HostClock::RealSecondsSinceStartup(); // the real clock has run before the recording opens

        HostOptions windowOptions;
        windowOptions.frames = frames;
        windowOptions.record = recording;
        std::string error;
        WindowHost* window = WindowHost::Open(windowOptions, "TouchReplayTests", &error);
        ASSERT_NE(nullptr, window) << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window manager's own events
        TouchProbe::SetTickHook([&](int tick) { tickHook(window->window(), tick); });
        if (deferredStart)
            TouchProbe::SetDeferredStart([&] { deferredStart(window->window()); });
        UIApplicationSetHost(window);
        EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, TouchProbe::kDelegateName));
        UIApplicationSetHost(nullptr);
        TouchProbe::SetTickHook(nullptr);
        delete window;
        run.recorded = TouchProbe::Frames();
        run.recordedLaunchClock = TouchProbe::LaunchClock();

        ASSERT_TRUE(ReadHostInputFile(recording.c_str(), run.file, error)) << error;
        std::remove(recording.c_str());
        HostInputReplay replay(run.file);
        HostOptions headlessOptions;
        {
            if (deferredStart)
                TouchProbe::SetDeferredStart([&] { deferredStart(nullptr); });
            HeadlessHost headless(headlessOptions, 30.0, &replay);
            UIApplicationSetHost(&headless);
            EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, TouchProbe::kDelegateName));
            UIApplicationSetHost(nullptr);
            TouchProbe::SetDeferredStart(nullptr);
        }
        run.replayed = TouchProbe::Frames();
        run.replayedLaunchClock = TouchProbe::LaunchClock();
    }

    // The same clock, touch table and key lines in every frame.
    void ExpectFrameForFrame(const RecordedRun& run)
    {
        ASSERT_EQ(run.recorded.size(), run.replayed.size());
        for (size_t i = 0; i < run.recorded.size(); ++i)
        {
            EXPECT_EQ(run.recorded[i].clock, run.replayed[i].clock) << "frame " << i;
            EXPECT_EQ(run.recorded[i].keys, run.replayed[i].keys) << "frame " << i;
            ASSERT_EQ(run.recorded[i].touches.size(), run.replayed[i].touches.size()) << "frame " << i;
            for (size_t t = 0; t < run.recorded[i].touches.size(); ++t)
                EXPECT_EQ(0, std::memcmp(&run.recorded[i].touches[t], &run.replayed[i].touches[t], sizeof(NativeTouch))) << "frame " << i;
        }
    }
}

TEST(TouchReplayTests, AWindowRecordingReplaysFrameForFrame)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    RecordedRun run;
    RecordAndReplay(12, [](SDL_Window* window, int tick) { PushScriptedEvents(window, tick); }, nullptr, run);
    ASSERT_EQ(12u, run.recorded.size());

    // The mouse button played one finger: began, moved (two motions in one frame), ended; the
    // second press was cancelled by the focus loss.
    EXPECT_EQ((std::vector<int32_t>{ kTouchBegan, kTouchStationary, kTouchMoved, kTouchStationary, kTouchEnded, kTouchBegan, kTouchStationary,
                                     kTouchCanceled }),
              PhasesOf(run.recorded));
    for (const TouchProbe::Frame& frame : run.recorded)
        for (const NativeTouch& touch : frame.touches)
            EXPECT_EQ(0, touch.fingerId);
    EXPECT_FLOAT_EQ(30.0f, run.recorded[4].touches[0].positionDelta[0]);
    EXPECT_FALSE(IPhoneIsMousePresent());

    // The start-up before the first tick reads the same clock too.
    EXPECT_EQ(run.recordedLaunchClock, run.replayedLaunchClock);
    ExpectFrameForFrame(run);
}

// A press that comes while the application starts (the player starts its engine in the turn
// after the launch) is recorded before tick 0; the replay delivers it there too, not in the
// launch turn before the window exists, where it was refused and its moves with it.
TEST(TouchReplayTests, ATouchBeforeTheFirstTickReplaysAfterTheStart)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    RecordedRun run;
    const auto drag = [](SDL_Window* window, int tick) {
        if (tick == 1)
            PushMouse(window, SDL_MOUSEMOTION, 120, 180);
        if (tick == 3)
            PushMouse(window, SDL_MOUSEBUTTONUP, 120, 180);
    };
    // The press is taken in during the start, as a start-up that pumps its input takes it.
    const auto pressDuringStart = [](SDL_Window* window) {
        if (window != nullptr)
            PushMouse(window, SDL_MOUSEBUTTONDOWN, 100, 200);
        NSRunLoop::currentRunLoop().acceptInputForMode(NSDefaultRunLoopMode, NSDate{ 0.0 });
    };
    RecordAndReplay(6, drag, pressDuringStart, run);
    ASSERT_EQ(6u, run.recorded.size());
    const auto firstTouch = std::find_if(run.file.events.begin(), run.file.events.end(),
                                         [](const HostInputEvent& event) { return event.kind == HostInputEvent::Kind::kTouch; });
    ASSERT_NE(run.file.events.end(), firstTouch);
    EXPECT_EQ(0, firstTouch->tick) << "the press came after the first tick";
    EXPECT_EQ((std::vector<int32_t>{ kTouchBegan, kTouchStationary, kTouchMoved, kTouchStationary, kTouchEnded }), PhasesOf(run.recorded));
    ExpectFrameForFrame(run);
}

// Typing "ab" in the window: each press is a key line of its tick, released by the host at once
// (key-up events are not delivered), and the replay gives the same lines in the same frames.
TEST(TouchReplayTests, TypedKeysReplayInTheirFrames)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    RecordedRun run;
    const auto type = [](SDL_Window* window, int tick) {
        if (tick == 1)
        {
            PushKey(window, SDL_KEYDOWN, SDLK_a);
            PushKey(window, SDL_KEYUP, SDLK_a);
        }
        if (tick == 3)
            PushKey(window, SDL_KEYDOWN, SDLK_b);
    };
    RecordAndReplay(6, type, nullptr, run);
    ASSERT_EQ(6u, run.recorded.size());
    std::vector<std::string> typed;
    for (size_t i = 0; i < run.recorded.size(); ++i)
        for (const std::string& key : run.recorded[i].keys)
            typed.push_back(std::to_string(i) + " " + key);
    EXPECT_EQ((std::vector<std::string>{ "2 a down", "4 b down" }), typed);
    ExpectFrameForFrame(run);
}
