#include "Classes/PluginBase/LifeCycleListener.h"

#include "Classes/PluginBase/ListenerRegistration.h"
#include "Platform/UIKit/UIApplication.h"

void TrelmRegisterLifeCycleListener(LifeCycleListener* listener)
{
    if (listener == nullptr)
        return;
    static const ListenerSubscription<LifeCycleListener> kSubscriptions[] = {
        { "didFinishLaunching:", UIApplicationDidFinishLaunchingNotification, &LifeCycleListener::didFinishLaunching },
        { "didBecomeActive:", UIApplicationDidBecomeActiveNotification, &LifeCycleListener::didBecomeActive },
        { "willResignActive:", UIApplicationWillResignActiveNotification, &LifeCycleListener::willResignActive },
        { "didEnterBackground:", UIApplicationDidEnterBackgroundNotification, &LifeCycleListener::didEnterBackground },
        { "willEnterForeground:", UIApplicationWillEnterForegroundNotification, &LifeCycleListener::willEnterForeground },
        { "willTerminate:", UIApplicationWillTerminateNotification, &LifeCycleListener::willTerminate },
    };
    SubscribeListener(listener, kSubscriptions);
}
