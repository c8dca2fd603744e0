/*
 * Builds the window's content and moves it from one orientation to another. createUI picks the
 * root controller but puts the splash in the window; showGameUI later swaps in the real root view
 * and renders a frame. After that checkOrientationRequest either lets UIKit rotate the current
 * controller or switches controllers through transitionToViewController, which orientInterface
 * wraps for fixed orientations. Controllers are kept in m_ViewControllerForOrientation, slot 0 for
 * the autorotating one and 1 to 4 for the fixed ones. m_CurOrientation holds the code last
 * applied, and the Trelm view hears of a change as willRotateToOrientation followed by didRotate.
 */
#include "Classes/TrelmAppController.h"

#include "Classes/TrelmPause.h"
#include "Classes/TrelmView.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/TrelmViewControllerBase.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/QuartzCore/CATransaction.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/TopViewController.h"

#include <cstdio>

namespace
{
    const char* const kViewHandlingFile = "Classes/UI/TrelmAppController+ViewHandling";
    unsigned long s_StatusBarOrientationMask = 0; // 1 << the orientation the status bar last announced

    void Report(const char* method, int line, const char* message)
    {
        NSAssertionHandler::currentHandler().handleFailureInMethod(method, kViewHandlingFile, line, message);
    }

    // Holds controller in slot (releasing what was there).
    void Store(UIViewController*& slot, UIViewController* controller)
    {
        // Retained before the release: if slot already holds this same controller, releasing first
        // could destroy it.
        if (controller != nullptr)
            controller->retain();
        NSReleaseAndClear(slot);
        slot = controller;
    }
}

TrelmView* TrelmAppController::createTrelmView()
{
    return (new TrelmView())->initFromMainScreen();
}

UIViewController* TrelmAppController::createTrelmViewControllerDefault()
{
    return new TrelmDefaultViewController();
}

// Returns a new reference that the caller owns, or null after a report for a code outside 1-4.
UIViewController* TrelmAppController::createTrelmViewControllerForOrientation(int code)
{
    switch (code)
    {
    case 1: return new TrelmPortraitOnlyViewController();
    case 2: return new TrelmPortraitUpsideDownOnlyViewController();
    case 3: return new TrelmLandscapeRightOnlyViewController();
    case 4: return new TrelmLandscapeLeftOnlyViewController();
    default: Report("createTrelmViewControllerForOrientation:", 62, "bad UIInterfaceOrientation provided"); return nullptr;
    }
}

// Each controller is made on first use and stays in its slot, which keeps the reference from new.
// The caller gets a borrowed pointer.
UIViewController* TrelmAppController::createRootViewControllerForOrientation(int code)
{
    // The code indexes a five-slot array: clamped first, and a negative one never reaches it.
    if (code < 0)
    {
        Report("createRootViewControllerForOrientation:", 318, "Bad UIInterfaceOrientation provided");
        return nullptr;
    }
    // Codes of 5 or more become 1, so the index is at most 4.
    code = TrelmClampOrientation(code);
    // Code 0 is reported but goes on to slot 0: the autorotating controller if there is one,
    // otherwise a second report and null.
    if (code == 0)
        Report("createRootViewControllerForOrientation:", 318, "Bad UIInterfaceOrientation provided");
    UIViewController*& slot = m_ViewControllerForOrientation[code];
    if (slot == nullptr)
        slot = createTrelmViewControllerForOrientation(code);
    return slot;
}

// Autorotation uses slot 0; otherwise the screen manager's orientation selects a fixed controller.
// The slot owns the result either way.
UIViewController* TrelmAppController::createRootViewController()
{
    if (TrelmIsAutorotating())
    {
        if (m_ViewControllerForOrientation[0] == nullptr)
            m_ViewControllerForOrientation[0] = createTrelmViewControllerDefault();
        return m_ViewControllerForOrientation[0];
    }
    return createRootViewControllerForOrientation(TrelmClampOrientation(TrelmGetScreenOrientation()));
}

UIViewController* TrelmAppController::topMostController()
{
    return TopPresentedController(m_Window != nullptr ? m_Window->rootViewController() : nullptr);
}

