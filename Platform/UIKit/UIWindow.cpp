#include "Platform/UIKit/UIWindow.h"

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
}

bool UIWindow::isKeyWindow() const
{
    return s_KeyWindow == this;
}

UIWindow* UIWindow::keyWindow()
{
    return s_KeyWindow;
}

void UIWindow::setRootViewController(UIViewController* controller)
{
    if (controller == m_RootViewController)
        return;
    if (controller != nullptr)
        controller->retain();
    UIViewController* previous = m_RootViewController;
    m_RootViewController = controller;
    if (previous != nullptr)
    {
        if (previous->isViewLoaded() && previous->view()->superview() == this)
            previous->view()->removeFromSuperview();
        previous->release();
    }
    if (controller != nullptr)
    {
        UIView* view = controller->view();
        view->setFrame(bounds());
        addSubview(view);
    }
}

UIWindow::~UIWindow()
{
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
    NSReleaseAndClear(m_RootViewController);
}
