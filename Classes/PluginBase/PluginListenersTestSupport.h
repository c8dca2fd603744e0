/*
 * Gives tests two recording doubles, one for application notifications and one for the render
 * plug-in calls. A test constructs a recorder with the selectors it should announce, lets the code
 * under test drive it, then reads the public call list or folds it into one line. What is
 * announced and what is recorded stay independent, so a call that ignored respondsToSelector still
 * shows up.
 */
#pragma once
// Tests' listeners and render plug-ins: each announces the selectors it is given and records
// every call it receives, announced or not, as "selector" (with the URL for "onOpenURL:").

#include "Classes/PluginBase/AppDelegateListener.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"

#include <set>
#include <string>
#include <vector>

class RecordingAppDelegateListener : public AppDelegateListener
{
public:
    explicit RecordingAppDelegateListener(std::set<std::string> announced) : m_Announced(std::move(announced)) {}
    // The set is keyed by std::string, so the view is copied for the lookup. The match is exact,
    // trailing colon included: "didBecomeActive" does not announce "didBecomeActive:".
    bool respondsToSelector(std::string_view selector) const override { return m_Announced.count(std::string(selector)) != 0; }

    void didFinishLaunching(const NSNotification&) override { calls.push_back("didFinishLaunching:"); }
    void didBecomeActive(const NSNotification&) override { calls.push_back("didBecomeActive:"); }
    void willResignActive(const NSNotification&) override { calls.push_back("willResignActive:"); }
    void didEnterBackground(const NSNotification&) override { calls.push_back("didEnterBackground:"); }
    void willEnterForeground(const NSNotification&) override { calls.push_back("willEnterForeground:"); }
    void willTerminate(const NSNotification&) override { calls.push_back("willTerminate:"); }
    void didRegisterForRemoteNotificationsWithDeviceToken(const NSNotification&) override { calls.push_back("didRegisterForRemoteNotificationsWithDeviceToken:"); }
    void didFailToRegisterForRemoteNotificationsWithError(const NSNotification&) override { calls.push_back("didFailToRegisterForRemoteNotificationsWithError:"); }
    void didReceiveRemoteNotification(const NSNotification&) override { calls.push_back("didReceiveRemoteNotification:"); }
    void didReceiveLocalNotification(const NSNotification&) override { calls.push_back("didReceiveLocalNotification:"); }
    void onOpenURL(const NSNotification& notification) override;
    void applicationWillFinishLaunchingWithOptions(const NSNotification&) override { calls.push_back("applicationWillFinishLaunchingWithOptions:"); }
    void onHandleEventsForBackgroundURLSession(const NSNotification&) override { calls.push_back("onHandleEventsForBackgroundURLSession:"); }
    void applicationDidReceiveMemoryWarning(const NSNotification&) override { calls.push_back("applicationDidReceiveMemoryWarning:"); }
    void applicationSignificantTimeChange(const NSNotification&) override { calls.push_back("applicationSignificantTimeChange:"); }
    void applicationWillChangeStatusBarFrame(const NSNotification&) override { calls.push_back("applicationWillChangeStatusBarFrame:"); }
    void applicationWillChangeStatusBarOrientation(const NSNotification&) override { calls.push_back("applicationWillChangeStatusBarOrientation:"); }

    // In order of arrival. Nothing here clears it, so a test that checks several phases clears it
    // in between.
    std::vector<std::string> calls;

private:
    std::set<std::string> m_Announced;
};

// Announces the given selectors beside the required "mainDisplayInited:".
class RecordingRenderPlugin : public RenderPluginDelegate
{
public:
    explicit RecordingRenderPlugin(std::set<std::string> announced) : m_Announced(std::move(announced)) {}
    bool respondsToSelector(std::string_view selector) const override
    {
        // The required selector is answered first, so a recorder built with an empty set still
        // announces it.
        return selector == "mainDisplayInited:" || m_Announced.count(std::string(selector)) != 0;
    }
    void mainDisplayInited(TrelmDisplaySurfaceBase* surface) override
    {
        // Recorded before the base runs, so this entry stands ahead of any call that follows from
        // the registration.
        calls.push_back("mainDisplayInited:");
        // The base stores the surface and registers this object. Without this call the recorder
        // would keep a null mainDisplaySurface and get no life-cycle calls through registration.
        RenderPluginDelegate::mainDisplayInited(surface);
    }
    // The parameters are not kept, since they are valid during the call alone.
    void onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams*) override { calls.push_back("onBeforeMainDisplaySurfaceRecreate:"); }
    void onAfterMainDisplaySurfaceRecreate() override { calls.push_back("onAfterMainDisplaySurfaceRecreate"); }
    void onFrameResolved() override { calls.push_back("onFrameResolved"); }
    // Of the life-cycle calls, this one and willResignActive are recorded. Announcing
    // "didEnterBackground:", for example, adds no entry to calls.
    void didBecomeActive(const NSNotification&) override { calls.push_back("didBecomeActive:"); }
    void willResignActive(const NSNotification&) override { calls.push_back("willResignActive:"); }

    std::vector<std::string> calls;

private:
    std::set<std::string> m_Announced;
};

// The calls as one line: "a b b" -> "a, b x2".
std::string SummariseCalls(const std::vector<std::string>& calls);
