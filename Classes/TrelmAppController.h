#pragma once
// The application delegate: launch (engine without graphics, rendering API, window, root view,
// UI), the first activation scheduling startTrelm (graphics, first scene, game UI), and the
// life-cycle lines. One global instance, set by init. Main thread.

#include "Platform/UIKit/UIApplication.h"

#include <cstdint>
#include <functional>

enum class GfxRenderingAPI : int32_t;

class CADisplayLink;
class EAGLContext;
class MTLDevice;
class MTLFrameworkBundle;
class RenderPluginDelegate;
class TrelmView;
class UIView;
class UIViewController;
class UIWindow;

class TrelmAppController : public UIApplicationDelegate
{
public:
    // Stores the global instance and reports the deprecated overrides a subclass announces.
    TrelmAppController* init();

    bool applicationWillFinishLaunchingWithOptions(UIApplication* application, NSObject* options) override;
    bool applicationDidFinishLaunchingWithOptions(UIApplication* application, NSObject* options) override;
    void applicationDidBecomeActive(UIApplication* application) override;
    void applicationWillResignActive(UIApplication* application) override;
    void applicationDidEnterBackground(UIApplication* application) override;
    void applicationWillEnterForeground(UIApplication* application) override;
    void applicationDidReceiveMemoryWarning(UIApplication* application) override;
    void applicationWillTerminate(UIApplication* application) override;
    // Each posts its notification for native plug-ins: "kTrelmDidReceiveLocalNotification"
    // (the notification as user info), "kTrelmOnOpenURL" ("url", "sourceApplication",
    // "annotation", each only when there is one; returns true) and
    // "kTrelmHandleEventsForBackgroundURLSession" (the session's identifier to the handler).
    void applicationDidReceiveLocalNotification(UIApplication* application, UILocalNotification* notification) override;
    bool applicationOpenURLOptions(UIApplication* application, NSURL* url, NSDictionary* options) override;
    void applicationHandleEventsForBackgroundURLSession(UIApplication* application, const char* identifier,
                                                        std::function<void()> completionHandler) override;

    // Hooks for subclasses. shouldAttachRenderDelegate runs once graphics are up, just before
    // the render delegate hears mainDisplayInited: the place to set one.
    virtual void shouldAttachRenderDelegate() {}
    // The render plug-in (retained; null: none). Its surface calls come from the graphics start,
    // the main surface's recreation and each present.
    RenderPluginDelegate* renderDelegate() const { return m_RenderDelegate; }
    void setRenderDelegate(RenderPluginDelegate* delegate);
    virtual void preStartTrelm() {}
    // Graphics, first scene, game UI, focus. Once only: a later call is reported and returns.
    void startTrelm(UIApplication* application);

    // --- Life cycle ---
    // The view shown over the root view while the application is inactive; none here (a
    // subclass may make one, with one reference for the controller).
    virtual UIView* createSnapshotView() { return nullptr; }
    // In the next main-queue turn: the snapshot view leaves its superview and is released.
    void removeSnapshotView();
    // The player's pause (TrelmIsPaused, TrelmPause).
    bool paused() const;
    void setPaused(bool paused);
    // Called by TrelmQuitProcess instead of ending the application; the engine is cleaned up
    // by then and the application stays inactive.
    std::function<void()> quitHandler;

    // --- Rendering (TrelmAppController+Rendering) ---
    // Once at launch: the first candidate of SelectRenderingAPIs(3) that makes a context or
    // device; a second call is reported and changes nothing.
    void selectRenderingAPI();
    GfxRenderingAPI renderingAPI();

