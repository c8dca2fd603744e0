/*
 * Manages a controller's view and its place in a chain of presentations. view() calls loadView
 * while there is no view, and setView makes each change of view, including the swap inside the
 * window for a root controller. A presenter retains the controller it presents, which points back
 * without a reference. Presenting and dismissing finish within the call, so presentationChanged
 * and the completions find the links already changed.
 */
#include "Platform/UIKit/UIViewController.h"

#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIInterfaceRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"

namespace
{
    long s_RotationAttempts = 0;
}

void UIViewControllerTransitionCoordinator::animateAlongsideTransition(const std::function<void()>&, const std::function<void()>& completion)
{
    if (completion)
        NSRunLoop::mainRunLoop().dispatchMainAsync(completion);
}

UIView* UIViewController::view()
{
    if (m_View == nullptr)
        loadView();
    return m_View;
}

// The new view is retained before the old one is released, and that release comes after the window
// and the back pointer have let go. Null leaves no view, so the next view() loads again.
void UIViewController::setView(UIView* view)
{
    if (view == m_View)
        return;
    if (view != nullptr)
        view->retain();
    // The root controller's new view takes the old one's place in the window.
    UIWindow* window = m_View != nullptr ? dynamic_cast<UIWindow*>(m_View->superview()) : nullptr;
    if (window != nullptr && window->rootViewController() == this)
    {
        m_View->removeFromSuperview();
        if (view != nullptr)
        {
            view->setFrame(window->bounds());
            window->addSubview(view);
        }
    }
    // The old view may already belong to another controller, whose pointer must stay.
    if (m_View != nullptr && m_View->viewController() == this)
        m_View->setViewController(nullptr);
    NSReleaseAndClear(m_View);
    m_View = view;
    if (view != nullptr)
        view->setViewController(this);
}

void UIViewController::loadView()
{
    UIView* view = (new UIView())->initWithFrame(UIScreen::mainScreen()->bounds());
    setView(view);
    view->release();
}

UIInterfaceOrientationMask UIViewController::supportedInterfaceOrientations()
{
    // Upside down has code 2, so its bit is 1 << 2 = 4 and the second mask is 30 - 4 = 26.
    return UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad ? UIInterfaceOrientationMaskAll
                                                                                      : UIInterfaceOrientationMaskAllButUpsideDown;
}

void UIViewController::attemptRotationToDeviceOrientation()
{
    ++s_RotationAttempts;
    UIKitFollowDeviceOrientation();
}

long UIViewController::hostRotationAttempts()
{
    return s_RotationAttempts;
}

UIViewController::~UIViewController()
{
    // Only a dismissed controller can be freed (its presenter holds it), so this presents
    // nothing any more unless it is torn down while presenting.
    if (m_Presented != nullptr)
        dismissViewControllerAnimated(false, nullptr);
    setView(nullptr);
}

void UIViewController::presentViewController(UIViewController* controller, bool, const std::function<void()>& completion)
{
    if (controller == nullptr || controller == this)
        return;
    // Keeps the chain unbranched, with one link down and one up per controller. A refused call
    // runs no completion.
    if (m_Presented != nullptr || controller->m_Presenting != nullptr)
    {
        NSLog("UIViewController: a controller already presenting or presented is not presented again");
        return;
    }
    controller->retain();
    m_Presented = controller;
    controller->m_Presenting = this;
    controller->m_BeingPresented = true;
    controller->presentationChanged(true);
    controller->m_BeingPresented = false;
    if (completion)
        completion();
}

// With A presenting B and B presenting C, A's call removes C and then B, B's call removes C alone,
// and C's call goes up to B and removes C.
void UIViewController::dismissViewControllerAnimated(bool, const std::function<void()>& completion)
{
    if (m_Presented == nullptr)
    {
        if (m_Presenting != nullptr)
            m_Presenting->dismissViewControllerAnimated(false, completion);
        return;
    }
    UIViewController* presented = m_Presented;
    // Stops a second dismissal made from the delegate's callback, as the flag is set before the
    // delegate is asked.
    if (presented->m_BeingDismissed)
        return;
    // What it presents goes first.
    if (presented->m_Presented != nullptr)
        presented->dismissViewControllerAnimated(false, nullptr);
    presented->m_BeingDismissed = true;
    // The delegate may end what the controller showed (and release it): the dismissal holds it.
    if (UIViewControllerTransitioningDelegate* delegate = presented->m_TransitioningDelegate)
        delegate->animationControllerForDismissedController(presented);
    m_Presented = nullptr;
    presented->m_Presenting = nullptr;
    presented->presentationChanged(false);
    presented->m_BeingDismissed = false;
    // Gives back the reference taken in presentViewController. It may be the last, so presented is
    // not used after this.
    presented->release();
    if (completion)
        completion();
}
