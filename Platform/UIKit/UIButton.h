#pragma once
// A button: a title per control state and actions per control event, sent when the host (or a
// test) reports the event. Main thread.

#include "Platform/UIKit/UIView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

typedef unsigned long UIControlEvents;
constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
typedef unsigned long UIControlState;
constexpr UIControlState UIControlStateNormal = 0;

class UIButton : public UIView
{
public:
    // With one reference for the caller.
    static UIButton* buttonWithType(long type);
    long buttonType() const { return m_Type; }
    void setTitle(const std::string& title, UIControlState state) { m_Titles[state] = title; }
    // "" when none was set for the state.
    std::string titleForState(UIControlState state) const;
    void setBackgroundColor(uint32_t rgba) { m_Background = rgba; }
    uint32_t backgroundColor() const { return m_Background; }

    // The action runs with the button as sender for every event in events.
    void addTarget(std::function<void(UIButton* sender)> action, UIControlEvents events);
    void removeAllTargets() { m_Actions.clear(); }
    // Runs the actions registered for the events, in the order they were added.
    void sendActionsForControlEvents(UIControlEvents events);

private:
    long m_Type = 0;
    uint32_t m_Background = 0;
    std::map<UIControlState, std::string> m_Titles;
    std::vector<std::pair<UIControlEvents, std::function<void(UIButton*)>>> m_Actions;
};
