#pragma once
// The application: its delegate, state and the run loop the host turns. UIApplicationMain makes
// the delegate from its registered class name, launches it, gives it the first activation, then
// turns the main run loop until the host ends the application (close, or the last of a fixed
// number of frames): then resign, background and terminate reach the delegate and it returns 0.
// Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CGGeometry.h"

#include <functional>

class NSDictionary;
class NSURL;
class UIApplication;
class UILocalNotification;
class UIWindow;

// Posted on the default centre, the application as object, after the delegate's matching call:
// launch finished, activation, resignation, background, foreground, memory warning, terminate.
// No host changes the time zone or a status bar: the last three are never posted here.
extern const char* const UIApplicationDidFinishLaunchingNotification;
extern const char* const UIApplicationDidBecomeActiveNotification;
extern const char* const UIApplicationWillResignActiveNotification;
extern const char* const UIApplicationDidEnterBackgroundNotification;
extern const char* const UIApplicationWillEnterForegroundNotification;
extern const char* const UIApplicationDidReceiveMemoryWarningNotification;
extern const char* const UIApplicationWillTerminateNotification;
extern const char* const UIApplicationSignificantTimeChangeNotification;
extern const char* const UIApplicationWillChangeStatusBarFrameNotification;
extern const char* const UIApplicationWillChangeStatusBarOrientationNotification;

// The keys of the options of applicationOpenURLOptions.
extern const char* const UIApplicationOpenURLOptionsSourceApplicationKey;
extern const char* const UIApplicationOpenURLOptionsAnnotationKey;

// The delegate callbacks this system's application layer implements.
class UIApplicationDelegate : public NSObject
{
public:
    virtual bool applicationWillFinishLaunchingWithOptions(UIApplication*, NSObject*) { return true; }
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication*, NSObject*) { return true; }
    virtual void applicationDidBecomeActive(UIApplication*) {}
    virtual void applicationWillResignActive(UIApplication*) {}
    virtual void applicationDidEnterBackground(UIApplication*) {}
    virtual void applicationWillEnterForeground(UIApplication*) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication*) {}
    virtual void applicationWillTerminate(UIApplication*) {}
    // No host delivers these three here: a local notification received, a URL to open (with
    // its options), and the events of a background URL session with the handler to call.
    virtual void applicationDidReceiveLocalNotification(UIApplication*, UILocalNotification*) {}
    virtual bool applicationOpenURLOptions(UIApplication*, NSURL*, NSDictionary*) { return false; }
    virtual void applicationHandleEventsForBackgroundURLSession(UIApplication*, const char*, std::function<void()>) {}
    // Orientation: the mask the application allows in window (ANDed with its root controller's),
    // and the interface about to turn to orientation (seconds of the turn).
    virtual unsigned long applicationSupportedInterfaceOrientationsForWindow(UIApplication*, UIWindow*) { return 30; }
    virtual void applicationWillChangeStatusBarOrientation(UIApplication*, long, double) {}
};

// Makes an initialised delegate with one reference.
typedef UIApplicationDelegate* (*UIApplicationDelegateFactory)();
void UIApplicationRegisterDelegateClass(const char* name, UIApplicationDelegateFactory make);

enum UIApplicationState { UIApplicationStateActive = 0, UIApplicationStateInactive = 1, UIApplicationStateBackground = 2 };

// What the application layer gets from the host beside its events.
class UIApplicationHost : public NSRunLoopInputSource
{
public:
    // False once the application should end.
    virtual bool keepRunning() = 0;
    // After each turn.
    virtual void turnDone() {}
    // After each player frame (what --frames counts).
    virtual void frameDone() {}
    // The application's idle timer changed: a host with a screen saver holds it off while
    // disabled.
    virtual void idleTimerChanged(bool disabled) { (void)disabled; }
    // The application asked to open an address; nothing is opened.
    virtual void openURLRequested(const char* url) { (void)url; }
    // The main screen's interface turned to orientation; its bounds are now width x height
    // points (a window host gives its window that shape).
    virtual void interfaceOrientationChanged(long orientation, CGFloat width, CGFloat height)
    {
        (void)orientation, (void)width, (void)height;
    }
};

class UIApplication : public NSObject
{
public:
    static UIApplication* sharedApplication();

    UIApplicationDelegate* delegate() const { return m_Delegate; }
    UIApplicationState applicationState() const { return m_State; }
    bool isIgnoringInteractionEvents() const { return false; }
    void setStatusBarHidden(bool) {}
    // The interface orientation of the main screen; setting it turns the interface there (no
    // rotation transition; codes outside 1-4 are ignored).
    long statusBarOrientation() const;
    void setStatusBarOrientation(long orientation);
    // There is no other application to open a URL in: the host is told of the address (it may
    // record it) and the answer is false.
    bool openURL(const char* url);
    // While true the screen does not dim or lock (the host's screen saver is held off).
    bool isIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled);

    // --- Host side: the life-cycle events, each mapped to the delegate callbacks ---
    void hostActivate();        // focus gained: didBecomeActive
    void hostResign();          // focus lost: willResignActive
    void hostEnterBackground(); // minimised: (resign,) didEnterBackground
    void hostEnterForeground(); // restored: willEnterForeground (then focus gives activate)
    void hostMemoryWarning();
    // Close or the end of the frames: resign, background, terminate; the run loop stops.
    void hostTerminate();
    // Another application asks this one to open url (no options): applicationOpenURLOptions.
    // False when the delegate did not take it, or there is none.
    bool hostOpenURL(const char* url);
    bool terminated() const { return m_Terminated; }

private:
    friend int UIApplicationMain(int, char**, const char*, const char*);
    void SetDelegate(UIApplicationDelegate* delegate);

    UIApplicationDelegate* m_Delegate = nullptr;
    UIApplicationState m_State = UIApplicationStateInactive;
    bool m_Background = false;
    bool m_Terminated = false;
    bool m_IdleTimerDisabled = false;
};

// The host the next UIApplicationMain runs with; it must outlive it.
void UIApplicationSetHost(UIApplicationHost* host);
// The player's frame has run: tells the host (if any).
void UIApplicationHostFrameDone();
// The host (null when none is set).
UIApplicationHost* UIApplicationCurrentHost();

// principalClassName is ignored (always the application class). Returns 0 when the host ended
// the application, 1 when the delegate class is unknown or no host is set.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
