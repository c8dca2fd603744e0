#pragma once
// The root view controllers: one autorotating within the allowed set, four each fixed to one
// orientation. They answer the status bar and home indicator from the bundle's Info file and
// the player settings, post the view notifications ("kTrelmViewWillAppear" ...) and turn the
// application controller's orientation with a rotation. Main thread.

#include "Platform/UIKit/UIViewController.h"

class TrelmViewControllerBase : public UIViewController
{
public:
    bool shouldAutorotate() override { return true; }
    // Info "UIStatusBarHidden", YES when absent; read once.
    bool prefersStatusBarHidden() override;
    // 1 (light content) for Info "UIStatusBarStyle" "UIStatusBarStyleLightContent", else 0; read once.
    long preferredStatusBarStyle() override;
    // The player setting deferSystemGesturesMode's low four bits (1 top, 2 left, 4 bottom, 8 right).
    UIRectEdge preferredScreenEdgesDeferringSystemGestures() override;
    // The player setting hideHomeButton.
    bool prefersHomeIndicatorAutoHidden() override;
    // When this controller allows the orientation after the turn: the application controller
    // hears interfaceWillChangeOrientationTo now and interfaceDidChangeOrientationFrom when the
    // turn completes (the next run-loop turn).
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;

    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Forgets the cached Info answers. Tests only.
    static void ResetInfoCache();
};

class TrelmDefaultViewController : public TrelmViewControllerBase
{
public:
    // TrelmAllowedAutorotationMask(); reported when the screen manager is not autorotating.
    UIInterfaceOrientationMask supportedInterfaceOrientations() override;
};

// A controller fixed to one orientation code: mask 1 << code; viewWillAppear tells the
// application controller (updateAppOrientation) before the base's.
class TrelmFixedOrientationViewController : public TrelmViewControllerBase
{
public:
    UIInterfaceOrientationMask supportedInterfaceOrientations() override { return 1ul << m_Orientation; }
    void viewWillAppear(bool animated) override;
    int orientation() const { return m_Orientation; }

protected:
    explicit TrelmFixedOrientationViewController(int orientation) : m_Orientation(orientation) {}

private:
    int m_Orientation;
};

class TrelmPortraitOnlyViewController : public TrelmFixedOrientationViewController
{
public:
    TrelmPortraitOnlyViewController() : TrelmFixedOrientationViewController(1) {}
};

class TrelmPortraitUpsideDownOnlyViewController : public TrelmFixedOrientationViewController
{
public:
    TrelmPortraitUpsideDownOnlyViewController() : TrelmFixedOrientationViewController(2) {}
};

class TrelmLandscapeLeftOnlyViewController : public TrelmFixedOrientationViewController
{
public:
    TrelmLandscapeLeftOnlyViewController() : TrelmFixedOrientationViewController(4) {}
};

class TrelmLandscapeRightOnlyViewController : public TrelmFixedOrientationViewController
{
public:
    TrelmLandscapeRightOnlyViewController() : TrelmFixedOrientationViewController(3) {}
};
