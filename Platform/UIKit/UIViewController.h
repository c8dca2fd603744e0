#pragma once
// View controllers: each owns one view, made by loadView on first use, and answers what the
// system asks of a root controller (orientations, status bar, home indicator, deferred edges).
// A window calls the appearance methods as it changes root controller, a view the layout ones,
// and a rotation viewWillTransitionToSize with its coordinator. A controller presents one other
// at a time over itself (without animation: the completion runs at once); nothing draws it here.
// Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CGAffineTransform.h"

#include <functional>

class UIView;

// Interface orientations (the numeric values of the platform) and their masks (1 << code).
enum UIInterfaceOrientation : long
{
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};
typedef unsigned long UIInterfaceOrientationMask;
constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAll = 30;
constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAllButUpsideDown = 26;

// UIRectEdge bits.
typedef unsigned long UIRectEdge;
constexpr UIRectEdge UIRectEdgeTop = 1, UIRectEdgeLeft = 2, UIRectEdgeBottom = 4, UIRectEdgeRight = 8;

// The coordinator of one rotation: the interface's turn as a transform, and completions that
// run in the run-loop turn after the rotation (there is no animation to run along).
class UIViewControllerTransitionCoordinator : public NSObject
{
public:
    explicit UIViewControllerTransitionCoordinator(CGAffineTransform target) : m_Target(target) {}
    CGAffineTransform targetTransform() const { return m_Target; }
    // animation is never run (may be null); completion is queued on the main run loop.
    void animateAlongsideTransition(const std::function<void()>& animation, const std::function<void()>& completion);

private:
    CGAffineTransform m_Target;
};

class UIViewController;

// Asked as a controller it delegates for is dismissed; a null answer keeps the default transition.
class UIViewControllerTransitioningDelegate
{
public:
    virtual NSObject* animationControllerForDismissedController(UIViewController* dismissed) = 0;

protected:
    ~UIViewControllerTransitioningDelegate() = default;
};

class UIViewController : public NSObject
{
public:
    UIView* view();
    void setView(UIView* view);
    bool isViewLoaded() const { return m_View != nullptr; }

    // Makes the view when first asked; the default is a plain view over the main screen.
    virtual void loadView();

    // Default: all four on a pad, all but upside down otherwise.
    virtual UIInterfaceOrientationMask supportedInterfaceOrientations();
    virtual bool shouldAutorotate() { return true; }
    virtual bool prefersStatusBarHidden() { return false; }
    virtual long preferredStatusBarStyle() { return 0; }
    virtual UIRectEdge preferredScreenEdgesDeferringSystemGestures() { return 0; }
    virtual bool prefersHomeIndicatorAutoHidden() { return false; }
    // The system reads the answers again; nothing here shows them.
    void setNeedsUpdateOfHomeIndicatorAutoHidden() {}
    void setNeedsUpdateOfScreenEdgesDeferringSystemGestures() {}
    // Presents controller over this one, holding it until it is dismissed; completion (may be
    // empty) runs once it is up. A controller already presenting one presents nothing (logged).
    void presentViewController(UIViewController* controller, bool animated, const std::function<void()>& completion);
    // Dismisses what this controller presents or, when it presents nothing, itself from its
    // presenter; completion (may be empty) runs after.
    void dismissViewControllerAnimated(bool animated, const std::function<void()>& completion);
    UIViewController* presentedViewController() const { return m_Presented; }
    // Not retained. Asked before this controller is dismissed.
    UIViewControllerTransitioningDelegate* transitioningDelegate() const { return m_TransitioningDelegate; }
    void setTransitioningDelegate(UIViewControllerTransitioningDelegate* delegate) { m_TransitioningDelegate = delegate; }
    // True only inside the presentation or dismissal of this controller (neither takes time here).
    bool isBeingPresented() const { return m_BeingPresented; }
    bool isBeingDismissed() const { return m_BeingDismissed; }
    UIViewController* presentingViewController() const { return m_Presenting; }

    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    // Before the interface turns to size (points); coordinator may be null.
    virtual void viewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator*) {}

    // Turns the interface to the device's orientation when the key window's root controller
    // allows it and it is not shown already.
    static void attemptRotationToDeviceOrientation();
    // How often attemptRotationToDeviceOrientation was called (what a test reads).
    static long hostRotationAttempts();

protected:
    ~UIViewController() override;
    // Told as this controller is presented (true) or dismissed (false).
    virtual void presentationChanged(bool presented) { (void)presented; }

private:
    UIView* m_View = nullptr;
    UIViewController* m_Presented = nullptr;  // held
    UIViewController* m_Presenting = nullptr; // not held: it holds this one
    UIViewControllerTransitioningDelegate* m_TransitioningDelegate = nullptr;
    bool m_BeingPresented = false;
    bool m_BeingDismissed = false;
};
