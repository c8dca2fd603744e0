#include "Platform/UIKit/UIApplication.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/UIKit/UIInterfaceRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

#include <map>
#include <string>

const char* const UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const UIApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const UIApplicationSignificantTimeChangeNotification = "UIApplicationSignificantTimeChangeNotification";
const char* const UIApplicationWillChangeStatusBarFrameNotification = "UIApplicationWillChangeStatusBarFrameNotification";
const char* const UIApplicationWillChangeStatusBarOrientationNotification = "UIApplicationWillChangeStatusBarOrientationNotification";
const char* const UIApplicationOpenURLOptionsSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";
const char* const UIApplicationOpenURLOptionsAnnotationKey = "UIApplicationOpenURLOptionsAnnotationKey";

namespace
{
    // As the platform's responder chain does: the query releases a held key.
    void QueryKeyCommands()
    {
        UIWindow* window = UIWindow::keyWindow();
        UIViewController* controller = window != nullptr ? window->rootViewController() : nullptr;
        if (controller == nullptr || !controller->isViewLoaded())
            return;
        NSStrong<UIView> view(controller->view());
        view->keyCommands();
    }

    UIApplicationHost* s_Host = nullptr;

    std::map<std::string, UIApplicationDelegateFactory>& DelegateClasses()
    {
        static std::map<std::string, UIApplicationDelegateFactory> classes;
        return classes;
    }

    void Post(const char* name, UIApplication* application)
    {
        NSNotificationCenter::defaultCenter().postNotificationName(name, application);
    }
}

void UIApplicationRegisterDelegateClass(const char* name, UIApplicationDelegateFactory make)
{
    DelegateClasses()[name] = make;
}

void UIApplicationSetHost(UIApplicationHost* host)
{
    s_Host = host;
    if (host != nullptr && UIApplication::sharedApplication()->isIdleTimerDisabled())
        host->idleTimerChanged(true);
}

UIApplicationHost* UIApplicationCurrentHost()
{
    return s_Host;
}

UIApplication* UIApplication::sharedApplication()
{
    static UIApplication* application = new UIApplication();
    return application;
}

void UIApplication::SetDelegate(UIApplicationDelegate* delegate)
{
    UIApplicationDelegate* previous = m_Delegate;
    m_Delegate = delegate;
    m_State = UIApplicationStateInactive;
    m_Background = false;
    m_Terminated = false;
    if (previous != nullptr)
        previous->release();
}

// Each callback holds the delegate: a callback may replace it.
void UIApplication::hostActivate()
{
    if (m_Delegate == nullptr || m_Terminated || m_State == UIApplicationStateActive)
        return;
    if (m_Background)
        hostEnterForeground();
    m_State = UIApplicationStateActive;
    UIApplicationDelegate* delegate = static_cast<UIApplicationDelegate*>(m_Delegate->retain());
    delegate->applicationDidBecomeActive(this);
    delegate->release();
    Post(UIApplicationDidBecomeActiveNotification, this);
}

void UIApplication::hostResign()
{
    if (m_Delegate == nullptr || m_Terminated || m_State != UIApplicationStateActive)
        return;
    m_State = UIApplicationStateInactive;
    UIApplicationDelegate* delegate = static_cast<UIApplicationDelegate*>(m_Delegate->retain());
    delegate->applicationWillResignActive(this);
    delegate->release();
    Post(UIApplicationWillResignActiveNotification, this);
}

void UIApplication::hostEnterBackground()
{
    if (m_Delegate == nullptr || m_Terminated || m_Background)
        return;
    hostResign();
    m_Background = true;
    m_State = UIApplicationStateBackground;
    UIApplicationDelegate* delegate = static_cast<UIApplicationDelegate*>(m_Delegate->retain());
    delegate->applicationDidEnterBackground(this);
    delegate->release();
    Post(UIApplicationDidEnterBackgroundNotification, this);
}

void UIApplication::hostEnterForeground()
{
    if (m_Delegate == nullptr || m_Terminated || !m_Background)
        return;
    m_Background = false;
    m_State = UIApplicationStateInactive;
    UIApplicationDelegate* delegate = static_cast<UIApplicationDelegate*>(m_Delegate->retain());
    delegate->applicationWillEnterForeground(this);
    delegate->release();
    Post(UIApplicationWillEnterForegroundNotification, this);
}

