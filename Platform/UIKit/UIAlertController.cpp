#include "Platform/UIKit/UIAlertController.h"

#include <algorithm>

namespace
{
    // Alerts up, first presented first; their presenters hold them.
    std::vector<UIAlertController*>& Visible()
    {
        static std::vector<UIAlertController*> visible;
        return visible;
    }
    int s_HeldTaps = 0;
}

UIAlertAction* UIAlertAction::actionWithTitle(const char* title, UIAlertActionStyle style, Handler handler)
{
    UIAlertAction* action = new UIAlertAction();
    action->m_Title = title != nullptr ? title : "";
    action->m_Style = style;
    action->m_Handler = std::move(handler);
    action->autorelease();
    return action;
}

UIAlertController* UIAlertController::alertControllerWithTitle(const char* title, const char* message, UIAlertControllerStyle preferredStyle)
{
    UIAlertController* alert = new UIAlertController();
    alert->m_Title = title != nullptr ? title : "";
    alert->m_Message = message != nullptr ? message : "";
    alert->m_PreferredStyle = preferredStyle;
    alert->autorelease();
    return alert;
}

UIAlertController::~UIAlertController()
{
    for (UIAlertAction* action : m_Actions)
        action->release();
}

void UIAlertController::addAction(UIAlertAction* action)
{
    if (action == nullptr)
        return;
    action->retain();
    m_Actions.push_back(action);
}

void UIAlertController::presentationChanged(bool presented)
{
    auto& visible = Visible();
    auto found = std::find(visible.begin(), visible.end(), this);
    if (presented && found == visible.end())
        visible.push_back(this);
    else if (!presented && found != visible.end())
        visible.erase(found);
}

UIAlertController* UIAlertController::hostVisibleAlert()
{
    return Visible().empty() ? nullptr : Visible().front();
}

bool UIAlertController::hostTapAction(size_t index)
{
    if (index >= m_Actions.size() || presentingViewController() == nullptr)
        return false;
    // The handler may free the alert (its presenter's last reference): hold both.
    NSStrong<UIAlertController> self(this);
    NSStrong<UIAlertAction> action(m_Actions[index]);
    dismissViewControllerAnimated(false, nullptr);
    if (action->m_Handler)
        action->m_Handler(action.get());
    return true;
}

void UIAlertController::hostTapOrHold()
{
    if (UIAlertController* alert = hostVisibleAlert())
        alert->hostTapAction(0);
    else
        ++s_HeldTaps;
}

bool UIAlertController::hostTakeHeldTap()
{
    UIAlertController* alert = hostVisibleAlert();
    if (s_HeldTaps == 0 || alert == nullptr)
        return false;
    --s_HeldTaps;
    alert->hostTapAction(0);
    return true;
}

bool UIAlertController::hostHasHeldTap()
{
    return s_HeldTaps > 0;
}

void UIAlertController::hostReset()
{
    s_HeldTaps = 0;
    while (UIAlertController* alert = hostVisibleAlert())
        alert->dismissViewControllerAnimated(false, nullptr);
}
