#include "Classes/PluginBase/AppDelegateListener.h"

#include "Classes/PluginBase/ListenerRegistration.h"
#include "Platform/UIKit/UIApplication.h"

const char* const kTrelmDidRegisterForRemoteNotificationsWithDeviceToken = "kTrelmDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kTrelmDidFailToRegisterForRemoteNotificationsWithError = "kTrelmDidFailToRegisterForRemoteNotificationsWithError";
const char* const kTrelmDidReceiveRemoteNotification = "kTrelmDidReceiveRemoteNotification";
const char* const kTrelmDidReceiveLocalNotification = "kTrelmDidReceiveLocalNotification";
const char* const kTrelmOnOpenURL = "kTrelmOnOpenURL";
const char* const kTrelmWillFinishLaunchingWithOptions = "kTrelmWillFinishLaunchingWithOptions";
const char* const kTrelmHandleEventsForBackgroundURLSession = "kTrelmHandleEventsForBackgroundURLSession";

void TrelmRegisterAppDelegateListener(AppDelegateListener* listener)
{
    if (listener == nullptr)
        return;
    TrelmRegisterLifeCycleListener(listener);
    typedef AppDelegateListener L;
    static const ListenerSubscription<L> kSubscriptions[] = {
        { "didRegisterForRemoteNotificationsWithDeviceToken:", kTrelmDidRegisterForRemoteNotificationsWithDeviceToken, &L::didRegisterForRemoteNotificationsWithDeviceToken },
        { "didFailToRegisterForRemoteNotificationsWithError:", kTrelmDidFailToRegisterForRemoteNotificationsWithError, &L::didFailToRegisterForRemoteNotificationsWithError },
        { "didReceiveRemoteNotification:", kTrelmDidReceiveRemoteNotification, &L::didReceiveRemoteNotification },
        { "didReceiveLocalNotification:", kTrelmDidReceiveLocalNotification, &L::didReceiveLocalNotification },
        { "onOpenURL:", kTrelmOnOpenURL, &L::onOpenURL },
        { "applicationDidReceiveMemoryWarning:", UIApplicationDidReceiveMemoryWarningNotification, &L::applicationDidReceiveMemoryWarning },
        { "applicationSignificantTimeChange:", UIApplicationSignificantTimeChangeNotification, &L::applicationSignificantTimeChange },
        { "applicationWillChangeStatusBarFrame:", UIApplicationWillChangeStatusBarFrameNotification, &L::applicationWillChangeStatusBarFrame },
        { "applicationWillChangeStatusBarOrientation:", UIApplicationWillChangeStatusBarOrientationNotification, &L::applicationWillChangeStatusBarOrientation },
        { "applicationWillFinishLaunchingWithOptions:", kTrelmWillFinishLaunchingWithOptions, &L::applicationWillFinishLaunchingWithOptions },
        { "onHandleEventsForBackgroundURLSession:", kTrelmHandleEventsForBackgroundURLSession, &L::onHandleEventsForBackgroundURLSession },
    };
    SubscribeListener(listener, kSubscriptions);
}
