/*
 * Turns a pointer's press and release into pointer, click, drag and drop events. Press stores the
 * pressed object, the drag object and the click eligibility in the record;
 * PointerModuleBase::HandleDrag may change them, and Release reads and then clears them.
 * TouchPress runs both steps in one call when a touch begins and ends in the same frame. Event
 * receivers can destroy the module, so it is checked again before later use.
 */
#include "Scripts/Engine/UI/PointerPress.h"

#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/EventDispatch.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

void PointerPress::Press(PointerModuleBase& module, UIPointerEventData* pointer, bool touch, UIPointerEventData*& inputPointerEvent)
{
    TE::GameObject* target = pointer->pointerCurrentRaycast.m_GameObject;
    pointer->clickEligible = true;
    pointer->delta = {0.0f, 0.0f};
    pointer->dragging = false;
    pointer->applyDragThreshold = true;
    pointer->pressScreenPosition = pointer->position;
    pointer->pointerPressRaycast = pointer->pointerCurrentRaycast;
    // Receivers may destroy the module: the press stops where it finds it gone.
    module.DeselectOnPressElsewhere(target, pointer);
    if (!IsAlive(&module))
        return;
    // The target becomes the entered object before pointer-down goes out.
    if (touch && pointer->enteredObject != target)
    {
        module.UpdateHover(pointer, target);
        pointer->SetEnteredObject(target);
    }
    TE::GameObject* pressed = EventDispatch::DispatchUpHierarchy(target, pointer, EventDispatch::pointerDown);
    if (!IsAlive(&module))
        return;
    if (pressed == nullptr)
        pressed = EventDispatch::FindReceiverObject(target, EventDispatch::pointerClick);
    const float now = TE::Time::GetUnscaledTime();
    // The gap runs from press to press in unscaled time. Presses on one object at 1.00, 1.25 and
    // 1.60 s count 1, 2 and 1, as the last gap is 0.35 s. The test must precede the update of
    // lastClickTime.
    if (TE::Object::CompareEngineObjects(pressed, pointer->lastPressedObject) && now - pointer->lastClickTime < kDoubleClickWindow)
        ++pointer->clickCount;
    else
        pointer->clickCount = 1;
    pointer->SetPressedObject(pressed);
    pointer->SetRawPressedObject(target);
    pointer->lastClickTime = now;
    pointer->SetDragObject(EventDispatch::FindReceiverObject(target, EventDispatch::drag));
    if (pointer->dragObject != nullptr)
        EventDispatch::Execute(pointer->dragObject, pointer, EventDispatch::potentialDrag);
    Tarnix::Collector::StoreReference(&inputPointerEvent, pointer);
}

void PointerPress::Release(UIPointerEventData* pointer, TE::GameObject* target)
{
    EventDispatch::Execute(pointer->GetPressedObject(), pointer, EventDispatch::pointerUp);
    TE::GameObject* clickReceiver = EventDispatch::FindReceiverObject(target, EventDispatch::pointerClick);
    // Click and drop exclude each other: a drag that left the press eligible and ends over its
    // click receiver sends a click and no drop.
    if (pointer->GetPressedObject() == clickReceiver && pointer->clickEligible)
        EventDispatch::Execute(pointer->GetPressedObject(), pointer, EventDispatch::pointerClick);
    else if (pointer->dragObject != nullptr && pointer->dragging)
        EventDispatch::DispatchUpHierarchy(target, pointer, EventDispatch::drop);
    pointer->clickEligible = false;
    pointer->SetPressedObject(nullptr);
    pointer->SetRawPressedObject(nullptr);
    // End-drag follows click or drop, and the drag fields are cleared only afterwards because this
    // test and the call need them.
    if (pointer->dragObject != nullptr && pointer->dragging)
        EventDispatch::Execute(pointer->dragObject, pointer, EventDispatch::endDrag);
    pointer->dragging = false;
    pointer->SetDragObject(nullptr);
}

void PointerPress::TouchPress(PointerModuleBase& module, UIPointerEventData* pointer, bool pressed, bool released,
                              UIPointerEventData*& inputPointerEvent)
{
    if (pressed)
        Press(module, pointer, true, inputPointerEvent);
    if (released && IsAlive(&module))
    {
        Release(pointer, pointer->pointerCurrentRaycast.m_GameObject);
        if (!IsAlive(&module))
            return;
        EventDispatch::DispatchUpHierarchy(pointer->enteredObject, pointer, EventDispatch::pointerExit);
        // Forgetting the entered object lets a later press with this record run its hover step
        // again.
        pointer->SetEnteredObject(nullptr);
        Tarnix::Collector::StoreReference(&inputPointerEvent, pointer);
    }
}
} // namespace CanvasUI
