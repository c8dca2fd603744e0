// The event camera's pointers: the mouse and touches sampled once a frame, the default touch
// registry, and one pointer's press, drag, click and release.
#include "Scripts/Kits/Oxbel/events/UICamera.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/EventTexts.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using EventTexts::MessageName;
using Tarnix::Collector;

namespace
{
// Turns raw mouse and touch input into press, drag, click and drop messages. ProcessMouse,
// ProcessTouches or EmulateTouchWithMouse writes position and delta into a pointer record,
// raycasts it, publishes it in the static currentPointer and calls ProcessPointer, which hands on
// to ProcessPress and ProcessRelease. Those three take no pointer argument, so currentPointer must
// be set before the call; the samplers clear it again afterwards. currentCamera, currentPointerID
// and the current key are shared in the same way. The raycast has to come before ProcessPointer,
// because drags and clicks are decided by comparing the record's previousObject, currentObject and
// pressedObject.
void SetPointer(PointerState* pointer)
{
    Collector::Store(&UICamera::currentPointer, pointer);
}

// Does no range check of its own, so a caller must pass 0 to 2.
PointerState* Mouse(int32_t button)
{
    return (*UICamera::mousePointers)[button];
}

TE::Vector2 MousePosition()
{
    const TE::Vector3 position = TE::Input::GetMousePosition();
    return TE::Vector2{position.x, position.y};
}

// A stored distance that is not a number counts as 0; the square is what is compared.
float Squared(float distance)
{
    // NaN is the one value unequal to itself, which is what the test catches. A distance of 4
    // comes back as 16 and is later compared with x*x + y*y, sparing a square root.
    return distance == distance ? distance * distance : 0.0f;
}
} // namespace

// ---- The touch registry ----

PointerState* UICamera::DefaultGetMouse(int32_t button)
{
    return button >= 0 && button < 3 ? Mouse(button) : nullptr;
}

PointerState* UICamera::DefaultGetTouch(int32_t id, bool createIfMissing)
{
    // Negative ids name mouse buttons, undoing the -1 - b numbering of ProcessMouse: -1 gives
    // button 0, -3 gives button 2, and -4 or lower gives null.
    if (id < 0)
        return id >= -3 ? GetMouse(-id - 1) : nullptr;
    for (int32_t i = 0; i < touchIDs->Count(); ++i)
        if ((*touchIDs)[i] == id)
            return (*activeTouches)[i];
    // With createIfMissing false the lookup has no side effect and an unknown id yields null.
    if (!createIfMissing)
        return nullptr;
    PointerState* pointer = PointerState::New();
    pointer->pressTime = UnscaledClock::GetTime();
    // Makes ProcessTouches treat the first sample of this record as a press, whatever phase that
    // sample reports.
    pointer->isNew = true;
    pointer->clickMode = int32_t(ClickMode::Always);
    // The record and its id are appended together, because the lookup above uses an index found in
    // touchIDs to read activeTouches.
    activeTouches->Add(pointer);
    touchIDs->Add(id);
    return pointer;
}

void UICamera::DefaultRemoveTouch(int32_t id)
{
    // An unknown id changes nothing. The return right after the removal matters: later entries
    // have moved down, so the loop index no longer points at the next one.
    for (int32_t i = 0; i < touchIDs->Count(); ++i)
        if ((*touchIDs)[i] == id)
        {
            touchIDs->RemoveAt(i);
            activeTouches->RemoveAt(i);
            return;
        }
}

// ---- The mouse ----