    // --- Frame loop (TrelmAppController+Rendering) ---
    // The link calling repaintDisplayLink at the frame rate of callbackFramerateChange(-1).
    void createDisplayLink();
    // Invalidates and releases the link; the reference is cleared first (a frame may call it).
    void destroyDisplayLink();
    // The link paused for the frame; no frame while inactive; afterwards a live link resumes.
    void repaintDisplayLink();
    void repaint();
    // When pumping: the host's pending input delivered without waiting.
    void processTouchEvents();
    // fps 0 or less: TrelmGetTargetFrameRate(). The link's rate: the smaller of it and the
    // screen's maximum; pumping when it reaches the maximum on more than one processor.
    void callbackFramerateChange(int fps);
    CADisplayLink* trelmDisplayLink() const { return m_DisplayLink; }

    // --- Graphics and present (TrelmAppController+Present) ---
    // Graphics are up: OpenGL ES rendering initialised, the main surface made, read-back on.
    void callbackGfxInited();
    // The displays present, except while inactive or while a surface is being recreated.
    void callbackPresent();

    // --- View handling (UI/TrelmAppController+ViewHandling) ---
    virtual TrelmView* createTrelmView();
    // Each returns a new controller with one reference for the caller; for a code outside 1-4
    // the fixed one reports "bad UIInterfaceOrientation provided" and returns null.
    virtual UIViewController* createTrelmViewControllerDefault();
    virtual UIViewController* createTrelmViewControllerForOrientation(int code);
    // The controller kept for code (made on first use; not a new reference). Codes are clamped
    // first; 0 reports "Bad UIInterfaceOrientation provided" (and answers the autorotating slot),
    // a negative code is refused with the same report and answers null.
    UIViewController* createRootViewControllerForOrientation(int code);
    // The autorotating controller in auto-rotation, else the one for the requested orientation.
    UIViewController* createRootViewController();
    // The window's root controller (none is ever presented over it here).
    UIViewController* topMostController();
    virtual void willStartWithViewController(UIViewController* controller);
    virtual void willTransitionToViewController(UIViewController*, UIViewController*) {}
    virtual void didTransitionToViewController(UIViewController* toController, UIViewController* fromController);
    // Launch: the root controller prepared, the window shown with the splash screen and the
    // activity indicator.
    virtual void createUI();
    // The first scene is ready: splash and indicator gone, the root controller installed, the
    // engine ready, one frame.
    virtual void showGameUI();
    // The window's root controller becomes controller (hidden and shown again), the root view
    // moved over and sized to the screen.
    void transitionToViewController(UIViewController* controller);
    // Turns the interface to a fixed orientation through its controller; the code is clamped.
    void orientInterface(int code);
    void orientTrelm(int code) { orientInterface(code); }
    // Every frame from repaint: applies the screen manager's pending request or changed set.
    void checkOrientationRequest();
    void interfaceWillChangeOrientationTo(int code);
    void interfaceDidChangeOrientationFrom(int code);
    void updateAppOrientation(int code);
    void executeForEveryViewController(const std::function<void(UIViewController*)>& block);
    void notifyHideHomeButtonChange();
    void notifyDeferSystemGesturesChange();
    // The root controller's mask with the status bar's last orientation; 30 without a root.
    unsigned long applicationSupportedInterfaceOrientationsForWindow(UIApplication* application, UIWindow* window) override;
    void applicationWillChangeStatusBarOrientation(UIApplication* application, long orientation, double duration) override;
    int interfaceOrientation() const { return m_CurOrientation; }

    UIWindow* window() const { return m_Window; }
    TrelmView* trelmView() const { return m_TrelmView; }
    UIView* rootView() const { return m_RootView; }
    UIViewController* rootViewController() const { return m_RootController; }

protected:
    ~TrelmAppController() override;

private:
    // The resignation's main-queue block: the snapshot view over the root view, when still
    // inactive.
    void showSnapshotViewWhileInactive();

    UIView* m_SnapshotView = nullptr;
    TrelmView* m_TrelmView = nullptr;
    UIWindow* m_Window = nullptr;
    UIView* m_RootView = nullptr;
    UIViewController* m_RootController = nullptr;
    // 0: the autorotating controller; 1-4 the fixed ones. Made on demand.
    UIViewController* m_ViewControllerForOrientation[5] = {};
    int m_CurOrientation = 0;
    CADisplayLink* m_DisplayLink = nullptr;
    RenderPluginDelegate* m_RenderDelegate = nullptr;
};

