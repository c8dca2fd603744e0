#include "Platform/UIKit/UIViewController.h"

#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"

UIView* UIViewController::view()
{
    if (m_View == nullptr)
        loadView();
    return m_View;
}

void UIViewController::setView(UIView* view)
{
    if (view != nullptr)
        view->retain();
    NSReleaseAndClear(m_View);
    m_View = view;
}

void UIViewController::loadView()
{
    UIView* view = (new UIView())->initWithFrame(UIScreen::mainScreen()->bounds());
    setView(view);
    view->release();
}

UIViewController::~UIViewController()
{
    NSReleaseAndClear(m_View);
}
