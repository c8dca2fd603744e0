#pragma once
// pnroUIToggleButton: an on/off switch over a UI item. A tap (or, when set, the press itself)
// flips it, one of two objects shows the state, Toggled fires on every change and the toggled
// message goes to the item's target when the user flipped it. A button in a group cannot be
// switched off by tapping it. pnroUIToggleControl is the same switch under a second name.
// Main thread.
#include "Scripts/Kits/Pennaro/ui/pnroUIBaseItemControl.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Pennaro
{
class pnroUIToggleButton;

// (pnroUIToggleButton button) -> nothing.
class pnroUIToggleSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUIToggleSignal, Tarnix::MulticastDelegate)
};

class pnroUIToggleButton : public pnroUIBaseItemControl
{
    TARNIX_CLASS(pnroUIToggleButton, pnroUIBaseItemControl)
public:
    void Ctor();

    bool get_IsOn() { return isOn; }
    // A change refreshes the visuals and fires Toggled; no message.
    void set_IsOn(bool value);
    bool get_InGroup() { return inGroup; }
    void set_InGroup(bool value) { inGroup = value; }
    // The user's flip: nothing for a grouped button that is on; else flips, fires Toggled and
    // sends the toggled message.
    void Toggle();
    void RefreshVisuals();

    void Start() { RefreshVisuals(); }
    void OnEnable() { Subscribe(true); }
    void OnDisable() { Subscribe(false); }
    void OnItemTapped();
    void OnItemPressStarted();

    PNRO_UI_EVENT(Toggled, pnroUIToggleSignal, Toggled)

    TE::GameObject* offVisual;
    TE::GameObject* onVisual;
    bool toggleOnPress;
    bool isOn;
    bool inGroup;
    pnroUIToggleSignal* Toggled;
    Tarnix::String* toggledMessage;

private:
    void FireToggled();
    void Subscribe(bool add);
};

class pnroUIToggleControl : public pnroUIToggleButton
{
    TARNIX_CLASS(pnroUIToggleControl, pnroUIToggleButton)
public:
    void Ctor() { pnroUIToggleButton::Ctor(); }
};

void RegisterUIToggleButton(Tarnix::Image* game);
} // namespace Pennaro