void UICamera::ProcessMouse()
{
    // anyDown means a button went down in this frame; anyHeld also covers buttons that were
    // already down.
    bool anyDown = false;
    bool anyHeld = false;
    for (int32_t b = 0; b < 3; ++b)
    {
        if (TE::Input::GetMouseButtonDown(b))
        {
            anyDown = anyHeld = true;
            // Buttons 0, 1 and 2 are reported as keys 323, 324 and 325, before the scheme is read
            // below.
            SetCurrentKey(323 + b);
        }
        else if (TE::Input::GetMouseButton(b))
        {
            anyHeld = true;
            SetCurrentKey(323 + b);
        }
    }
    // While touch is the current scheme and touches are registered, the mouse record is left
    // untouched, so a touch and the mouse do not both drive events.
    if (GetCurrentScheme() == InputScheme::Touch && activeTouches->Count() > 0)
        return;

    PointerState* first = Mouse(0);
    SetPointer(first);
    const TE::Vector2 position = MousePosition();
    TE::Vector2 movement{};
    // Each count swallows the movement of one call. The position is still stored below, so the
    // first delta after the skipping is measured from the latest position and not from the old
    // one.
    if (first->skipDeltaCount > 0)
        --first->skipDeltaCount;
    else
        movement = position - first->position;
    first->delta = movement;
    first->position = position;
    lastPointerPosition = position;
    const float moved2 = movement.x * movement.x + movement.y * movement.y;
    bool moved = false;
    if (GetCurrentScheme() != InputScheme::Mouse)
    {
        // 0.001 is a squared length, about 0.03 units of real movement. The position was already
        // stored, so slow drift does not add up over calls: each step must pass the limit alone to
        // wake the mouse from another scheme.
        if (moved2 < 0.001f)
        {
            SetPointer(nullptr);
            return;
        }
        SetCurrentKey(323);
        moved = true;
    }
    else
        moved = moved2 > 0.001f;
    // Movement is sampled for button 0 alone; the other two records copy it so that their own
    // drags see the same position and delta.
    for (int32_t b = 1; b < 3; ++b)
    {
        Mouse(b)->position = first->position;
        Mouse(b)->delta = first->delta;
    }

    // A held or moving mouse is raycast on every call, a still one when more than 0.02 s have
    // passed since the last raycast, so objects sliding under a resting cursor are still noticed.
    if (anyHeld || moved || nextRaycastTime < UnscaledClock::GetTime())
    {
        nextRaycastTime = UnscaledClock::GetTime() + 0.02f;
        RaycastPointer(first);
        if (anyHeld)
        {
            // The raycast filled the first record alone, and ProcessPress reads the object from
            // the record of the button it handles.
            for (int32_t b = 1; b < 3; ++b)
                Collector::Store(&Mouse(b)->currentObject, first->currentObject);
            // From here on a held button counts as movement, so onMouseMove is raised even when
            // the delta is zero.
            moved = true;
        }
    }
    // Taken once, before handlers run. The end of this method makes previousObject equal to
    // currentObject, so a call that skips the raycast normally finds no change here.
    const bool highlightChanged = first->previousObject != first->currentObject;
    // Hover stays where it was while the first button has a live pressed object, so dragging
    // across other objects does not highlight them at this point.
    if (moved && !IsLive(first->pressedObject))
        SetHoveredObject(first->currentObject);
    currentPointerID = -1;
    if (highlightChanged)
        SetCurrentKey(323);
    if (moved && !anyHeld)
    {
        // A nonzero tooltipTime is a running countdown, and movement restarts it. At zero a shown
        // tooltip is hidden, unless it may stay on move and the object underneath is the same.
        if (tooltipTime != 0.0f)
            tooltipTime = TE::Time::GetUnscaledTime() + tooltipDelay;
        else if (IsLive(tooltipObjectField) && (!tooltipStaysOnMove || highlightChanged))
            HideTooltip();
    }
    if (moved && onMouseMove != nullptr)
    {
        onMouseMove->Invoke(first->delta);
        SetPointer(nullptr);
    }
    // Runs before the buttons: a press on a new object, or a release away from the old one, starts
    // with the hover dropped. ProcessPress then fills an empty hoveredField with the object under
    // the mouse.
    if (highlightChanged && (anyDown || (!anyHeld && IsLive(first->pressedObject))))
        SetHoveredObject(nullptr);

    // A handler may end this camera: its buttons and re-hover are then left, the records kept.
    for (int32_t b = 0; b < 3 && IsLive(this); ++b)
    {
        const bool down = TE::Input::GetMouseButtonDown(b);
        const bool up = TE::Input::GetMouseButtonUp(b);
        SetCurrentKey(323 + b);
        PointerState* pointer = Mouse(b);
        SetPointer(pointer);
        currentPointerID = -1 - b;
        if (down)
        {
            // The raycast leaves currentCamera at whichever camera it tried last. The camera of
            // the press is remembered and put back while the object stays pressed, so handlers see
            // one camera for the whole drag even when the pointer leaves its view.
            Collector::Store(&pointer->pressCamera, currentCamera);
            pointer->pressTime = UnscaledClock::GetTime();
        }
        else if (IsLive(pointer->pressedObject))
            Collector::Store(&currentCamera, pointer->pressCamera);
        ProcessPointer(down, up);
    }
    // Comes after the button loop so that release, click and drop messages go out before the new
    // object is hovered and its tooltip countdown starts.
    if (highlightChanged && !anyHeld && IsLive(this))
    {
        SetPointer(first);
        currentPointerID = -1;
        SetCurrentKey(323);
        tooltipTime = TE::Time::GetUnscaledTime() + tooltipDelay;
        SetHoveredObject(first->currentObject);
    }
    SetPointer(nullptr);
    // The first record must be levelled first, since the next two lines copy its previousObject.
    // Without this step the same highlight change would be reported again on a call without a
    // raycast.
    Collector::Store(&first->previousObject, first->currentObject);
    Collector::Store(&Mouse(1)->previousObject, first->previousObject);
    Collector::Store(&Mouse(2)->previousObject, first->previousObject);
}

