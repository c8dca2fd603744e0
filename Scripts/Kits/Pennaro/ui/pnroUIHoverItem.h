#pragma once
// pnroUIHoverItem: shows one object while the pointer hovers over its bound item and another
// while it does not, and reports each change (event, then named message). It listens to the
// item's hover signals only while enabled. Main thread.
#include "Scripts/Kits/Pennaro/ui/pnroUIBaseItemControl.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Pennaro
{
class pnroUIHoverItem;

// (pnroUIHoverItem item) -> nothing.
class pnroUIHoverSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUIHoverSignal, Tarnix::MulticastDelegate)
};

class pnroUIHoverItem : public pnroUIBaseItemControl
{
    TARNIX_CLASS(pnroUIHoverItem, pnroUIBaseItemControl)
public:
    void Ctor();

    bool get_Hovered() { return hovered; }
    // Compare first: a change shows the objects, fires HoverChanged, then sends the message.
    void set_Hovered(bool value);
    void ApplyHoverObjects();
    void HandlePointerEntered() { set_Hovered(true); }
    void HandlePointerLeft() { set_Hovered(false); }

    void Start() { ApplyHoverObjects(); }
    void OnEnable();
    void OnDisable();

    PNRO_UI_EVENT(HoverChanged, pnroUIHoverSignal, HoverChanged)

    TE::GameObject* idleObject;
    TE::GameObject* hoveredObject;
    bool hovered;
    pnroUIHoverSignal* HoverChanged;
    Tarnix::String* hoverChangedMessage;
};

void RegisterUIHoverItem(Tarnix::Image* game);
} // namespace Pennaro
