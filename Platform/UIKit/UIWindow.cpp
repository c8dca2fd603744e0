/*
 * Tracks the one key window and swaps root controllers, with their appearance callbacks, inside a
 * window. The window retains its root controller, whose view becomes an ordinary subview.
 * Presented controllers' views are not added here, so touch lookup follows the presentation chain
 * instead of the subviews.
 */
#include "Platform/UIKit/UIWindow.h"

#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIInterfaceRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"

namespace
{
    UIWindow* s_KeyWindow = nullptr; // not retained: the window clears it as it goes
}

UIView* UIWindow::initWithFrame(CGRect frame)
{
    UIView::initWithFrame(frame);
    m_Screen = UIScreen::mainScreen();
    return this;
}

void UIWindow::makeKeyAndVisible()
{
    setHidden(false);
    s_KeyWindow = this;
    hostSetSafeAreaInsets(UIScreen::hostSafeAreaInsets());
    UIKitFitInterfaceToRootController(this);
}

bool UIWindow::isKeyWindow() const
{
    return s_KeyWindow == this;
}

namespace
{
    // Subviews are searched from last to first and before the view itself, since they lie in front
    // of it. An image view without an image does not end the search.
    UIImage* FrontImage(const UIView* view)
    {
        const std::vector<UIView*>& subviews = view->subviews();
        for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
            if (UIImage* image = FrontImage(*it))
                return image;
        const UIImageView* imageView = dynamic_cast<const UIImageView*>(view);
        return imageView != nullptr ? imageView->image() : nullptr;
    }
}

UIImage* UIWindow::hostFrontImage() const
{
    return FrontImage(this);
}

UIView* UIWindow::hitTestForTouch(CGPoint point)
{
    UIViewController* top = nullptr;
    for (UIViewController* c = m_RootViewController != nullptr ? m_RootViewController->presentedViewController() : nullptr; c != nullptr;
         c = c->presentedViewController())
        top = c;
    // The top controller's answer stands even when it is null: a touch outside its view does not
    // fall through to the window.
    if (top != nullptr)
        return top->view()->hitTest(point);
    return hitTest(point);
}

UIWindow* UIWindow::keyWindow()
{
    return s_KeyWindow;
}

void UIWindow::setRootViewController(UIViewController* controller)
{
    if (controller == m_RootViewController)
        return;
    // The appearance callbacks may change the root again: this window and both controllers are
    // held, and the new one is installed only while it is still the root.
    NSStrong<UIWindow> self(this);
    NSStrong<UIViewController> incoming(controller);
    NSStrong<UIViewController> previous(m_RootViewController);
    // This reference belongs to m_RootViewController and outlives the call, unlike the local holds
    // above.
    if (controller != nullptr)
        controller->retain();
    m_RootViewController = controller;
    if (previous.get() != nullptr)
    {
        previous->viewWillDisappear(false);
        // isViewLoaded is asked first because view() would build a view only to remove it.
        if (previous->isViewLoaded() && previous->view()->superview() == this)
            previous->view()->removeFromSuperview();
        previous->viewDidDisappear(false);
        previous->release();
    }
    if (controller != nullptr && m_RootViewController == controller)
    {
        controller->viewWillAppear(false);
        // viewWillAppear may have set another root, whose view is then already in place; going on
        // would add this one over it.
        if (m_RootViewController != controller)
            return;
        UIView* view = controller->view();
        if (view != nullptr)
        {
            view->setFrame(bounds());
            addSubview(view);
        }
        controller->viewDidAppear(false);
        UIKitFitInterfaceToRootController(this);
    }
}

UIWindow::~UIWindow()
{
    // Keeps keyWindow() from returning a destroyed window.
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
    NSReleaseAndClear(m_RootViewController);
}
