#pragma once
// The application delegate's other callbacks for native plug-ins: remote and local
// notifications, URLs to open, memory warnings, time and status-bar changes, the launch options
// and background URL sessions. The names the layer posts (the object is the application
// controller):
//   "kTrelmWillFinishLaunchingWithOptions"       the launch options (none here)
//   "kTrelmDidReceiveLocalNotification"          the UILocalNotification
//   "kTrelmOnOpenURL"                            "url", "sourceApplication", "annotation" (each
//                                                only when there is one)
//   "kTrelmHandleEventsForBackgroundURLSession"  the session's identifier -> its handler
// (the root view controller's six view notifications come with the view controllers). The
// remote-notification names are for other code to post: this layer never does. Main thread.

#include "Classes/PluginBase/LifeCycleListener.h"

extern const char* const kTrelmDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kTrelmDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kTrelmDidReceiveRemoteNotification;
extern const char* const kTrelmDidReceiveLocalNotification;
extern const char* const kTrelmOnOpenURL;
extern const char* const kTrelmWillFinishLaunchingWithOptions;
extern const char* const kTrelmHandleEventsForBackgroundURLSession;

// Every method optional (announce through respondsToSelector, selector names in the comments).
class AppDelegateListener : public LifeCycleListener
{
public:
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const NSNotification&) {} // "didRegisterForRemoteNotificationsWithDeviceToken:"
    virtual void didFailToRegisterForRemoteNotificationsWithError(const NSNotification&) {} // "didFailToRegisterForRemoteNotificationsWithError:"
    virtual void didReceiveRemoteNotification(const NSNotification&) {}                     // "didReceiveRemoteNotification:"
    virtual void didReceiveLocalNotification(const NSNotification&) {}                      // "didReceiveLocalNotification:"
    virtual void onOpenURL(const NSNotification&) {}                                        // "onOpenURL:"
    virtual void applicationWillFinishLaunchingWithOptions(const NSNotification&) {}        // "applicationWillFinishLaunchingWithOptions:"
    virtual void onHandleEventsForBackgroundURLSession(const NSNotification&) {}            // "onHandleEventsForBackgroundURLSession:"
    virtual void applicationDidReceiveMemoryWarning(const NSNotification&) {}               // "applicationDidReceiveMemoryWarning:"
    virtual void applicationSignificantTimeChange(const NSNotification&) {}                 // "applicationSignificantTimeChange:"
    virtual void applicationWillChangeStatusBarFrame(const NSNotification&) {}              // "applicationWillChangeStatusBarFrame:"
    virtual void applicationWillChangeStatusBarOrientation(const NSNotification&) {}        // "applicationWillChangeStatusBarOrientation:"
};

// TrelmRegisterLifeCycleListener, then an observer for each announced selector above. Plug-in
// bridges call it from their own start-up.
void TrelmRegisterAppDelegateListener(AppDelegateListener* listener);