// ---- Touches ----

void UICamera::ProcessTouches()
{
    // The delegates, when set, replace the engine as the source of touches, both for the count and
    // for each sample.
    const int32_t count = GetInputTouchCount != nullptr ? GetInputTouchCount->Invoke() : TE::Input::GetTouchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0 && !multiTouchEnabled)
            break;
        TouchSample sample{};
        if (GetInputTouch != nullptr)
            sample = GetInputTouch->Invoke(i);
        else
        {
            const TE::Touch touch = TE::Input::GetTouch(i);
            sample = TouchSample{touch.m_FingerId, int32_t(touch.m_Phase), touch.m_Position, touch.m_TapCount};
        }
        // Without multi-touch the loop stops after the first touch, which is registered under the
        // fixed id 1 whatever finger it came from.
        const int32_t id = multiTouchEnabled ? sample.fingerId : 1;
        currentPointerID = id;
        PointerState* pointer = GetTouch != nullptr ? GetTouch->Invoke(id, true) : nullptr;
        if (pointer == nullptr)
            continue;
        SetPointer(pointer);
        // A new record presses in any phase. A touch first seen in phase 3 is therefore both
        // pressed and released in this call, and ProcessPointer sends the whole sequence.
        const bool pressed = sample.phase == 0 || pointer->isNew;
        const bool released = sample.phase == 3 || sample.phase == 4;
        // For a new record this can be a large jump from its initial position. It does not count
        // as a drag, because a press resets totalDelta and returns before adding the delta.
        pointer->delta = sample.position - pointer->position;
        pointer->position = sample.position;
        SetCurrentKey(0);
        RaycastPointer(pointer);
        if (pressed)
            Collector::Store(&pointer->pressCamera, currentCamera);
        else if (IsLive(pointer->pressedObject))
            Collector::Store(&currentCamera, pointer->pressCamera);
        // Moves the last click to now, so a release in this call passes the 0.35 s test in
        // ProcessRelease and sends a double click when it clicks.
        if (sample.tapCount > 1)
            pointer->clickTime = UnscaledClock::GetTime();
        ProcessPointer(pressed, released);
        if (released && RemoveTouch != nullptr)
            RemoveTouch->Invoke(id);
        pointer->isNew = false;
        // Loses no drag history: the next RaycastPointer refills previousObject from
        // currentObject.
        Collector::Store(&pointer->previousObject, static_cast<TE::GameObject*>(nullptr));
        SetPointer(nullptr);
        // A handler may have ended this camera: the rest of the frame is not its.
        if (!IsLive(this))
            return;
    }
    if (count == 0)
    {
        // The first call without touches just clears the flag. With a touch on call 10 and none on
        // 11 and 12, the mouse is processed again from call 12, if it is enabled.
        if (usingTouchEvents)
            usingTouchEvents = false;
        else if (mouseEnabled)
            ProcessMouse();
    }
    else
        usingTouchEvents = true;
}