void TrelmAppController::willStartWithViewController(UIViewController* controller)
{
    (void)controller;
    m_TrelmView->setContentScaleFactor(TrelmScreenScaleFactor(UIScreen::mainScreen()));
    m_TrelmView->autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    if (m_RootView != m_TrelmView)
    {
        NSReleaseAndClear(m_RootView);
        // m_RootView gets a reference of its own, so it and m_TrelmView can be released
        // separately.
        m_RootView = static_cast<UIView*>(m_TrelmView->retain());
    }
    if (m_RootController != nullptr)
        m_RootController->setView(m_RootView);
}

// The turn is already over here, so the view gets both halves of the rotation at once, with its
// own content orientation as the old code.
void TrelmAppController::didTransitionToViewController(UIViewController* toController, UIViewController*)
{
    const int orientation = TrelmOrientationOfController(toController);
    m_TrelmView->willRotateToOrientation(orientation, TrelmClampOrientation(m_TrelmView->contentOrientation()));
    m_TrelmView->didRotate();
    m_CurOrientation = orientation;
}

// Needs m_TrelmView and m_Window to be set. A missing one is reported and nothing is built; a
// missing root view or controller is reported too, but the splash is still shown.
void TrelmAppController::createUI()
{
    if (m_TrelmView == nullptr)
        Report("createUI", 140, "_trelmView should be inited at this point");
    if (m_Window == nullptr)
        Report("createUI", 141, "_window should be inited at this point");
    if (m_TrelmView == nullptr || m_Window == nullptr)
        return;
    // A second reference beside the slot's: replacing the controller in its slot leaves the root
    // controller alive.
    Store(m_RootController, createRootViewController());
    if (m_RootController != nullptr)
        willStartWithViewController(m_RootController);
    if (m_RootView == nullptr)
        Report("createUI", 147, "_rootView  should be inited at this point");
    if (m_RootController == nullptr)
        Report("createUI", 148, "_rootController should be inited at this point");

    NSStrong<UIWindow> window(m_Window);
    window->makeKeyAndVisible();
    // Stays off through the splash; showGameUI turns animations on again as its last step.
    UIView::setAnimationsEnabled(false);
    TrelmShowSplashScreen(window.get());
    // The splash controller is the window's root by now, so this is the orientation the splash is
    // shown in, not that of m_RootController, which enters the window in showGameUI.
    updateAppOrientation(TrelmClampOrientation(TrelmOrientationOfController(window->rootViewController())));
    // Has to follow TrelmShowSplashScreen, since before it Instance() has no view to put the
    // indicator on.
    TrelmShowActivityIndicator(SplashScreen::Instance(), NSBundleInfoInt("Trelm_LoadingActivityIndicatorStyle", -1));

    const NSNumber* controllerBased = dynamic_cast<const NSNumber*>(NSBundle::mainBundle().objectForInfoDictionaryKey("UIViewControllerBasedStatusBarAppearance"));
    // Only an explicit NO prints the message; an absent key or a value that is no number passes
    // silently.
    if (controllerBased != nullptr && !controllerBased->boolValue())
    {
        std::puts("\nSetting UIViewControllerBasedStatusBarAppearance to NO is no longer supported.\n"
                  "Apple actively discourages that, and all application-wide methods of changing status bar appearance are deprecated\n");
        std::fflush(stdout);
    }
}

void TrelmAppController::showGameUI()
{
    NSStrong<TrelmAppController> self(this); // the frames below run scripts
    TrelmHideActivityIndicator();
    TrelmHideSplashScreen();
    // Runs before the root view and controller are attached, because it may replace
    // m_RootController.
    checkOrientationRequest();
    if (m_TrelmView != nullptr)
        m_TrelmView->recreateRenderingSurface();
    if (m_Window != nullptr && m_RootView != nullptr && m_RootController != nullptr)
    {
        NSStrong<UIWindow> window(m_Window);
        window->addSubview(m_RootView);
        window->setRootViewController(m_RootController);
        if (m_RootView != nullptr)
            window->bringSubviewToFront(m_RootView);
        updateAppOrientation(TrelmClampOrientation(TrelmOrientationOfController(m_RootController)));
    }
    // Set after the orientation check: orientInterface calls TrelmFinishRendering only for a ready
    // engine, so a first pass through here skips it.
    SetTrelmEngineReady(true);
    // The flag spans just this one frame. A paused player renders none, yet the flag is still
    // taken back.
    SetTrelmSurfaceRecreating(true);
    if (!TrelmIsPaused())
        TrelmRenderFrame();
    SetTrelmSurfaceRecreating(false);
    repaint();
    UIView::setAnimationsEnabled(true);
}