void UIApplication::hostMemoryWarning()
{
    if (m_Delegate == nullptr || m_Terminated)
        return;
    UIApplicationDelegate* delegate = static_cast<UIApplicationDelegate*>(m_Delegate->retain());
    delegate->applicationDidReceiveMemoryWarning(this);
    delegate->release();
    Post(UIApplicationDidReceiveMemoryWarningNotification, this);
}

void UIApplication::hostTerminate()
{
    if (m_Delegate == nullptr || m_Terminated)
        return;
    hostEnterBackground();
    m_Terminated = true;
    UIApplicationDelegate* delegate = static_cast<UIApplicationDelegate*>(m_Delegate->retain());
    delegate->applicationWillTerminate(this);
    delegate->release();
    Post(UIApplicationWillTerminateNotification, this);
}

bool UIApplication::openURL(const char* url)
{
    if (s_Host != nullptr && url != nullptr)
        s_Host->openURLRequested(url);
    return false;
}

bool UIApplication::hostOpenURL(const char* url)
{
    if (m_Delegate == nullptr || m_Terminated || url == nullptr)
        return false;
    UIApplicationDelegate* delegate = static_cast<UIApplicationDelegate*>(m_Delegate->retain());
    NSURL* opened = new NSURL(url);
    const bool taken = delegate->applicationOpenURLOptions(this, opened, nullptr);
    opened->release();
    delegate->release();
    return taken;
}

void UIApplication::setIdleTimerDisabled(bool disabled)
{
    if (m_IdleTimerDisabled == disabled)
        return;
    m_IdleTimerDisabled = disabled;
    if (s_Host != nullptr)
        s_Host->idleTimerChanged(disabled);
}

void UIApplicationHostFrameDone()
{
    if (s_Host != nullptr)
        s_Host->frameDone();
}

int UIApplicationMain(int, char**, const char*, const char* delegateClassName)
{
    auto found = DelegateClasses().find(delegateClassName != nullptr ? delegateClassName : "");
    if (found == DelegateClasses().end())
    {
        NSLog("UIApplicationMain: no application delegate class named '%s'", delegateClassName != nullptr ? delegateClassName : "(null)");
        return 1;
    }
    if (s_Host == nullptr)
    {
        NSLog("UIApplicationMain: no host to run the application");
        return 1;
    }
    UIApplicationHost* host = s_Host;
    NSRunLoop& runLoop = NSRunLoop::mainRunLoop();
    runLoop.setInputSource(host);

    UIApplication* application = UIApplication::sharedApplication();
    application->SetDelegate(found->second());
    UIApplicationDelegate* delegate = static_cast<UIApplicationDelegate*>(application->m_Delegate->retain());
    delegate->applicationWillFinishLaunchingWithOptions(application, nullptr);
    delegate->applicationDidFinishLaunchingWithOptions(application, nullptr);
    delegate->release();
    Post(UIApplicationDidFinishLaunchingNotification, application);
    application->hostActivate();

    while (!application->terminated())
    {
        if (!host->keepRunning())
        {
            application->hostTerminate();
            break;
        }
        // A key command's press lasts until a frame has seen it: the query follows each turn that
        // ran a display-link tick (each turn while no link runs), so a press between two ticks is
        // held through the next one, as a replay of its key line holds it.
        const long ticks = CADisplayLink::hostTicksRun();
        runLoop.runTurn();
        if (CADisplayLink::hostTicksRun() != ticks || CADisplayLink::hostRunningLinks() == 0)
            QueryKeyCommands();
        host->turnDone();
        const double idle = runLoop.secondsUntilNextWork();
        if (idle != 0.0)
            host->waitForEvents(idle);
    }
    runLoop.setInputSource(nullptr);
    return 0;
}

long UIApplication::statusBarOrientation() const
{
    return UIScreen::mainScreen()->interfaceOrientation();
}

void UIApplication::setStatusBarOrientation(long orientation)
{
    UIKitTurnInterface(orientation, false);
}
