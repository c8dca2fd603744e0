/*
 * Answers UIKit's questions to the root controllers and passes their callbacks on to the rest of
 * the player. A size change becomes a pair of calls to the application controller, one before the
 * turn and one from the coordinator's completion, with the keyboard's reorientation started and
 * finished alongside. Layout and appearance callbacks become notifications. The status bar answers
 * are cached for all controllers together, while the player settings are read again on each call.
 */
#include "Classes/UI/TrelmViewControllerBase.h"

#include "Classes/TrelmAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <cstring>

namespace
{
    // Shared by all controllers, so a changed Info value is seen only after ResetInfoCache.
    int s_StatusBarHidden = -1; // -1: not read yet
    int s_StatusBarStyle = -1;
}

void TrelmViewControllerBase::ResetInfoCache()
{
    s_StatusBarHidden = -1;
    s_StatusBarStyle = -1;
}

bool TrelmViewControllerBase::prefersStatusBarHidden()
{
    if (s_StatusBarHidden < 0)
        s_StatusBarHidden = NSBundleInfoBool("UIStatusBarHidden", true) ? 1 : 0;
    return s_StatusBarHidden != 0;
}

long TrelmViewControllerBase::preferredStatusBarStyle()
{
    if (s_StatusBarStyle < 0)
    {
        const char* style = NSBundleInfoString("UIStatusBarStyle");
        s_StatusBarStyle = style != nullptr && std::strcmp(style, "UIStatusBarStyleLightContent") == 0 ? 1 : 0;
    }
    return s_StatusBarStyle;
}

UIRectEdge TrelmViewControllerBase::preferredScreenEdgesDeferringSystemGestures()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // A mode of 20 keeps 4. Without settings no edge is deferred.
    return settings != nullptr ? UIRectEdge(settings->deferSystemGesturesMode & 15) : 0;
}

bool TrelmViewControllerBase::prefersHomeIndicatorAutoHidden()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->hideHomeButton;
}

// Both notices to the application controller depend on the orientation after the turn being
// allowed. A portrait-only controller (mask 2) turning to 3 tests 2 & 8, which is zero, and just
// the base call is left.
void TrelmViewControllerBase::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator)
{
    const int from = TrelmOrientationOfController(this);
    const int to = TrelmClampOrientation(OrientationAfterTransform(from, coordinator != nullptr ? coordinator->targetTransform() : CGAffineTransformIdentity));
    if (coordinator != nullptr && (supportedInterfaceOrientations() & (1ul << to)) != 0)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        // Off for the turn unless the setting asks for the system's animation; the completion
        // turns animations on in either case.
        UIView::setAnimationsEnabled(settings != nullptr && settings->useOSAutorotation);
        KeyboardDelegate::StartReorientation();
        if (TrelmAppController* app = GetAppController())
            app->interfaceWillChangeOrientationTo(to);
        NSStrong<TrelmViewControllerBase> self(this);
        // The block holds the controller until the turn is done and carries from along, since
        // m_CurOrientation has the new code by then.
        coordinator->animateAlongsideTransition(nullptr, [self, from] {
            if (self->isViewLoaded())
                self->view()->setNeedsLayout();
            // The application controller may be gone by the next turn: looked up again.
            if (TrelmAppController* app = GetAppController())
                app->interfaceDidChangeOrientationFrom(from);
            // Outside the check for the application controller, so a started reorientation is
            // finished even when that is gone.
            KeyboardDelegate::FinishReorientation();
            UIView::setAnimationsEnabled(true);
        });
    }
    UIViewController::viewWillTransitionToSize(size, coordinator);
}

// The base class runs before the notification is posted, here and in the five callbacks that
// follow.
void TrelmViewControllerBase::viewWillLayoutSubviews()
{
    UIViewController::viewWillLayoutSubviews();
    TrelmPostViewNotification("kTrelmViewWillLayoutSubviews");
}

void TrelmViewControllerBase::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    TrelmPostViewNotification("kTrelmViewDidLayoutSubviews");
}

void TrelmViewControllerBase::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    TrelmPostViewNotification("kTrelmViewWillAppear");
}

void TrelmViewControllerBase::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    TrelmPostViewNotification("kTrelmViewDidAppear");
}

void TrelmViewControllerBase::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    TrelmPostViewNotification("kTrelmViewWillDisappear");
}

void TrelmViewControllerBase::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    TrelmPostViewNotification("kTrelmViewDidDisappear");
}

// The misuse is reported, but the mask is returned all the same.
UIInterfaceOrientationMask TrelmDefaultViewController::supportedInterfaceOrientations()
{
    if (!TrelmIsAutorotating())
        NSAssertionHandler::currentHandler().handleFailureInMethod("supportedInterfaceOrientations", "Classes/UI/TrelmViewControllerBase+iOS", 111,
                                                                   "TrelmDefaultViewController should be used only if trelm is set to autorotate");
    return TrelmAllowedAutorotationMask();
}

void TrelmFixedOrientationViewController::viewWillAppear(bool animated)
{
    // Comes before the base call, which posts kTrelmViewWillAppear: whoever hears that finds the
    // application's orientation already updated.
    if (TrelmAppController* app = GetAppController())
        app->updateAppOrientation(m_Orientation);
    TrelmViewControllerBase::viewWillAppear(animated);
}