// The last initialised controller (null before).
TrelmAppController* GetAppController();
// Registers the class under "TrelmAppController" for UIApplicationMain.
void RegisterTrelmAppControllerClass();

// Launch and start state.
bool TrelmEngineReady();
void SetTrelmEngineReady(bool ready);
bool TrelmStartScheduled();
bool TrelmFirstSceneLoaded();
void SetTrelmFirstSceneLoaded(bool loaded);

// --- Rendering-API selection ---
// None until the selection.
GfxRenderingAPI TrelmSelectedRenderingAPI();
// The context selection made for OpenGL ES (null otherwise).
EAGLContext* TrelmMainEAGLContext();
// The framework bundle and device selection found for Metal (null unless Metal was tried, and
// chosen for the device); not retained for the caller.
MTLFrameworkBundle* TrelmGetMetalBundle();
MTLDevice* TrelmGetMetalDevice();
// The host's --renderer metal: the graphics-API list becomes [16] at the selection and the
// Metal attempt may find the stand-in's framework. Before the selection.
void TrelmRequestMetalRenderer(bool requested);
// Tests: Metal selected with the device given (retained), or nothing selected for null.
void TrelmSetMetalSelectionForTesting(MTLDevice* device);
// The first max entries (at most) of the build settings' graphics-API list (stored renderer
// codes) as rendering APIs (8 → OpenGL ES 2, 11 → OpenGL ES 3, 16 → Metal; any other code is
// skipped with a warning naming it), in list order; OpenGL ES 2 alone when none. Returns the count.
int SelectRenderingAPIs(int max, GfxRenderingAPI* out);
// The same over a given list.
int SelectRenderingAPIsFrom(const int32_t* graphicsAPIs, int count, int max, GfxRenderingAPI* out);

// --- Frame loop ---
// The application's target frame rate when above 0, otherwise 30.
int TrelmGetTargetFrameRate();
bool TrelmPumpInputEveryFrame();
// Set from resignation to the next activation, and by the engine's quit: the link fires but no
// frame runs.
bool TrelmAppInactive();
// One engine frame in an autorelease pool: the input update, then the player frame.
void TrelmRenderFrame();
// The keyboard's show request of a script's open, served once.
void TrelmProcessDeferredRequests();
// Unless paused: the input reset on the first run, then the motion sensors sampled and the
// frame's touches published.
void TrelmUpdateInput();
// Batch flag batch, rendering its opposite; the player loop once the first scene is loaded.
// Until then a splash frame that steps the preload manager; once the splash's logos are over
// the pending first-scene load may activate, and the frame it is done in runs the player loop.
// Then the engine's quit: exit flag -> TrelmCleanup, TrelmQuitProcess; stop flag ->
// TrelmCleanup, TrelmDestroyDisplayLink.
void TrelmPlayerFrame(int batch);
void TrelmDestroyDisplayLink();
// Inactive and files flushed; then the controller's quitHandler when set, else the application
// ends through the host (exit status 0).
void TrelmQuitProcess();

// --- Graphics and present ---
// Set by callbackGfxInited; until then the root view recreates no surfaces.
bool TrelmGfxInited();
// Set while a frame runs from inside surface recreation or showGameUI: no present then.
bool TrelmSurfaceRecreating();
void SetTrelmSurfaceRecreating(bool recreating);

UIViewController* TrelmGetRootViewController();
TrelmView* TrelmGetRootView();
// Posts name on the default centre with the root view controller as object.
void TrelmPostViewNotification(const char* name);
// The controller's render delegate when there is one and it announces selector, else null. A
// caller holds it across its call (the call may replace it).
RenderPluginDelegate* TrelmRenderDelegateFor(const char* selector);