// Drives the record of mouse button 0 through the touch path: pointer id 1 and key 0 instead of -1
// and 323. The record is put into activeTouches on the down and taken out after the release has
// been processed.
void UICamera::EmulateTouchWithMouse()
{
    const bool down = TE::Input::GetMouseButtonDown(0);
    const bool up = TE::Input::GetMouseButtonUp(0);
    const bool held = TE::Input::GetMouseButton(0);
    if (!down && !up && !held)
        return;
    PointerState* pointer = Mouse(0);
    currentPointerID = 1;
    SetPointer(pointer);
    pointer->isNew = down;
    if (down)
    {
        pointer->pressTime = UnscaledClock::GetTime();
        activeTouches->Add(pointer);
    }
    const TE::Vector2 position = MousePosition();
    pointer->delta = position - pointer->position;
    pointer->position = position;
    RaycastPointer(pointer);
    if (down)
        Collector::Store(&pointer->pressCamera, currentCamera);
    else if (IsLive(pointer->pressedObject))
        Collector::Store(&currentCamera, pointer->pressCamera);
    SetCurrentKey(0);
    ProcessPointer(down, up);
    if (up)
        activeTouches->Remove(pointer);
    Collector::Store(&pointer->previousObject, static_cast<TE::GameObject*>(nullptr));
    SetPointer(nullptr);
}

// ---- One pointer ----

void UICamera::ProcessPointer(bool pressed, bool released)
{
    PointerState* pointer = currentPointer;
    if (pointer == nullptr)
        return;
    // On a plain release this also blocks the long-press branch below, which needs a running
    // countdown.
    if (released)
        tooltipTime = 0.0f;
    const bool isMouse = GetCurrentScheme() == InputScheme::Mouse;
    const float drag = Squared(isMouse ? mouseDragDistance : touchDragDistance);
    const float click = Squared(isMouse ? mouseClickDistance : touchClickDistance);
    // The order depends on whether a press is open. With one open, the release goes first, so an
    // up and a down in one call end the old press before the new one starts. With none open, the
    // press goes first, so a quick tap within one call still clicks.
    if (IsLive(pointer->pressedObject))
    {
        if (released)
            ProcessRelease(isMouse, drag);
        ProcessPress(pressed, click, drag);
        // NaN delays never fire: the comparison below fails.
        if (tooltipDelay != 0.0f && pointer->GetDeltaTime() > tooltipDelay && IsLive(pointer->pressedObject) &&
            pointer->pressedObject == pointer->currentObject && tooltipTime != 0.0f && !pointer->dragActive)
        {
            // Clearing the countdown makes the long press fire once per press, and click mode None
            // keeps the later release from also clicking.
            tooltipTime = 0.0f;
            pointer->clickMode = int32_t(ClickMode::None);
            if (tooltipOnLongPress)
                ShowTooltip(pointer->pressedObject);
            Notify(pointer->currentObject, MessageName(EventTexts::kOnLongPress), nullptr);
        }
    }
    else if (isMouse || pressed || released)
    {
        ProcessPress(pressed, click, drag);
        if (released)
            ProcessRelease(isMouse, drag);
    }
}

