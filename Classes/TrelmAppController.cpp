/*
 * Takes the host's application callbacks and turns them into engine start, pause, resume, focus
 * and shutdown. Launch brings up the engine without graphics, picks the rendering API and builds
 * the window and view. The first activation then queues startTrelm for the next run-loop turn,
 * which adds graphics, the first scene and the display link. Later resign and activate pairs pause
 * and resume the player through flags shared by the whole process. The free functions at the end
 * give other code the current controller's views, delegate and quit path, and answer null where
 * there is no controller.
 */
#include "Classes/TrelmAppController.h"

#include "Classes/EngineStart.h"
#include "Classes/PluginBase/AppDelegateListener.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/TrelmPause.h"
#include "Classes/Video/FullScreenVideoPlayer.h"
#include "Classes/TrelmView.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "PlatformDependent/iPhonePlayer/HostDisplays.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <cstdio>
#include <utility>

namespace
{
    const char* const kAppControllerFile = "Classes/TrelmAppController";

    TrelmAppController* s_AppController = nullptr; // not retained: cleared as the controller goes
    bool s_EngineReady = false;
    bool s_StartScheduled = false;
    bool s_FirstSceneLoaded = false;
    bool s_AppInactive = false;
    // Whether the player was already paused before a resignation added its own pause; the next
    // activation reads it to decide whether to resume.
    bool s_WasPausedAtResign = false;

    // The player setting iosAppInBackgroundBehavior 0 or 1, compared as unsigned: negative
    // values keep the player running.
    bool PausesInBackground()
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        const int32_t behaviour = settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
        // The cast turns -1 into 4294967295, which fails the test, so one comparison covers both
        // ends of the range. Null settings count as 0 and therefore pause.
        return static_cast<uint32_t>(behaviour) <= 1;
    }

    // A plain function can be registered once and looks the controller up at each call, so a
    // change arriving after the controller has gone does nothing.
    void ForwardFramerateChange(int framesPerSecond)
    {
        if (s_AppController != nullptr)
            s_AppController->callbackFramerateChange(framesPerSecond);
    }

    UIApplicationDelegate* MakeTrelmAppController()
    {
        return (new TrelmAppController())->init();
    }
}

TrelmAppController* GetAppController()
{
    return s_AppController;
}

void RegisterTrelmAppControllerClass()
{
    UIApplicationRegisterDelegateClass("TrelmAppController", &MakeTrelmAppController);
}

bool TrelmAppInactive() { return s_AppInactive; }
bool TrelmEngineReady() { return s_EngineReady; }
void SetTrelmEngineReady(bool ready) { s_EngineReady = ready; }
bool TrelmStartScheduled() { return s_StartScheduled; }
bool TrelmFirstSceneLoaded() { return s_FirstSceneLoaded; }
void SetTrelmFirstSceneLoaded(bool loaded) { s_FirstSceneLoaded = loaded; }

TrelmAppController* TrelmAppController::init()
{
    // Set before anything else, so the framerate handler registered next already finds this
    // controller.
    s_AppController = this;
    SetTrelmFramerateChangeHandler(&ForwardFramerateChange);
    struct Deprecated { const char* selector; const char* message; int line; };
    static const Deprecated kDeprecated[] = {
        { "createTrelmViewImpl", "createTrelmViewImpl is deprecated and will not be called. Override createTrelmView", 101 },
        { "createViewHierarchyImpl", "createViewHierarchyImpl is deprecated and will not be called. Override willStartWithViewController", 104 },
        { "createViewHierarchy", "createViewHierarchy is deprecated and will not be implemented. Use createUI", 107 },
    };
    for (const Deprecated& deprecated : kDeprecated)
        if (respondsToSelector(deprecated.selector))
            NSAssertionHandler::currentHandler().handleFailureInMethod("init", kAppControllerFile, deprecated.line, deprecated.message);
    return this;
}