// Moves m_RootView to controller and makes that the window's root. Does nothing without a
// controller or a window.
void TrelmAppController::transitionToViewController(UIViewController* controller)
{
    if (controller == nullptr || m_Window == nullptr)
        return;
    NSStrong<TrelmAppController> self(this);
    // Held because the calls below may empty the slot that owns the controller.
    NSStrong<UIViewController> incoming(controller);
    NSStrong<UIWindow> window(m_Window);
    willTransitionToViewController(controller, m_RootController);
    window->setHidden(true);
    window->setHidden(false);
    // In UIKit a view belongs to one controller at a time, so the old one gives it up before the
    // new one takes it.
    if (m_RootController != nullptr)
        m_RootController->setView(nullptr);
    window->setRootViewController(nullptr);
    window->setRootViewController(controller);
    Store(m_RootController, controller);
    m_RootController->setView(m_RootView);
    // Sized first, as the root view's bounds and center are taken from the window.
    window->setFrame(UIScreen::mainScreen()->bounds());
    if (m_RootView != nullptr)
    {
        // Bounds and center keep their meaning under a transform, where UIKit leaves frame
        // undefined.
        m_RootView->setBounds(window->bounds());
        m_RootView->setCenter(window->center());
    }
    window->makeKeyAndVisible();
    window->layoutSubviews();
    didTransitionToViewController(controller, m_RootController);
}

// Switches to the fixed controller for code. The keyboard's start and finish and the transaction's
// begin and commit enclose the switch, so an early return between them would leave both open.
void TrelmAppController::orientInterface(int code)
{
    // Codes reach the controller slots: clamped, and a negative one refused.
    if (code < 0)
    {
        Report("orientInterface:", 318, "Bad UIInterfaceOrientation provided");
        return;
    }
    code = TrelmClampOrientation(code);
    NSStrong<TrelmAppController> self(this);
    if (TrelmEngineReady())
        TrelmFinishRendering();
    KeyboardDelegate::StartReorientation();
    CATransaction::begin();
    // Read before interfaceWillChangeOrientationTo overwrites m_CurOrientation.
    const int old = m_CurOrientation;
    interfaceWillChangeOrientationTo(code);
    // A null controller makes the transition return at once; the closing calls below still run.
    transitionToViewController(createRootViewControllerForOrientation(code));
    interfaceDidChangeOrientationFrom(old);
    UIApplication::sharedApplication()->setStatusBarOrientation(code);
    CATransaction::commit();
    KeyboardDelegate::FinishReorientation();
}

