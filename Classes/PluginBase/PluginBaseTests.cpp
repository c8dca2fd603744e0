#include "Classes/PluginBase/PluginListenersTestSupport.h"

#include "Classes/Trelm/DisplaySurface.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIApplication.h"

#include <gtest/gtest.h>

namespace
{
    struct Subscription { const char* selector; const char* notification; };

    // Every selector a listener may announce, with the name it is subscribed to.
    std::vector<Subscription> AllSubscriptions()
    {
        return {
            { "didFinishLaunching:", UIApplicationDidFinishLaunchingNotification },
            { "didBecomeActive:", UIApplicationDidBecomeActiveNotification },
            { "willResignActive:", UIApplicationWillResignActiveNotification },
            { "didEnterBackground:", UIApplicationDidEnterBackgroundNotification },
            { "willEnterForeground:", UIApplicationWillEnterForegroundNotification },
            { "willTerminate:", UIApplicationWillTerminateNotification },
            { "didRegisterForRemoteNotificationsWithDeviceToken:", "kTrelmDidRegisterForRemoteNotificationsWithDeviceToken" },
            { "didFailToRegisterForRemoteNotificationsWithError:", "kTrelmDidFailToRegisterForRemoteNotificationsWithError" },
            { "didReceiveRemoteNotification:", "kTrelmDidReceiveRemoteNotification" },
            { "didReceiveLocalNotification:", "kTrelmDidReceiveLocalNotification" },
            { "onOpenURL:", "kTrelmOnOpenURL" },
            { "applicationDidReceiveMemoryWarning:", "UIApplicationDidReceiveMemoryWarningNotification" },
            { "applicationSignificantTimeChange:", "UIApplicationSignificantTimeChangeNotification" },
            { "applicationWillChangeStatusBarFrame:", "UIApplicationWillChangeStatusBarFrameNotification" },
            { "applicationWillChangeStatusBarOrientation:", "UIApplicationWillChangeStatusBarOrientationNotification" },
            { "applicationWillFinishLaunchingWithOptions:", "kTrelmWillFinishLaunchingWithOptions" },
            { "onHandleEventsForBackgroundURLSession:", "kTrelmHandleEventsForBackgroundURLSession" },
        };
    }

    void PostEveryName()
    {
        for (const Subscription& subscription : AllSubscriptions())
            NSNotificationCenter::defaultCenter().postNotificationName(subscription.notification, nullptr);
    }
}

// A listener hears exactly the notifications of the selectors it announces.
TEST(PluginBaseTests, EachAnnouncedSelectorHearsItsNotificationAndNothingElse)
{
    for (const Subscription& subscription : AllSubscriptions())
    {
        RecordingAppDelegateListener* listener = new RecordingAppDelegateListener({ subscription.selector });
        TrelmRegisterAppDelegateListener(listener);
        PostEveryName();
        const std::string expected = std::string(subscription.selector) == "onOpenURL:" ? "onOpenURL:(no url)" : subscription.selector;
        EXPECT_EQ(std::vector<std::string>{ expected }, listener->calls) << subscription.selector;
        listener->release();
    }
}

TEST(PluginBaseTests, ALifeCycleListenerHearsNoneOfTheDelegatesOtherNames)
{
    std::set<std::string> everything;
    for (const Subscription& subscription : AllSubscriptions())
        everything.insert(subscription.selector);
    RecordingAppDelegateListener* listener = new RecordingAppDelegateListener(everything);
    TrelmRegisterLifeCycleListener(listener);
    PostEveryName();
    EXPECT_EQ("didFinishLaunching:, didBecomeActive:, willResignActive:, didEnterBackground:, willEnterForeground:, willTerminate:",
              SummariseCalls(listener->calls));
    listener->release();
}