TrelmAppController::~TrelmAppController()
{
    // A controller initialised later may have taken over the global; then it must stay.
    if (s_AppController == this)
        s_AppController = nullptr;
    NSReleaseAndClear(m_DisplayLink);
    NSReleaseAndClear(m_RenderDelegate);
    NSReleaseAndClear(m_SnapshotView);
    NSReleaseAndClear(m_RootController);
    for (UIViewController*& controller : m_ViewControllerForOrientation)
        NSReleaseAndClear(controller);
    NSReleaseAndClear(m_RootView);
    NSReleaseAndClear(m_TrelmView);
    NSReleaseAndClear(m_Window);
}

bool TrelmAppController::applicationWillFinishLaunchingWithOptions(UIApplication*, NSObject* options)
{
    NSNotificationCenter::defaultCenter().postNotificationName(kTrelmWillFinishLaunchingWithOptions, this, options);
    return true;
}

bool TrelmAppController::applicationDidFinishLaunchingWithOptions(UIApplication*, NSObject*)
{
    std::puts("-> applicationDidFinishLaunching()");
    std::fflush(stdout);
    // Launch with a local notification: this system posts none.
    UIDevice& device = UIDevice::currentDevice();
    // UIDevice counts begin calls, so a second one would need a second end call.
    if (!device.isGeneratingDeviceOrientationNotifications())
        device.beginGeneratingDeviceOrientationNotifications();

    const char* bundle = TrelmBundlePath();
    // A null bundle path is passed on as an empty string.
    TrelmStartEngineNoGraphics(bundle != nullptr ? bundle : "");
    TrelmInstallPlatformEventsSystem();

    // The selection has to come first, because renderingAPI() reports its result and the view
    // class is set up for that API.
    selectRenderingAPI();
    TrelmRenderingView::InitializeForAPI(renderingAPI());

    NSReleaseAndClear(m_Window);
    m_Window = new UIWindow();
    m_Window->initWithFrame(UIScreen::mainScreen()->bounds());

    // The new view is made before the old reference is dropped. The controller owns the reference
    // it gets here and gives it up in its destructor.
    TrelmView* view = createTrelmView();
    NSReleaseAndClear(m_TrelmView);
    m_TrelmView = view;
    DisplayManager::Initialize();
    // Needs both the window and the view, so it follows their creation. With no main display this
    // step is skipped and launch goes on.
    if (DisplayConnection* main = DisplayManager::Instance()->mainDisplay())
        main->createWithWindow(m_Window, m_TrelmView);

    createUI();
    preStartTrelm();
    KeyboardDelegate::Initialize();
    return true;
}

void TrelmAppController::applicationDidBecomeActive(UIApplication* application)
{
    std::puts("-> applicationDidBecomeActive()");
    std::fflush(stdout);
    // After the engine's clean-up nothing may restart frames or player calls.
    if (TrelmEngineCleanedUp())
        return;
    // Keeps the application object alive as well until this callback ends.
    NSStrong<UIApplication> heldApplication(application);
    NSStrong<TrelmAppController> self(this); // the player's messages run scripts
    removeSnapshotView();
    if (s_EngineReady)
    {
        // Resume only what the layer paused itself; a game that paused stays paused.
        if (TrelmIsPaused() && !s_WasPausedAtResign)
        {
            TrelmWillResume();
            TrelmPause(0);
        }
        // A movie the interruption paused plays on.
        if (s_WasPausedAtResign && TrelmIsFullScreenMoviePlaying())
            TrelmFullScreenMovieTryResume();
        TrelmSetPlayerFocus(true);
    }
    else if (!s_StartScheduled)
    {
        // The engine starts in the next run-loop turn, after this callback has returned.
        s_StartScheduled = true;
        // The captured strong reference keeps the controller alive until the queued start has run.
        NSRunLoop::mainRunLoop().performAfterDelay(this, [self, application] { self->startTrelm(application); }, 0.0);
    }
    s_AppInactive = false;
}

