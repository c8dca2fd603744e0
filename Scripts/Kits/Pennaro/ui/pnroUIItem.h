#pragma once
// pnroUIItem: makes an object with a collider touchable. The UI manager calls the press and hover
// operations; the item keeps its pressed and hovered state, fires its signals (the no-argument
// event, the event with the item, then for the four press signals the named message to
// notifyTarget) and passes presses and hover on to its enclosing item, so nested items act as
// one chain. Callbacks may destroy items: a chain walk re-checks each item it goes on to.
// Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Pennaro/ui/pnroTouchRecord.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace Pennaro
{
// The message name the four message fields start with.
inline constexpr char kDefaultItemMessage[] = "OnUIItemSignal";

class pnroUIItem : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIItem, TE::MonoBehaviour)
public:
    void Ctor();

    bool BeginPress(pnroTouchRecord touch) { return BeginPress(touch, nullptr); }
    // False when already pressed (nothing changes); else stores the record, presses this item
    // when it is enabled and the press is its own or it takes child presses, and passes the
    // press up.
    bool BeginPress(pnroTouchRecord touch, pnroUIItem* fromChild);
    void RefreshTouch(pnroTouchRecord touch);
    void FinishPress();
    void TouchMovedTo(pnroUIItem* target);
    void EndPressWithoutTap();
    bool IsAncestorOf(pnroUIItem* item);
    bool PointerEnter(pnroUIItem* previous);
    void PointerLeave(pnroUIItem* next);
    void SimulateTap();
    pnroUIItem* FindEnclosingItem();
    void RefreshEnclosingItem() { SetEnclosingItem(FindEnclosingItem()); }
    void SetEnclosingItem(pnroUIItem* item);
    void ClearEnclosingItem() { SetEnclosingItem(nullptr); }

    bool get_PressedNow() { return pressedNow; }
    pnroTouchRecord get_LastTouch() { return lastTouch; }
    pnroUIItem* get_EnclosingItem() { return enclosingItem; }
    bool get_IsNestedItem() { return isNestedItem; }
    void set_IsNestedItem(bool value) { isNestedItem = value; }

    void SendToTarget(Tarnix::String* messageName);
    void Awake();
    void Start();

    PNRO_UI_EVENT(PressStarted, pnroUISignal, PressStarted)
    PNRO_UI_EVENT(PressEnded, pnroUISignal, PressEnded)
    PNRO_UI_EVENT(Tapped, pnroUISignal, Tapped)
    PNRO_UI_EVENT(TouchEnded, pnroUISignal, TouchEnded)
    PNRO_UI_EVENT(PointerEntered, pnroUISignal, PointerEntered)
    PNRO_UI_EVENT(PointerLeft, pnroUISignal, PointerLeft)
    PNRO_UI_EVENT(ItemPressStarted, pnroUIItemSignal, ItemPressStarted)
    PNRO_UI_EVENT(ItemPressEnded, pnroUIItemSignal, ItemPressEnded)
    PNRO_UI_EVENT(ItemTapped, pnroUIItemSignal, ItemTapped)
    PNRO_UI_EVENT(ItemTouchEnded, pnroUIItemSignal, ItemTouchEnded)
    PNRO_UI_EVENT(ItemPointerEntered, pnroUIItemSignal, ItemPointerEntered)
    PNRO_UI_EVENT(ItemPointerLeft, pnroUIItemSignal, ItemPointerLeft)

    pnroUISignal* PressStarted;
    pnroUISignal* PressEnded;
    pnroUISignal* Tapped;
    pnroUISignal* TouchEnded;
    pnroUISignal* PointerEntered;
    pnroUISignal* PointerLeft;
    pnroUIItemSignal* ItemPressStarted;
    pnroUIItemSignal* ItemPressEnded;
    pnroUIItemSignal* ItemTapped;
    pnroUIItemSignal* ItemTouchEnded;
    pnroUIItemSignal* ItemPointerEntered;
    pnroUIItemSignal* ItemPointerLeft;
    TE::GameObject* notifyTarget;
    Tarnix::String* pressStartedMessage;
    Tarnix::String* pressEndedMessage;
    Tarnix::String* tappedMessage;
    Tarnix::String* touchEndedMessage;
    bool isNestedItem;
    bool takesChildPresses;
    bool reactsToHover;
    // Stored with the item, read by no run-time operation.
    Tarnix::ArrayOf<TE::GameObject*>* linkedObjects;
    Tarnix::ArrayOf<TE::GameObject*>* linkedObjectsAlt;
    bool pressedNow;
    bool hoveredNow;
    pnroTouchRecord lastTouch;
    pnroUIItem* enclosingItem;

private:
    // The enclosing item when it is alive, else null.
    pnroUIItem* LiveEnclosing();
    void FirePressStart();
    void FirePressEnd();
    void FireTap();
    void FireTouchEnd();
    void FirePointerEnter();
    void FirePointerLeave();
};

void RegisterUIItem(Tarnix::Image* game);
} // namespace Pennaro