void UICamera::ProcessPress(bool pressed, float clickDistance, float dragDistance)
{
    PointerState* pointer = currentPointer;
    if (pointer == nullptr)
        return;
    if (pressed)
    {
        if (IsLive(tooltipObjectField))
            HideTooltip();
        tooltipTime = TE::Time::GetUnscaledTime() + tooltipDelay;
        pointer->pressActive = true;
        // A press still open from earlier is closed with a false press message, so its object does
        // not stay in the pressed state.
        if (TE::GameObject* still = pointer->pressedObject; IsLive(still))
        {
            if (onPress != nullptr)
                onPress->Invoke(still, false);
            Notify(still, MessageName(EventTexts::kOnPress), Tarnix::Box(false));
        }
        if (GetCurrentScheme() == InputScheme::Mouse && !IsLive(hoveredField) && IsLive(pointer->currentObject))
            Collector::Store(&hoveredField, pointer->currentObject);
        Collector::Store(&pointer->pressedObject, pointer->currentObject);
        Collector::Store(&pointer->draggedObject, pointer->currentObject);
        pointer->clickMode = int32_t(ClickMode::IfNotMoved);
        pointer->totalDelta = TE::Vector2{};
        pointer->dragActive = false;
        TE::GameObject* pressedObject = pointer->pressedObject;
        if (IsLive(pressedObject) && onPress != nullptr)
            onPress->Invoke(pressedObject, true);
        Notify(pressedObject, MessageName(EventTexts::kOnPress), Tarnix::Box(true));
        // Read from the pointer again, so a press handler that changed the pressed object is
        // respected. Pressing where nothing was hit deselects the old object and selects none.
        if (selectedField != pointer->pressedObject)
        {
            inputFocusFlag = false;
            if (TE::GameObject* old = selectedField; IsLive(old))
            {
                // The old object is told while selectedField still names it; the field moves to
                // the new object before that one is told.
                Notify(old, MessageName(EventTexts::kOnSelect), Tarnix::Box(false));
                if (onSelect != nullptr)
                    onSelect->Invoke(old, false);
            }
            TE::GameObject* selected = pointer->pressedObject;
            Collector::Store(&selectedField, selected);
            if (IsLive(selected))
            {
                if (HasKeyNavigation(selected))
                    Collector::Store(&controllerPointer->currentObject, selected);
                inputFocusFlag = selected->GetActiveInHierarchy() && HasTextInput(selected);
                if (onSelect != nullptr)
                    onSelect->Invoke(selected, true);
                Notify(selected, MessageName(EventTexts::kOnSelect), Tarnix::Box(true));
            }
        }
        // The call that starts a press never starts a drag; movement counts from the next call.
        return;
    }

    if (!IsLive(pointer->pressedObject))
        return;
    // A pointer resting on the same object sends nothing, so an active drag gets no onDrag while
    // it stands still.
    if (pointer->delta.x == 0.0f && pointer->delta.y == 0.0f && pointer->currentObject == pointer->previousObject)
        return;
    // Sums signed steps, so it is the net offset from the press and not the path: 5 right and then
    // 5 left gives 0.
    pointer->totalDelta = pointer->totalDelta + pointer->delta;
    const float travelled = pointer->totalDelta.x * pointer->totalDelta.x + pointer->totalDelta.y * pointer->totalDelta.y;
    bool justStarted = false;
    if (!pointer->dragActive)
    {
        // Sliding onto another object starts the drag at once, whatever the distance. The previous
        // object gets a drag-over here and a drag-out further down, so the order is start, over
        // old, out old, over new, drag.
        if (pointer->previousObject != pointer->currentObject)
        {
            pointer->dragActive = true;
            pointer->delta = pointer->totalDelta;
            sendingDragEvents = true;
            TE::GameObject* dragged = pointer->draggedObject;
            if (onDragStart != nullptr)
                onDragStart->Invoke(dragged);
            Notify(dragged, MessageName(EventTexts::kOnDragStart), nullptr);
            TE::GameObject* previous = pointer->previousObject;
            if (onDragOver != nullptr)
                onDragOver->Invoke(previous, pointer->draggedObject);
            Notify(previous, MessageName(EventTexts::kOnDragOver), pointer->draggedObject);
            sendingDragEvents = false;
        }
        else if (travelled > dragDistance)
        {
            pointer->dragActive = true;
            // The first drag message carries all movement since the press, so the dragged object
            // does not lag behind by the threshold.
            pointer->delta = pointer->totalDelta;
            justStarted = true;
        }
    }
    if (!pointer->dragActive)
        return;
    if (IsLive(tooltipObjectField))
        HideTooltip();
    sendingDragEvents = true;
    const int32_t clickModeBefore = pointer->clickMode;
    if (justStarted)
    {
        TE::GameObject* dragged = pointer->draggedObject;
        if (onDragStart != nullptr)
            onDragStart->Invoke(dragged);
        Notify(dragged, MessageName(EventTexts::kOnDragStart), nullptr);
        if (onDragOver != nullptr)
            onDragOver->Invoke(pointer->currentObject, pointer->draggedObject);
        Notify(pointer->currentObject, MessageName(EventTexts::kOnDragOver), pointer->draggedObject);
    }
    else if (pointer->previousObject != pointer->currentObject)
    {
        if (onDragOut != nullptr)
            onDragOut->Invoke(pointer->previousObject, pointer->draggedObject);
        Notify(pointer->previousObject, MessageName(EventTexts::kOnDragOut), pointer->draggedObject);
        if (onDragOver != nullptr)
            onDragOver->Invoke(pointer->currentObject, pointer->draggedObject);
        Notify(pointer->currentObject, MessageName(EventTexts::kOnDragOver), pointer->draggedObject);
    }
    if (onDrag != nullptr)
        onDrag->Invoke(pointer->draggedObject, pointer->delta);
    Notify(pointer->draggedObject, MessageName(EventTexts::kOnDrag), Tarnix::Box(pointer->delta));
    // Keeps the out and over messages from repeating if the next call comes without a new raycast.
    Collector::Store(&pointer->previousObject, pointer->currentObject);
    sendingDragEvents = false;
    // A handler that sets the mode to Always during the drag keeps its click, since just
    // IfNotMoved is turned off. This point is reached with an active drag, so passing the click
    // distance alone does not cancel the click here.
    if (clickModeBefore != int32_t(ClickMode::None) && travelled > clickDistance && pointer->clickMode == int32_t(ClickMode::IfNotMoved))
        pointer->clickMode = int32_t(ClickMode::None);
}