void TrelmAppController::applicationWillResignActive(UIApplication*)
{
    std::puts("-> applicationWillResignActive()");
    std::fflush(stdout);
    if (s_EngineReady && !TrelmEngineCleanedUp())
    {
        NSStrong<TrelmAppController> self(this);
        TrelmSetPlayerFocus(false);
        // Read after the focus message, so a pause made while handling the loss of focus counts as
        // the game's own and survives the next activation. It must also precede the pause below,
        // or every resignation would look like a paused game.
        s_WasPausedAtResign = TrelmIsPaused();
        if (!s_WasPausedAtResign && PausesInBackground())
        {
            // One more frame, in which the scripts receive "OnApplicationPause" true.
            TrelmWillPause();
            repaint();
            TrelmPause(1);
            // Deferred to a later main-queue turn, when the inactive flag set at the end of this
            // method is already visible to the block.
            dispatch_async_main([self] { self->showSnapshotViewWhileInactive(); });
        }
    }
    // Set last, because the frame drawn above would not be presented while the application counts
    // as inactive.
    s_AppInactive = true;
}

void TrelmAppController::applicationDidEnterBackground(UIApplication*)
{
    std::puts("-> applicationDidEnterBackground()");
    std::fflush(stdout);
}

void TrelmAppController::applicationWillEnterForeground(UIApplication*)
{
    std::puts("-> applicationWillEnterForeground()");
    std::fflush(stdout);
    // Before the engine is ready, or after its clean-up, there is no surface work to do.
    if (s_EngineReady && !TrelmEngineCleanedUp() && m_TrelmView != nullptr)
        m_TrelmView->recreateRenderingSurfaceIfNeeded();
}

void TrelmAppController::applicationDidReceiveMemoryWarning(UIApplication*)
{
    std::puts("WARNING -> applicationDidReceiveMemoryWarning()");
    std::fflush(stdout);
    TrelmLowMemory();
}

void TrelmAppController::applicationWillTerminate(UIApplication*)
{
    std::puts("-> applicationWillTerminate()");
    std::fflush(stdout);
    TrelmCleanup();
    TrelmStopMotionSensors();
}

void TrelmAppController::applicationDidReceiveLocalNotification(UIApplication*, UILocalNotification* notification)
{
    // The received notifications are not kept: nothing in this system reads them.
    NSNotificationCenter::defaultCenter().postNotificationName(kTrelmDidReceiveLocalNotification, this, notification);
}

bool TrelmAppController::applicationOpenURLOptions(UIApplication*, NSURL* url, NSDictionary* options)
{
    NSDictionary* notificationData = new NSDictionary(3);
    notificationData->setObjectForKey(url, "url");
    if (options != nullptr)
    {
        notificationData->setObjectForKey(options->objectForKey(UIApplicationOpenURLOptionsSourceApplicationKey), "sourceApplication");
        notificationData->setObjectForKey(options->objectForKey(UIApplicationOpenURLOptionsAnnotationKey), "annotation");
    }
    NSNotificationCenter::defaultCenter().postNotificationName(kTrelmOnOpenURL, this, notificationData);
    // Posting is synchronous, so observers have run by now; one that needs the dictionary later
    // has to retain it.
    notificationData->release();
    return true;
}

void TrelmAppController::applicationHandleEventsForBackgroundURLSession(UIApplication*, const char* identifier,
                                                                         std::function<void()> completionHandler)
{
    NSDictionary* arguments = new NSDictionary(1);
    NSBlock* handler = new NSBlock(std::move(completionHandler));
    // The dictionary maps the session identifier to the wrapped completion handler. This method
    // does not run the handler itself; an observer has to.
    arguments->setObjectForKey(handler, identifier);
    handler->release();
    NSNotificationCenter::defaultCenter().postNotificationName(kTrelmHandleEventsForBackgroundURLSession, this, arguments);
    arguments->release();
}