// The notification centre holds listeners weakly: once freed, a listener is not called again,
// also when an earlier listener of the same post frees it.
TEST(PluginBaseTests, AFreedListenerIsNotCalledAgain)
{
    RecordingAppDelegateListener* freedEarly = new RecordingAppDelegateListener({ "didBecomeActive:" });
    TrelmRegisterLifeCycleListener(freedEarly);
    freedEarly->release();

    RecordingAppDelegateListener* victim = new RecordingAppDelegateListener({ "didBecomeActive:" });
    struct Freeing : RecordingAppDelegateListener
    {
        Freeing() : RecordingAppDelegateListener({ "didBecomeActive:" }) {}
        void didBecomeActive(const NSNotification& notification) override
        {
            RecordingAppDelegateListener::didBecomeActive(notification);
            NSReleaseAndClear(victim);
        }
        RecordingAppDelegateListener* victim = nullptr;
    };
    Freeing* freeing = new Freeing();
    freeing->victim = victim;
    TrelmRegisterLifeCycleListener(freeing);
    TrelmRegisterLifeCycleListener(victim);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification, nullptr);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_EQ("didBecomeActive: x2", SummariseCalls(freeing->calls));
    freeing->release();
    // A listener that frees itself inside its call is held until the call returns.
    struct SelfFreeing : RecordingAppDelegateListener
    {
        SelfFreeing() : RecordingAppDelegateListener({ "willTerminate:" }) {}
        void willTerminate(const NSNotification&) override
        {
            release();
            calls.push_back("still here");
        }
    };
    TrelmRegisterLifeCycleListener(new SelfFreeing());
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillTerminateNotification, nullptr);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillTerminateNotification, nullptr);
}

TEST(PluginBaseTests, ARenderPluginKeepsItsSurfaceAndListensFromItsInit)
{
    RecordingRenderPlugin* plugin = new RecordingRenderPlugin({ "didBecomeActive:" });
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_TRUE(plugin->calls.empty());
    TrelmDisplaySurfaceBase surface{};
    plugin->mainDisplayInited(&surface);
    EXPECT_EQ(&surface, plugin->mainDisplaySurface);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification, nullptr);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillResignActiveNotification, nullptr);
    EXPECT_EQ("mainDisplayInited:, didBecomeActive:", SummariseCalls(plugin->calls));
    plugin->release();
}

// The array hands each call to the elements that announce it, in order; an element without
// the method is skipped.
TEST(PluginBaseTests, TheArrayDelegateHandsOnToTheElementsThatAnnounce)
{
    RecordingRenderPlugin* resolving = new RecordingRenderPlugin({ "onFrameResolved", "onBeforeMainDisplaySurfaceRecreate:" });
    RecordingRenderPlugin* plain = new RecordingRenderPlugin({});
    RenderPluginArrayDelegate* array = new RenderPluginArrayDelegate();
    array->setDelegateArray({ resolving, nullptr, plain });
    ASSERT_EQ(2u, array->delegateArray().size());
    EXPECT_TRUE(array->respondsToSelector("onFrameResolved"));
    EXPECT_TRUE(array->respondsToSelector("mainDisplayInited:"));
    EXPECT_FALSE(array->respondsToSelector("didFinishLaunching:"));

    TrelmDisplaySurfaceBase surface{};
    array->mainDisplayInited(&surface);
    RenderingSurfaceParams params{};
    array->onBeforeMainDisplaySurfaceRecreate(&params);
    array->onAfterMainDisplaySurfaceRecreate();
    array->onFrameResolved();
    array->onFrameResolved();
    EXPECT_EQ(&surface, array->mainDisplaySurface);
    EXPECT_EQ(&surface, plain->mainDisplaySurface);
    EXPECT_EQ("mainDisplayInited:, onBeforeMainDisplaySurfaceRecreate:, onFrameResolved x2", SummariseCalls(resolving->calls));
    EXPECT_EQ("mainDisplayInited:", SummariseCalls(plain->calls));
    array->release();
    resolving->release();
    plain->release();
}

// An element that empties the array, or frees the array's last holder, during a call: the call
// goes on over the array it began with and nothing is used after it is freed.
TEST(PluginBaseTests, AnElementMayChangeOrFreeTheArrayDuringACall)
{
    struct Clearing : RecordingRenderPlugin
    {
        Clearing() : RecordingRenderPlugin({ "onFrameResolved" }) {}
        void onFrameResolved() override
        {
            RecordingRenderPlugin::onFrameResolved();
            owner->setDelegateArray({});
            NSReleaseAndClear(owner);
        }
        RenderPluginArrayDelegate* owner = nullptr;
    };
    Clearing* clearing = new Clearing();
    RecordingRenderPlugin* after = new RecordingRenderPlugin({ "onFrameResolved" });
    RenderPluginArrayDelegate* array = new RenderPluginArrayDelegate();
    array->setDelegateArray({ clearing, after });
    clearing->owner = array; // the only reference, given to the element
    clearing->release();
    NSStrong<RecordingRenderPlugin> watch(after);
    after->release();
    array->onFrameResolved();
    EXPECT_EQ("onFrameResolved", SummariseCalls(watch->calls));
}
