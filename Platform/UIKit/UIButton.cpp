#include "Platform/UIKit/UIButton.h"

UIButton* UIButton::buttonWithType(long type)
{
    UIButton* button = new UIButton();
    button->m_Type = type;
    return button;
}

std::string UIButton::titleForState(UIControlState state) const
{
    auto found = m_Titles.find(state);
    return found != m_Titles.end() ? found->second : std::string();
}

void UIButton::addTarget(std::function<void(UIButton* sender)> action, UIControlEvents events)
{
    m_Actions.emplace_back(events, std::move(action));
}

void UIButton::sendActionsForControlEvents(UIControlEvents events)
{
    // Held: an action may release the button's last other reference.
    retain();
    const auto actions = m_Actions;
    for (const auto& [mask, action] : actions)
        if ((mask & events) != 0)
            action(this);
    release();
}
