#pragma once
// pnroUIUpDownHoverButton: an up/down button with a hover look for the mouse pointer. It keeps a
// combined lit state (pressed or hovered), fires LitChanged when that state really changes, and
// lets code light or unlight it (which also sends the lit message). The down and hover objects
// may be one object. Main thread.
#include "Scripts/Kits/Pennaro/ui/pnroUIBaseItemControl.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Pennaro
{
// (pnroUIUpDownHoverButton button) -> nothing.
class pnroUIHoverButtonSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUIHoverButtonSignal, Tarnix::MulticastDelegate)
};

class pnroUIUpDownHoverButton : public pnroUIBaseItemControl
{
    TARNIX_CLASS(pnroUIUpDownHoverButton, pnroUIBaseItemControl)
public:
    void Ctor();

    bool get_ReleaseEndsPress() { return releaseEndsPress; }
    void set_ReleaseEndsPress(bool value) { releaseEndsPress = value; }
    bool get_IsLit() { return isDown || isHover; }
    // Lighting sets the hover flag (the press is left alone), unlighting clears both; either
    // fires LitChanged and sends the lit message, unless the button is unhovered and its press
    // already matches.
    void set_IsLit(bool value);

    void Start() { RefreshVisuals(); }
    void OnEnable() { Subscribe(true); }
    void OnDisable() { Subscribe(false); }
    void OnPressDown();
    void OnPressUp();
    void OnPointerEnter();
    void OnPointerLeave();
    void RefreshVisuals();

    PNRO_UI_EVENT(LitChanged, pnroUIHoverButtonSignal, LitChanged)

    TE::GameObject* upVisual;
    TE::GameObject* downVisual;
    TE::GameObject* hoverVisual;
    bool releaseEndsPress;
    bool isDown;
    bool isHover;
    Tarnix::String* litMessage;
    pnroUIHoverButtonSignal* LitChanged;

private:
    void FireLitChanged();
    void Subscribe(bool add);
};

void RegisterUIUpDownHoverButton(Tarnix::Image* game);
} // namespace Pennaro
