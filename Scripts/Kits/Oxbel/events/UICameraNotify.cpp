// The event camera's notifications and the interaction state they change: hover, selection,
// controller focus and tooltips, and the queries over the pointer records.
#include "Scripts/Kits/Oxbel/events/UICamera.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/EventTexts.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"

namespace Oxbel
{
using Tarnix::Collector;
using EventTexts::MessageName;

namespace
{
// Keeps the shared hover, selection, controller focus and tooltip fields and tells objects when
// they change. The setters follow one pattern: leave early when nothing changes, tell the old
// object, store the new one, then tell the new one, with Notify carrying the messages. Hover and
// selection changes may come from code outside pointer processing, so they run between
// BorrowController and ReturnController. Hover can also move the controller's focus, and a focus
// change goes through hover. The queries at the end read the pointer records, three of them
// keeping their answer for the frame.
bool Active(TE::GameObject* go)
{
    return IsLive(go) && go->GetActiveInHierarchy();
}
} // namespace

void UICamera::Notify(TE::GameObject* go, Tarnix::String* message, Tarnix::Object* argument)
{
    // Stops handlers that notify each other without end. The outermost call sees 0, so calls at
    // depths 0 to 10 are delivered and one at 11 is dropped.
    if (notifyDepth > 10)
        return;
    // Under the controller scheme the object that opened a popup list keeps the focus, so its
    // messages are passed to the open list. The null test keeps a missing target from matching a
    // missing opener.
    if (GetCurrentScheme() == InputScheme::Controller && IsPopupListOpen() && go != nullptr && go == PopupListOpener())
    {
        TE::GameObject* list = OpenPopupListObject();
        if (IsLive(list) && IsPopupListOpen())
            go = list;
    }
    // Tested after the redirection, so the list must be active too.
    if (!Active(go))
        return;
    ++notifyDepth;
    go->SendMessage(message, argument, TE::SendMessageOptions::DontRequireReceiver);
    // The handler may have changed the observer or destroyed either object.
    TE::GameObject* observer = eventObserver;
    // An observer that is itself the target is left out, or it would get the message twice.
    if (IsLive(observer) && observer != go && observer->GetActiveInHierarchy())
        observer->SendMessage(message, argument, TE::SendMessageOptions::DontRequireReceiver);
    --notifyDepth;
}

// ---- Borrowing the controller's pointer ----

UICamera::Borrowed UICamera::BorrowController()
{
    // Calls may nest: an inner one finds currentPointer set and borrows nothing, so the context is
    // put back by the outermost one alone. Each call needs its ReturnController.
    Borrowed borrowed;
    borrowed.camera = current;
    if (currentPointer == nullptr)
    {
        borrowed.borrowed = true;
        currentPointerID = -100;
        Collector::Store(&currentPointer, controllerPointer);
    }
    return borrowed;
}

void UICamera::ReturnController(const Borrowed& borrowed)
{
    if (!borrowed.borrowed)
        return;
    Collector::Store(&current, borrowed.camera);
    // The handlers may have destroyed the remembered camera, in which case there is no current
    // engine camera either.
    Collector::Store(&currentCamera, IsLive(borrowed.camera) ? borrowed.camera->GetCachedCamera() : nullptr);
    Collector::Store(&currentPointer, static_cast<PointerState*>(nullptr));
    currentPointerID = -100;
}

namespace
{
// In a borrowed context the event camera that draws the object becomes current.
void TakeCameraOf(TE::GameObject* go)
{
    UICamera* camera = UICamera::FindCameraForLayer(go->GetLayer());
    // Without an event camera for the layer, the context stays as it was.
    if (camera != nullptr)
    {
        Collector::Store(&UICamera::current, camera);
        Collector::Store(&UICamera::currentCamera, camera->GetCachedCamera());
    }
}
} // namespace

// ---- Hover ----

TE::GameObject* UICamera::GetHoveredObject()
{
    // With touch, controller or a drag in progress, the pointer's own object is the answer, even
    // when it is null or inactive; hoveredField serves the other cases.
    if (currentPointer != nullptr && (GetCurrentScheme() != InputScheme::Mouse || currentPointer->dragActive))
        return currentPointer->currentObject;
    if (Active(hoveredField))
        return hoveredField;
    // An object that was destroyed or deactivated is forgotten here without a hover-off event.
    Collector::Store(&hoveredField, static_cast<TE::GameObject*>(nullptr));
    return nullptr;
}

void UICamera::SetHoveredObject(TE::GameObject* value)
{
    if (hoveredField == value)
        return;
    const Borrowed borrowed = BorrowController();
    HideTooltip();
    // Under the controller scheme a hover change also ends the selection, and the selected object
    // hears of it before the old hovered one does.
    if (GetCurrentScheme() == InputScheme::Controller && IsLive(selectedField))
    {
        TE::GameObject* selected = selectedField;
        Notify(selected, MessageName(EventTexts::kOnSelect), Tarnix::Box(false));
        if (onSelect != nullptr)
            onSelect->Invoke(selected, false);
        Collector::Store(&selectedField, static_cast<TE::GameObject*>(nullptr));
    }
    if (IsLive(hoveredField))
    {
        // The local copy keeps the message and the hook on the same object even if a handler
        // changes hoveredField in between.
        TE::GameObject* old = hoveredField;
        Notify(old, MessageName(EventTexts::kOnHover), Tarnix::Box(false));
        if (onHover != nullptr)
            onHover->Invoke(old, false);
    }
    // Stored between the two halves: handlers of the hover-off still find the old object in the
    // field, handlers of the hover-on the new one.
    Collector::Store(&hoveredField, value);
    if (currentPointer != nullptr)
        currentPointer->clickMode = int32_t(ClickMode::None);
    if (IsLive(value))
    {
        // The controller's focus follows hover onto objects with key navigation, so switching to
        // the controller carries on from there.
        if (value != controllerPointer->currentObject && HasKeyNavigation(value))
            Collector::Store(&controllerPointer->currentObject, value);
        // Only a borrowed context is restored by ReturnController. While a pointer is being
        // processed, changing the camera here would leave it changed for the rest of that pass.
        if (borrowed.borrowed)
            TakeCameraOf(value);
        // The order is mirrored: the hook comes before the message for hover-on and after it for
        // hover-off. Selection does the same.
        if (onHover != nullptr)
            onHover->Invoke(value, true);
        Notify(value, MessageName(EventTexts::kOnHover), Tarnix::Box(true));
    }
    ReturnController(borrowed);
}

// ---- Selection ----

TE::GameObject* UICamera::GetSelectedObject()
{
    if (Active(selectedField))
        return selectedField;
    Collector::Store(&selectedField, static_cast<TE::GameObject*>(nullptr));
    return nullptr;
}

void UICamera::SetSelectedObject(TE::GameObject* value)
{
    // Selecting the selected object again sends no select events but still brings hover and
    // controller focus back to it.
    if (selectedField == value)
    {
        SetHoveredObject(value);
        Collector::Store(&controllerPointer->currentObject, value);
        return;
    }
    HideTooltip();
    const Borrowed borrowed = BorrowController();
    // Cleared before the old object is told, so its handlers already see GetInputFocused answer
    // false.
    inputFocusFlag = false;
    if (IsLive(selectedField))
    {
        TE::GameObject* old = selectedField;
        Notify(old, MessageName(EventTexts::kOnSelect), Tarnix::Box(false));
        if (onSelect != nullptr)
            onSelect->Invoke(old, false);
    }
    Collector::Store(&selectedField, value);
    if (currentPointer != nullptr)
        currentPointer->clickMode = int32_t(ClickMode::None);
    if (IsLive(value))
    {
        if (HasKeyNavigation(value))
            Collector::Store(&controllerPointer->currentObject, value);
        if (borrowed.borrowed)
            TakeCameraOf(value);
        // Set before the select events, so their handlers can rely on it. An object that is
        // inactive at this moment does not count as text input focus.
        inputFocusFlag = value->GetActiveInHierarchy() && HasTextInput(value);
        if (onSelect != nullptr)
            onSelect->Invoke(value, true);
        Notify(value, MessageName(EventTexts::kOnSelect), Tarnix::Box(true));
    }
    ReturnController(borrowed);
}

bool UICamera::GetInputFocused()
{
    // The flag is not cleared when the object is later destroyed or deactivated, so the object is
    // tested as well.
    return inputFocusFlag && Active(selectedField);
}

// ---- Controller focus ----

TE::GameObject* UICamera::GetControllerFocus()
{
    // More than a getter: when the focus is dead or inactive it may choose a new one and raise
    // hover events.
    if (Active(controllerPointer->currentObject))
        return controllerPointer->currentObject;
    if (GetCurrentScheme() == InputScheme::Controller && IsLive(current) && current->controllerEnabled && !controllerInputBlocked)
    {
        TE::GameObject* chosen = nullptr;
        TE::GameObject* first = nullptr;
        for (int32_t i = 0; i < KeyNavigationCount(); ++i)
        {
            int32_t mode = 0;
            bool startsSelected = false;
            TE::GameObject* go = KeyNavigationAt(i, &mode, &startsSelected);
            // Entries with mode 3 cannot be chosen. With A in mode 3, B plain and C starting
            // selected, C is taken; without C it is B, provided that no live object is hovered.
            if (!IsLive(go) || mode == 3)
                continue;
            if (startsSelected)
            {
                chosen = go;
                break;
            }
            if (first == nullptr)
                first = go;
        }
        if (chosen == nullptr && !IsLive(hoveredField))
            chosen = first;
        if (chosen != nullptr)
        {
            SetHoveredObject(chosen);
            // Stored here as well because SetHoveredObject returns early, leaving the focus alone,
            // when the chosen object is already hovered.
            Collector::Store(&controllerPointer->currentObject, chosen);
            return chosen;
        }
    }
    Collector::Store(&controllerPointer->currentObject, static_cast<TE::GameObject*>(nullptr));
    return nullptr;
}

void UICamera::SetControllerFocus(TE::GameObject* value)
{
    TE::GameObject* old = controllerPointer->currentObject;
    if (IsLive(old) && old != value)
    {
        Notify(old, MessageName(EventTexts::kOnHover), Tarnix::Box(false));
        if (onHover != nullptr)
            onHover->Invoke(old, false);
        Collector::Store(&controllerPointer->currentObject, static_cast<TE::GameObject*>(nullptr));
    }
    // The new focus is not stored here: SetHoveredObject does that when hover changes to an object
    // with key navigation.
    SetHoveredObject(value);
}

// ---- Tooltips ----

bool UICamera::ShowTooltip(TE::GameObject* go)
{
    // Also the case of hiding when nothing is shown; a pending tooltip time then stays as it is.
    if (tooltipObjectField == go)
        return false;
    if (IsLive(tooltipObjectField))
    {
        TE::GameObject* old = tooltipObjectField;
        if (onTooltip != nullptr)
            onTooltip->Invoke(old, false);
        Notify(old, MessageName(EventTexts::kOnTooltip), Tarnix::Box(false));
    }
    // Stored before the new object is told, so a handler that asks for the same tooltip again gets
    // false instead of a second round.
    Collector::Store(&tooltipObjectField, go);
    tooltipTime = 0.0f;
    if (IsLive(go))
    {
        if (onTooltip != nullptr)
            onTooltip->Invoke(go, true);
        Notify(go, MessageName(EventTexts::kOnTooltip), Tarnix::Box(true));
    }
    return true;
}

void UICamera::ScheduleTooltip(float delay)
{
    HideTooltip();
    // Must follow HideTooltip, which zeroes the time when it hides something. At 12.0 with a delay
    // of 1.0 the tooltip is due at 13.0.
    tooltipTime = TE::Time::GetUnscaledTime() + delay;
}

// ---- Pointer queries ----

bool UICamera::IsPressed(TE::GameObject* go)
{
    // The null test on mousePointers covers the touch list and the controller record too, which
    // are then used unchecked. Pressed objects are compared by reference, with no liveness test.
    if (mousePointers == nullptr)
        return false;
    for (int32_t i = 0; i < 3; ++i)
        if ((*mousePointers)[i]->pressedObject == go)
            return true;
    for (int32_t i = 0; i < activeTouches->Count(); ++i)
        if ((*activeTouches)[i]->pressedObject == go)
            return true;
    return controllerPointer->pressedObject == go;
}

namespace
{
// Counts pointers, not objects: two touches and a mouse button holding the same object make 3.
template<class Field>
int32_t CountWith(Field field)
{
    if (UICamera::mousePointers == nullptr)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < UICamera::activeTouches->Count(); ++i)
        if (IsLive((*UICamera::activeTouches)[i]->*field))
            ++count;
    for (int32_t i = 0; i < 3; ++i)
        if (IsLive((*UICamera::mousePointers)[i]->*field))
            ++count;
    if (IsLive(UICamera::controllerPointer->*field))
        ++count;
    return count;
}

// The probes' shared walk: touches' pressed objects, mouse buttons' pressed (or, with
// currentToo, current) objects, then the controller's pressed object.
bool AnyOnUI(bool currentToo)
{
    // Does not test whether the records exist; both callers check mousePointers first.
    for (int32_t i = 0; i < UICamera::activeTouches->Count(); ++i)
        if (UICamera::IsUIObject((*UICamera::activeTouches)[i]->pressedObject))
            return true;
    for (int32_t i = 0; i < 3; ++i)
    {
        PointerState* mouse = (*UICamera::mousePointers)[i];
        // A mouse can rest on an object without pressing it, so it alone may count by its current
        // object.
        if (UICamera::IsUIObject(mouse->pressedObject) || (currentToo && UICamera::IsUIObject(mouse->currentObject)))
            return true;
    }
    return UICamera::IsUIObject(UICamera::controllerPointer->pressedObject);
}
} // namespace