void TrelmAppController::removeSnapshotView()
{
    NSStrong<TrelmAppController> self(this);
    // The main queue runs in order, so a show block queued by an earlier resignation goes first
    // and this one takes down whatever it put up.
    dispatch_async_main([self] {
        UIView* snapshot = self->m_SnapshotView;
        // Cleared before the removal, so code reached from it finds no snapshot view and a second
        // queued removal returns early.
        self->m_SnapshotView = nullptr;
        if (snapshot == nullptr)
            return;
        snapshot->removeFromSuperview();
        snapshot->release();
    });
}

void TrelmAppController::setRenderDelegate(RenderPluginDelegate* delegate)
{
    // Retained before the old one is released: setting the same delegate again goes from one
    // reference to two and back to one, never through zero.
    if (delegate != nullptr)
        delegate->retain();
    RenderPluginDelegate* previous = m_RenderDelegate;
    m_RenderDelegate = delegate;
    if (previous != nullptr)
        previous->release();
}

bool TrelmAppController::paused() const
{
    return TrelmIsPaused();
}

void TrelmAppController::setPaused(bool paused)
{
    // Changes the pause state directly, without the TrelmWillPause or TrelmWillResume calls that
    // the life-cycle methods make first.
    TrelmPause(paused ? 1 : 0);
}

void TrelmAppController::showSnapshotViewWhileInactive()
{
    // If activation came before this block ran, the flag is false again and no view appears. An
    // existing snapshot is kept, so two resignations cannot stack two views.
    if (!s_AppInactive || m_SnapshotView != nullptr)
        return;
    m_SnapshotView = createSnapshotView();
    if (m_SnapshotView != nullptr && m_RootView != nullptr)
        m_RootView->addSubview(m_SnapshotView);
}

void TrelmAppController::startTrelm(UIApplication*)
{
    // A second start would make a second device and first scene: report it and stop.
    if (s_EngineReady)
    {
        NSAssertionHandler::currentHandler().handleFailureInMethod("startTrelm:", kAppControllerFile, 122,
                                                                   "[TrelmAppController startTrelm:] called after Trelm has been initialized");
        return;
    }
    TrelmStartEngineGraphics();
    DisplayManager::Instance()->updateDisplayListCacheInTrelm();
    TrelmLoadFirstScene();
    showGameUI();
    // Comes after the scene and the game UI, so the link delivers its first frame to a player that
    // is set up.
    createDisplayLink();
    TrelmSetPlayerFocus(true);
}

void TrelmQuitProcess()
{
    // Set before the handler is consulted, because a handler may return and leave the process
    // running; the link then still runs no frames.
    s_AppInactive = true;
    std::fflush(nullptr);
    if (s_AppController != nullptr && s_AppController->quitHandler)
    {
        // A copy: the handler may replace or clear its own property.
        const std::function<void()> handler = s_AppController->quitHandler;
        handler();
        return;
    }
    // The host's end: resign, background and terminate, then the application returns 0.
    UIApplication::sharedApplication()->hostTerminate();
}

UIViewController* TrelmGetRootViewController()
{
    return s_AppController != nullptr ? s_AppController->rootViewController() : nullptr;
}

TrelmView* TrelmGetRootView()
{
    // Answers the controller's trelmView(), not its separate rootView().
    return s_AppController != nullptr ? s_AppController->trelmView() : nullptr;
}

RenderPluginDelegate* TrelmRenderDelegateFor(const char* selector)
{
    RenderPluginDelegate* delegate = s_AppController != nullptr ? s_AppController->renderDelegate() : nullptr;
    // Null covers three cases alike: no controller, no delegate, or a delegate that does not
    // announce the selector. One null test is enough for callers.
    return delegate != nullptr && delegate->respondsToSelector(selector) ? delegate : nullptr;
}

void TrelmPostViewNotification(const char* name)
{
    NSNotificationCenter::defaultCenter().postNotificationName(name, TrelmGetRootViewController());
}
