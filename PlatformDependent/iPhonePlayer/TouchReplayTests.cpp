// A window recording replayed headless: the same touch table and clock in every frame. The
// window half needs a display (CI runs it under Xvfb through TouchReplayUnderXvfb).

#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/UIKit/HeadlessHost.h"
#include "Platform/UIKit/HostClock.h"
#include "Platform/UIKit/HostInputFile.h"
#include "Platform/UIKit/HostInputReplay.h"
#include "Platform/UIKit/HostOptions.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/WindowHost.h"
#include "PlatformDependent/iPhonePlayer/NativeTouch.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    struct ProbeFrame
    {
        double clock;
        std::vector<NativeTouch> touches;
    };
    std::vector<ProbeFrame> s_Frames;
    SDL_Window* s_InjectInto = nullptr; // the window run pushes its events into this window

    class ProbeView : public UIView
    {
    public:
        void touchesBegan(const UITouchSet& touches, UIEvent* event) override { ProcessTouches(touches, event->allTouches()); }
        void touchesMoved(const UITouchSet& touches, UIEvent* event) override { ProcessTouches(touches, event->allTouches()); }
        void touchesEnded(const UITouchSet& touches, UIEvent* event) override { ProcessTouches(touches, event->allTouches()); }
        void touchesCancelled(const UITouchSet& touches, UIEvent* event) override { ProcessTouches(touches, event->allTouches()); }
    };

    void PushMouse(Uint32 type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            event.motion.windowID = SDL_GetWindowID(s_InjectInto);
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = x;
            event.motion.y = y;
        }
        else
        {
            event.button.windowID = SDL_GetWindowID(s_InjectInto);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }

    void PushFocusLost()
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(s_InjectInto);
        event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
    }

    // Each tick: publish, note the frame, and (in the window) push the next scripted events.
    class ProbeDelegate : public UIApplicationDelegate
    {
    public:
        bool applicationDidFinishLaunchingWithOptions(UIApplication*, NSObject*) override
        {
            const CGRect bounds = UIScreen::mainScreen()->bounds();
            SetHostScreenSize(int(bounds.size.width * UIScreen::mainScreen()->scale()), int(bounds.size.height * UIScreen::mainScreen()->scale()));
            m_Window = new UIWindow();
            m_Window->initWithFrame(bounds);
            UIViewController* controller = new UIViewController();
            ProbeView* view = new ProbeView();
            view->initWithFrame(bounds);
            controller->setView(view);
            view->release();
            m_Window->setRootViewController(controller);
            controller->release();
            m_Window->makeKeyAndVisible();
            IPhoneInitInput();
            NSAutoreleasePoolScope pool; // the made link is autoreleased
            m_Link = static_cast<CADisplayLink*>(CADisplayLink::displayLinkWithTarget(this, [this](CADisplayLink*) { Tick(); })->retain());
            m_Link->addToRunLoop(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
            return true;
        }

        void applicationWillTerminate(UIApplication*) override
        {
            m_Link->invalidate();
            NSReleaseAndClear(m_Link);
            IPhoneShutdownInput();
            NSReleaseAndClear(m_Window);
        }

    private:
        void Tick()
        {
            IPhoneInputUpdate();
            ProbeFrame frame{ HostClock::SecondsSinceStartup(), {} };
            frame.touches.resize(size_t(IPhoneGetTouchCount()));
            for (size_t i = 0; i < frame.touches.size(); ++i)
                IPhoneGetTouch(int(i), &frame.touches[i]);
            s_Frames.push_back(frame);
            if (s_InjectInto != nullptr)
            {
                switch (m_Ticks)
                {
                case 1: PushMouse(SDL_MOUSEBUTTONDOWN, 100, 200); break;
                case 3: PushMouse(SDL_MOUSEMOTION, 110, 190); PushMouse(SDL_MOUSEMOTION, 130, 170); break;
                case 5: PushMouse(SDL_MOUSEBUTTONUP, 130, 170); break;
                case 7: PushMouse(SDL_MOUSEBUTTONDOWN, 50, 60); break;
                case 9: PushFocusLost(); break;
                default: break;
                }
            }
            ++m_Ticks;
            UIApplicationHostFrameDone();
        }

        UIWindow* m_Window = nullptr;
        CADisplayLink* m_Link = nullptr;
        int m_Ticks = 0;
    };

    UIApplicationDelegate* MakeProbeDelegate() { return new ProbeDelegate(); }

    std::vector<int32_t> PhasesOf(const std::vector<ProbeFrame>& frames)
    {
        std::vector<int32_t> phases;
        for (const ProbeFrame& frame : frames)
            for (const NativeTouch& touch : frame.touches)
                phases.push_back(touch.phase);
        return phases;
    }
}

TEST(TouchReplayTests, AWindowRecordingReplaysFrameForFrame)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    const std::string recording = std::string(TRELM_TEST_SCRATCH) + "/TouchReplay.input";
    UIApplicationRegisterDelegateClass("ProbeDelegate", &MakeProbeDelegate);

    HostOptions windowOptions;
    windowOptions.frames = 12;
    windowOptions.record = recording;
    std::string error;
    WindowHost* window = WindowHost::Open(windowOptions, "TouchReplayTests", &error);
    ASSERT_NE(nullptr, window) << error;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window manager's own events
    s_InjectInto = window->window();
    s_Frames.clear();
    UIApplicationSetHost(window);
    EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "ProbeDelegate"));
    UIApplicationSetHost(nullptr);
    delete window;
    s_InjectInto = nullptr;
    const std::vector<ProbeFrame> recorded = s_Frames;
    ASSERT_EQ(12u, recorded.size());

    // The mouse button played one finger: began, moved (two motions in one frame), ended; the
    // second press was cancelled by the focus loss.
    EXPECT_EQ((std::vector<int32_t>{ kTouchBegan, kTouchStationary, kTouchMoved, kTouchStationary, kTouchEnded, kTouchBegan, kTouchStationary,
                                     kTouchCanceled }),
              PhasesOf(recorded));
    for (const ProbeFrame& frame : recorded)
        for (const NativeTouch& touch : frame.touches)
            EXPECT_EQ(0, touch.fingerId);
    EXPECT_FLOAT_EQ(30.0f, recorded[4].touches[0].positionDelta[0]);
    EXPECT_FALSE(IPhoneIsMousePresent());

    HostInputFile file;
    ASSERT_TRUE(ReadHostInputFile(recording.c_str(), file, error)) << error;
    HostInputReplay replay(std::move(file));
    HostOptions headlessOptions;
    s_Frames.clear();
    {
        HeadlessHost headless(headlessOptions, 30.0, &replay);
        UIApplicationSetHost(&headless);
        EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "ProbeDelegate"));
        UIApplicationSetHost(nullptr);
    }
    ASSERT_EQ(recorded.size(), s_Frames.size());
    for (size_t i = 0; i < recorded.size(); ++i)
    {
        EXPECT_EQ(recorded[i].clock, s_Frames[i].clock) << "frame " << i;
        ASSERT_EQ(recorded[i].touches.size(), s_Frames[i].touches.size()) << "frame " << i;
        for (size_t t = 0; t < recorded[i].touches.size(); ++t)
            EXPECT_EQ(0, std::memcmp(&recorded[i].touches[t], &s_Frames[i].touches[t], sizeof(NativeTouch))) << "frame " << i;
    }
}