void UICamera::ProcessRelease(bool isMouse, float dragDistance)
{
    PointerState* pointer = currentPointer;
    if (pointer == nullptr)
        return;
    // Cleared even when the pressed object is gone, as are the drag state and references at the
    // end.
    pointer->pressActive = false;
    if (IsLive(pointer->pressedObject))
    {
        if (pointer->dragActive)
        {
            if (onDragOut != nullptr)
                onDragOut->Invoke(pointer->previousObject, pointer->draggedObject);
            Notify(pointer->previousObject, MessageName(EventTexts::kOnDragOut), pointer->draggedObject);
            if (onDragEnd != nullptr)
                onDragEnd->Invoke(pointer->draggedObject);
            Notify(pointer->draggedObject, MessageName(EventTexts::kOnDragEnd), nullptr);
        }
        if (onPress != nullptr)
            onPress->Invoke(pointer->pressedObject, false);
        Notify(pointer->pressedObject, MessageName(EventTexts::kOnPress), Tarnix::Box(false));
        // The hover below turns a changed hover's click mode off; whether this release clicks or
        // drops is decided on the mode the press left, so a short slide onto a neighbour drops
        // nothing.
        const int32_t clickMode = pointer->clickMode;
        if (isMouse && HasEnabledCollider(pointer->pressedObject))
        {
            if (IsLive(hoveredField) && hoveredField == pointer->currentObject)
            {
                TE::GameObject* hovered = pointer->currentObject;
                if (onHover != nullptr)
                    onHover->Invoke(hovered, true);
                Notify(hovered, MessageName(EventTexts::kOnHover), Tarnix::Box(true));
            }
            else
                SetHoveredObject(pointer->currentObject);
        }
        const TE::Vector2 total = pointer->totalDelta;
        // With a drag limit of 16, a slide of (3, 0) onto a neighbour gives 9 and is a candidate.
        // It then fails the click test, because the pressed and current objects differ, and as a
        // candidate it never reaches the drop.
        const bool candidate = pointer->draggedObject == pointer->currentObject ||
                               (GetCurrentScheme() != InputScheme::Controller && clickMode != int32_t(ClickMode::None) &&
                                total.x * total.x + total.y * total.y < dragDistance);
        if (candidate)
        {
            // A destroyed pressed object equals none and clicks nothing.
            if (clickMode != int32_t(ClickMode::None) && IsLive(pointer->pressedObject) && pointer->pressedObject == pointer->currentObject)
            {
                HideTooltip();
                const float t = UnscaledClock::GetTime();
                TE::GameObject* clicked = pointer->pressedObject;
                if (onClick != nullptr)
                    onClick->Invoke(clicked);
                Notify(clicked, MessageName(EventTexts::kOnClick), nullptr);
                // A pointer that never clicked has no click to double (its clock starts at 0,
                // so the first click of a run's first 0.35 s would count as a second).
                if (pointer->clickTime != 0.0f && pointer->clickTime + 0.35f > t)
                {
                    if (onDoubleClick != nullptr)
                        onDoubleClick->Invoke(clicked);
                    Notify(clicked, MessageName(EventTexts::kOnDoubleClick), nullptr);
                }
                pointer->clickTime = t;
            }
        }
        else if (pointer->dragActive)
        {
            // The object under the pointer receives the drop and the dragged object is the
            // argument.
            if (onDrop != nullptr)
                onDrop->Invoke(pointer->currentObject, pointer->draggedObject);
            Notify(pointer->currentObject, MessageName(EventTexts::kOnDrop), pointer->draggedObject);
        }
    }
    pointer->dragActive = false;
    // Cleared last, so that the handlers above can still read the pressed and dragged objects.
    // With no live pressed object the next ProcessPress without a press returns early.
    Collector::Store(&pointer->pressedObject, static_cast<TE::GameObject*>(nullptr));
    Collector::Store(&pointer->draggedObject, static_cast<TE::GameObject*>(nullptr));
}
} // namespace Oxbel
