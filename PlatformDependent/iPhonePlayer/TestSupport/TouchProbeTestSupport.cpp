#include "PlatformDependent/iPhonePlayer/TestSupport/TouchProbeTestSupport.h"

#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostInputDelivery.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/HostInputReplay.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <gtest/gtest.h>

namespace
{
    std::vector<TouchProbe::Frame> s_ProbeFrames;
    double s_ProbeLaunchClock = 0.0;
    std::function<void(int)> s_ProbeTickHook;
    std::function<void()> s_ProbeDeferredStart;
    std::vector<std::string> s_ProbeKeys; // since the last tick

    void CollectProbeKey(const char* name, bool down)
    {
        s_ProbeKeys.push_back(std::string(name) + (down ? " down" : " up"));
    }

    class ProbeView : public UIView
    {
    public:
        void touchesBegan(const UITouchSet& touches, UIEvent* event) override { ProcessTouches(touches, event->allTouches()); }
        void touchesMoved(const UITouchSet& touches, UIEvent* event) override { ProcessTouches(touches, event->allTouches()); }
        void touchesEnded(const UITouchSet& touches, UIEvent* event) override { ProcessTouches(touches, event->allTouches()); }
        void touchesCancelled(const UITouchSet& touches, UIEvent* event) override { ProcessTouches(touches, event->allTouches()); }
    };

    class ProbeDelegate : public UIApplicationDelegate
    {
    public:
        bool applicationDidFinishLaunchingWithOptions(UIApplication*, NSObject*) override
        {
            s_ProbeFrames.clear();
            s_ProbeLaunchClock = HostClock::SecondsSinceStartup();
            if (!s_ProbeDeferredStart)
                Start();
            else
                NSRunLoop::mainRunLoop().performAfterDelay(this, [this] {
                    Start();
                    s_ProbeDeferredStart();
                }, 0.0);
            return true;
        }

        void applicationWillTerminate(UIApplication*) override
        {
            if (m_Link != nullptr)
                m_Link->invalidate();
            NSReleaseAndClear(m_Link);
            IPhoneShutdownInput();
            TrelmStopMotionSensors();
            SetHostKeyReceiver(nullptr);
            NSReleaseAndClear(m_Window);
        }

    private:
        void Start()
        {
            UIScreen* screen = UIScreen::mainScreen();
            const CGRect bounds = screen->bounds();
            SetHostScreenSize(int(bounds.size.width * screen->scale()), int(bounds.size.height * screen->scale()));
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
            TrelmStartMotionSensors();
            IPhoneInitInput();
            s_ProbeKeys.clear();
            SetHostKeyReceiver(&CollectProbeKey);
            NSAutoreleasePoolScope pool; // the made link is autoreleased
            m_Link = static_cast<CADisplayLink*>(CADisplayLink::displayLinkWithTarget(this, [this](CADisplayLink*) { Tick(); })->retain());
            m_Link->addToRunLoop(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
        }

        void Tick()
        {
            // As the player's frame: a keyboard a script opened shows, the sensors are sampled,
            // then the touches are published.
            if (IPhoneKeyboardTakeShowRequest())
                KeyboardDelegate::Instance()->show();
            TrelmUpdateAccelerometer(1);
            IPhoneInputUpdate();
            TouchProbe::Frame frame{ HostClock::SecondsSinceStartup(), {}, std::move(s_ProbeKeys) };
            s_ProbeKeys.clear();
            frame.touches.resize(size_t(IPhoneGetTouchCount()));
            for (size_t i = 0; i < frame.touches.size(); ++i)
                IPhoneGetTouch(int(i), &frame.touches[i]);
            s_ProbeFrames.push_back(frame);
            if (s_ProbeTickHook)
                s_ProbeTickHook(m_Ticks);
            ++m_Ticks;
            UIApplicationHostFrameDone();
        }

        UIWindow* m_Window = nullptr;
        CADisplayLink* m_Link = nullptr;
        int m_Ticks = 0;
    };

    UIApplicationDelegate* MakeProbeDelegate()
    {
        return new ProbeDelegate();
    }
}

void TouchProbe::RegisterDelegate()
{
    UIApplicationRegisterDelegateClass(kDelegateName, &MakeProbeDelegate);
}

const std::vector<TouchProbe::Frame>& TouchProbe::Frames()
{
    return s_ProbeFrames;
}

double TouchProbe::LaunchClock()
{
    return s_ProbeLaunchClock;
}

void TouchProbe::SetTickHook(std::function<void(int)> hook)
{
    s_ProbeTickHook = std::move(hook);
}

void TouchProbe::SetDeferredStart(std::function<void()> hook)
{
    s_ProbeDeferredStart = std::move(hook);
}

int TouchProbe::ReplayHeadless(const std::string& inputFile)
{
    HostInputFile file;
    std::string error;
    if (!ParseHostInputFile(inputFile, file, error))
    {
        ADD_FAILURE() << error;
        return -1;
    }
    HostInputReplay replay(std::move(file));
    HostOptions options;
    HeadlessHost host(options, 30.0, &replay);
    RegisterDelegate();
    UIApplicationSetHost(&host);
    const int status = UIApplicationMain(0, nullptr, nullptr, kDelegateName);
    UIApplicationSetHost(nullptr);
    return status;
}