// Acts on a pending request or a changed set of allowed orientations. Autorotating, it keeps the
// controller if the shown orientation is still allowed and otherwise moves to slot 0; not
// autorotating, it goes through orientInterface.
void TrelmAppController::checkOrientationRequest()
{
    const bool pending = TrelmOrientationRequestPending();
    const bool changed = TrelmAllowedOrientationsChanged();
    const bool autorotating = TrelmIsAutorotating();
    if (!pending && !changed)
        return;
    NSStrong<TrelmAppController> self(this);
    if (changed && autorotating)
    {
        UIViewController* shown = m_Window != nullptr ? m_Window->rootViewController() : nullptr;
        // With 3 and 4 allowed the mask is 24; shown in 3, 24 & 8 is not zero and the controller
        // can stay. Shown in 1, 24 & 2 is zero and a new one is made.
        if (m_RootController != nullptr && m_RootController == m_ViewControllerForOrientation[0] &&
            (TrelmAllowedAutorotationMask() & (1ul << TrelmOrientationOfController(shown))) != 0)
        {
            UIViewController::attemptRotationToDeviceOrientation();
            return;
        }
        // A new object differs from m_RootController, so the comparison further down leads to a
        // full transition. Store takes its own reference, and the one from new is released.
        UIViewController* fresh = createTrelmViewControllerDefault();
        Store(m_ViewControllerForOrientation[0], fresh);
        fresh->release();
    }
    else if (!pending)
    {
        // Only the allowed set changed and autorotation is off: the fixed orientation is
        // unaffected.
        TrelmClearOrientationRequest();
        return;
    }
    if (m_TrelmView != nullptr)
        m_TrelmView->setNeedsLayout();
    if (!autorotating)
    {
        const int code = TrelmClampOrientation(TrelmGetScreenOrientation());
        // Cleared first: the transition's callbacks may make a new request of their own.
        TrelmClearOrientationRequest();
        orientInterface(code);
        return;
    }
    // Still empty if the interface has so far used only fixed controllers.
    if (m_ViewControllerForOrientation[0] == nullptr)
        m_ViewControllerForOrientation[0] = createTrelmViewControllerDefault();
    if (m_ViewControllerForOrientation[0] != m_RootController)
        transitionToViewController(m_ViewControllerForOrientation[0]);
    UIViewController::attemptRotationToDeviceOrientation();
    TrelmClearOrientationRequest();
}

void TrelmAppController::interfaceWillChangeOrientationTo(int code)
{
    // Taken before the assignment, as the view needs both the new and the old code.
    const int old = m_CurOrientation;
    m_CurOrientation = code;
    if (m_TrelmView != nullptr)
        m_TrelmView->willRotateToOrientation(code, old);
}

void TrelmAppController::interfaceDidChangeOrientationFrom(int)
{
    if (m_TrelmView != nullptr)
        m_TrelmView->didRotate();
}

// Applies an orientation without a transition: 0 stands in for the old code and both rotation
// calls follow each other directly.
void TrelmAppController::updateAppOrientation(int code)
{
    m_CurOrientation = code;
    if (m_TrelmView != nullptr)
    {
        m_TrelmView->willRotateToOrientation(code, 0);
        m_TrelmView->didRotate();
    }
}

// Visits the controllers made so far and skips empty slots. Each is held while block runs, in case
// block empties its slot.
void TrelmAppController::executeForEveryViewController(const std::function<void(UIViewController*)>& block)
{
    for (UIViewController* controller : m_ViewControllerForOrientation)
        if (controller != nullptr)
            block(NSStrong<UIViewController>(controller).get());
}

void TrelmAppController::notifyHideHomeButtonChange()
{
    executeForEveryViewController([](UIViewController* controller) {
        // Asked first, as UIKit has this method only from iOS 11 on.
        if (controller->respondsToSelector("setNeedsUpdateOfHomeIndicatorAutoHidden"))
            controller->setNeedsUpdateOfHomeIndicatorAutoHidden();
    });
}

void TrelmAppController::notifyDeferSystemGesturesChange()
{
    executeForEveryViewController([](UIViewController* controller) { controller->setNeedsUpdateOfScreenEdgesDeferringSystemGestures(); });
}

unsigned long TrelmAppController::applicationSupportedInterfaceOrientationsForWindow(UIApplication*, UIWindow* window)
{
    UIViewController* root = window != nullptr ? window->rootViewController() : nullptr;
    // The status bar's orientation is added to the root's own: a portrait-only root (2) with the
    // bar last announced in 3 (8) gives 10. Without a root, 30 = 2 + 4 + 8 + 16 allows codes 1 to
    // 4.
    return root != nullptr ? root->supportedInterfaceOrientations() | s_StatusBarOrientationMask : 30;
}

void TrelmAppController::applicationWillChangeStatusBarOrientation(UIApplication*, long orientation, double)
{
    // The range check keeps the shift defined where unsigned long has 32 bits. Orientation 3 gives
    // 8; one out of range clears the mask.
    s_StatusBarOrientationMask = orientation >= 0 && orientation < 32 ? 1ul << orientation : 0;
}