int32_t UICamera::CountInputSources()
{
    return CountWith(&PointerState::pressedObject);
}

int32_t UICamera::GetDragCount()
{
    return CountWith(&PointerState::draggedObject);
}

bool UICamera::IsUIObject(TE::GameObject* go)
{
    if (!IsLive(go) || go == fallbackReceiver)
        return false;
    return IsLive(OxbelTools::FindInParents<UIRoot>(go->GetTransform()));
}

bool UICamera::GetPointerOverUI()
{
    const int32_t frame = TE::Time::GetFrameCount();
    if (overFrame == frame)
        return overResult;
    // Marked before the answer is worked out, so the first call in a frame settles it for later
    // ones: asked while a pointer is processed, that pointer's answer holds for the rest of the
    // frame.
    overFrame = frame;
    if (mousePointers == nullptr)
        return overResult = false;
    // A live pressed object outranks the one underneath: a drag begun outside the interface does
    // not count as over it when it crosses a widget.
    if (currentPointer != nullptr)
        return overResult = IsUIObject(IsLive(currentPointer->pressedObject) ? currentPointer->pressedObject : currentPointer->currentObject);
    for (int32_t i = 0; i < activeTouches->Count(); ++i)
        if (IsUIObject((*activeTouches)[i]->pressedObject))
            return overResult = true;
    for (int32_t i = 0; i < 3; ++i)
    {
        PointerState* mouse = (*mousePointers)[i];
        if (IsUIObject(IsLive(mouse->pressedObject) ? mouse->pressedObject : mouse->currentObject))
            return overResult = true;
    }
    return overResult = IsUIObject(controllerPointer->pressedObject);
}

bool UICamera::GetUIFocused()
{
    const int32_t frame = TE::Time::GetFrameCount();
    if (focusedFrame == frame)
        return focusedResult;
    focusedFrame = frame;
    // Text input focus is enough by itself and is tested before the pointer records, so it answers
    // even when they do not exist.
    if (GetInputFocused())
        return focusedResult = true;
    if (mousePointers == nullptr)
        return focusedResult = false;
    if (currentPointer != nullptr)
        return focusedResult = currentPointer->GetOverUI();
    // Here a mouse button counts by its pressed or its current object, so a drag from outside that
    // crosses a widget gives true where GetPointerOverUI gives false.
    return focusedResult = AnyOnUI(true);
}

bool UICamera::GetUIPressed()
{
    const int32_t frame = TE::Time::GetFrameCount();
    if (pressedFrame == frame)
        return pressedResult;
    pressedFrame = frame;
    if (GetInputFocused())
        return pressedResult = true;
    if (mousePointers == nullptr)
        return pressedResult = false;
    // The current pointer gets no special treatment here: the pressed objects of touches, mouse
    // buttons and controller are searched even while one pointer is being processed.
    return pressedResult = AnyOnUI(false);
}
} // namespace Oxbel
