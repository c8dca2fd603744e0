/*
 * Polls the mouse, touches, axes and buttons and turns them into UI events. TickModule samples the
 * mouse position that WantsActivation compares, and Process does the dispatching: first the
 * selected object's update, then touches or else the mouse, then a navigation move, then submit
 * and cancel. The navigation steps are skipped once an earlier selection event was used. Because
 * receivers can destroy the module in the middle of a step, liveness is checked again after
 * dispatches. m_InputPointerEvent remembers the latest pointer so that losing focus can end its
 * drag.
 */
#include "Scripts/Engine/UI/StandaloneInputModule.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/SystemInfo.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventDispatch.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputSource.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

void StandaloneInputModule::Ctor()
{
    PointerModuleBase::Ctor();
    Collector::StoreReference(&m_HorizontalAxis, Tarnix::String::New(kHorizontalAxis));
    Collector::StoreReference(&m_VerticalAxis, Tarnix::String::New(kVerticalAxis));
    Collector::StoreReference(&m_SubmitButton, Tarnix::String::New(kSubmitButton));
    Collector::StoreReference(&m_CancelButton, Tarnix::String::New(kCancelButton));
    // Ten actions a second means a gap of 0.1 s between repeats of a held direction; the first
    // repeat waits for the longer delay of 0.5 s. SendMove applies both.
    m_InputActionsPerSecond = 10.0f;
    m_RepeatDelay = 0.5f;
}

// As with the three setters below, a new name takes effect at the next poll, because the field is
// read on each query.
void StandaloneInputModule::SetHorizontalAxisName(Tarnix::String* value)
{
    Collector::StoreReference(&m_HorizontalAxis, value);
}

void StandaloneInputModule::SetVerticalAxisName(Tarnix::String* value)
{
    Collector::StoreReference(&m_VerticalAxis, value);
}

void StandaloneInputModule::SetSubmitButtonName(Tarnix::String* value)
{
    Collector::StoreReference(&m_SubmitButton, value);
}

void StandaloneInputModule::SetCancelButtonName(Tarnix::String* value)
{
    Collector::StoreReference(&m_CancelButton, value);
}

// Tells whether the operating system family is one on which input stops without focus; on other
// families the module keeps working in the background.
bool StandaloneInputModule::IgnoresInputWithoutFocus()
{
    const int32_t family = TE::SystemInfo::GetOperatingSystemFamily();
    return family >= 1 && family <= 3;
}

// Shared by TickModule, Activate and Process, so that all three pause under the same condition.
bool StandaloneInputModule::FocusIgnored()
{
    return !EventSystemOrRaise()->GetAppHasFocus() && IgnoresInputWithoutFocus();
}

void StandaloneInputModule::TickModule()
{
    if (FocusIgnored())
    {
        // A drag in progress is released on the object last found under the pointer, since the
        // real release may happen while the application is not listening.
        if (m_InputPointerEvent != nullptr && m_InputPointerEvent->dragObject != nullptr && m_InputPointerEvent->dragging)
            ReleasePointer(m_InputPointerEvent, m_InputPointerEvent->pointerCurrentRaycast.m_GameObject);
        // Must follow the release, because ReleasePointer stores the pointer in this field again.
        // Once it is null, further ticks without focus do not release a second time.
        Collector::StoreReference(&m_InputPointerEvent, static_cast<UIPointerEventData*>(nullptr));
        return;
    }
    // The old sample is moved aside before the new one is read; the difference between the two is
    // what WantsActivation takes as mouse movement.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = GetInputSource()->GetMousePosition();
}

bool StandaloneInputModule::IsSupported()
{
    InputSource* input = GetInputSource();
    // Forcing the module active makes it count as supported even with neither a mouse nor touch.
    return m_ForceModuleActive || input->GetMousePresent() || input->GetTouchSupported();
}

bool StandaloneInputModule::WantsActivation()
{
    // The base class can refuse first, in which case no input is queried.
    if (!PointerModuleBase::WantsActivation())
        return false;
    InputSource* input = GetInputSource();
    // Every test runs, as the input source may count its queries.
    bool wants = m_ForceModuleActive;
    wants |= input->GetButtonDown(m_SubmitButton);
    wants |= input->GetButtonDown(m_CancelButton);
    wants |= !TE::Mathf::Approximately(input->GetAxisRaw(m_HorizontalAxis), 0.0f);
    wants |= !TE::Mathf::Approximately(input->GetAxisRaw(m_VerticalAxis), 0.0f);
    // There is no threshold here: any movement between the last two ticks is enough.
    wants |= (m_MousePosition - m_LastMousePosition).GetSqrMagnitude() > 0.0f;
    wants |= input->GetMouseButtonDown(0);
    wants |= input->GetTouchCount() > 0;
    return wants;
}

void StandaloneInputModule::Activate()
{
    if (FocusIgnored())
        return;
    PointerModuleBase::Activate();
    // Both samples start at the same point, so a distance covered before activation does not count
    // as movement.
    m_MousePosition = GetInputSource()->GetMousePosition();
    m_LastMousePosition = m_MousePosition;
    EventSystem* eventSystem = EventSystemOrRaise();
    TE::GameObject* selection = eventSystem->GetSelection();
    // An existing selection is kept; the event system's initial object is used just when there is
    // none.
    if (selection == nullptr)
        selection = eventSystem->GetInitialSelection();
    eventSystem->SetSelection(selection, GetUIEventData());
}

void StandaloneInputModule::Deactivate()
{
    PointerModuleBase::Deactivate();
    ClearSelection();
}

void StandaloneInputModule::Process()
{
    if (FocusIgnored())
        return;
    // Receivers may destroy the module or its event system: each step checks before going on.
    const bool usedByUpdate = SendUpdateSelected();
    if (!IsAlive(this))
        return;
    // The mouse is handled just when HandleTouches reports no touch, so a device that offers both
    // does not act twice on one press. The liveness test in the middle is needed because false
    // alone does not prove that the module survived.
    if (!HandleTouches() && IsAlive(this) && GetInputSource()->GetMousePresent())
        HandleMouse();
    // The field is tested directly instead of through EventSystemOrRaise, as the event system may
    // have been destroyed by a receiver.
    if (!IsAlive(this) || !IsAlive(m_EventSystem) || !m_EventSystem->GetNavigationEventsOn())
        return;
    // One used event ends the chain: a used update skips move and submit, and a used move skips
    // submit. Pointer handling has already run by then, whatever the result.
    bool used = usedByUpdate;
    if (!used)
        used = SendMove();
    if (!used)
        SendSubmit();
}

bool StandaloneInputModule::SendUpdateSelected()
{
    TE::GameObject* selection = EventSystemOrRaise()->GetSelection();
    // With nothing selected there is no receiver, so the event counts as not used.
    if (selection == nullptr)
        return false;
    UIEventData* data = GetUIEventData();
    EventDispatch::Execute(selection, data, EventDispatch::updateSelected);
    return data->GetUsed();
}

// Returns true when touches are present or when a receiver destroyed the module; either way
// Process leaves the mouse alone.
bool StandaloneInputModule::HandleTouches()
{
    InputSource* input = GetInputSource();
    for (int32_t i = 0; i < input->GetTouchCount(); ++i)
    {
        TE::Touch touch = input->GetTouch(i);
        // Indirect touches are not dispatched, yet they still count in the result below, so they
        // too keep the mouse from being handled.
        if (touch.m_Type == TE::TouchType::Indirect)
            continue;
        bool pressed = false;
        bool released = false;
        UIPointerEventData* pointer = FetchTouchPointerData(touch, pressed, released);
        HandleTouchPress(pointer, pressed, released);
        // A receiver may have destroyed the module or its input.
        if (!IsAlive(this))
            return true;
        // A touch that is still down goes on to hover and drag. A released one is finished, so its
        // pointer data is dropped, after the press handling that still needed it.
        if (!released)
        {
            HandleMove(pointer);
            if (!IsAlive(this))
                return true;
            HandleDrag(pointer);
        }
        else
            DropPointerData(pointer);
        if (!IsAlive(this))
            return true;
        // Fetched again because a receiver may have replaced the input source during the dispatch.
        input = GetInputSource();
    }
    return input->GetTouchCount() > 0;
}

void StandaloneInputModule::HandleTouchPress(UIPointerEventData* pointer, bool pressed, bool released)
{
    PointerPress::TouchPress(*this, pointer, pressed, released, m_InputPointerEvent);
}

// Ends a press on the given target. It serves mouse releases as well as the drag cut short by lost
// focus in TickModule.
void StandaloneInputModule::ReleasePointer(UIPointerEventData* pointer, TE::GameObject* target)
{
    PointerPress::Release(pointer, target);
    if (!IsAlive(this))
        return;
    // When the pointer ends over something other than the object it had entered, hover is first
    // cleared completely and then built up for the target, so the old object is left before the
    // new one is entered.
    if (target != pointer->enteredObject)
    {
        UpdateHover(pointer, nullptr);
        UpdateHover(pointer, target);
    }
    Collector::StoreReference(&m_InputPointerEvent, pointer);
}

// Press and release are separate tests because both can fall in one frame; handling the press
// first turns a quick click into a complete pair. The press may destroy the module, hence the
// check before the release.
void StandaloneInputModule::HandleMousePress(ButtonPressData* data)
{
    UIPointerEventData* pointer = data->buttonData;
    if (data->WentDownThisFrame())
        PointerPress::Press(*this, pointer, false, m_InputPointerEvent);
    if (data->WentUpThisFrame() && IsAlive(this))
        ReleasePointer(pointer, pointer->pointerCurrentRaycast.m_GameObject);
}

void StandaloneInputModule::HandleMouse(int32_t id)
{
    MouseFrameState* state = FetchMouseState(id);
    ButtonPressData* left = state->GetButton(PointerButton::Left)->eventData;
    // Updated before the press is dispatched, so receivers that ask for the focused object get
    // this frame's answer.
    Collector::StoreReference(&m_CurrentFocusedGameObject, left->buttonData->pointerCurrentRaycast.m_GameObject);
    HandleMousePress(left);
    if (!IsAlive(this))
        return;
    // Hover follows the left button's data alone; the right and middle buttons below get just
    // press and drag.
    HandleMove(left->buttonData);
    if (!IsAlive(this))
        return;
    HandleDrag(left->buttonData);
    for (PointerButton button : {PointerButton::Right, PointerButton::Middle})
    {
        ButtonPressData* other = state->GetButton(button)->eventData;
        if (!IsAlive(this))
            return;
        HandleMousePress(other);
        if (!IsAlive(this))
            return;
        HandleDrag(other->buttonData);
    }
    if (!IsAlive(this))
        return;
    // Scrolling is also read from the left button's data. The receiver is searched for from the
    // object under the pointer, so a list scrolls even when the pointer is over one of its
    // children.
    UIPointerEventData* pointer = left->buttonData;
    if (!TE::Mathf::Approximately(pointer->scrollAmount.GetSqrMagnitude(), 0.0f))
    {
        TE::GameObject* scroller = EventDispatch::FindReceiverObject(pointer->pointerCurrentRaycast.m_GameObject, EventDispatch::scroll);
        EventDispatch::DispatchUpHierarchy(scroller, pointer, EventDispatch::scroll);
    }
}

TE::Vector2 StandaloneInputModule::RawMoveVector()
{
    InputSource* input = GetInputSource();
    TE::Vector2 move{input->GetAxisRaw(m_HorizontalAxis), input->GetAxisRaw(m_VerticalAxis)};
    // In the frame an axis button goes down, its value is raised to a full step: 0.2 becomes 1 and
    // -0.2 becomes -1, while 0 stays 0. Without this, an axis that has just begun to rise could
    // fall inside the dead zone and the press would be missed.
    auto snap = [](float value) { return value < 0.0f ? -1.0f : (value > 0.0f ? 1.0f : value); };
    if (input->GetButtonDown(m_HorizontalAxis))
        move.x = snap(move.x);
    if (input->GetButtonDown(m_VerticalAxis))
        move.y = snap(move.y);
    return move;
}

bool StandaloneInputModule::SendMove()
{
    // Unscaled time keeps the repeat rate independent of the game's time scale.
    const float now = TE::Time::GetUnscaledTime();
    const TE::Vector2 move = RawMoveVector();
    if (TE::Mathf::Approximately(move.x, 0.0f) && TE::Mathf::Approximately(move.y, 0.0f))
    {
        // Letting go resets the count, so the next press is held back by the short gap alone and
        // not by the repeat delay.
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    // The dot product is positive when the new direction is less than 90 degrees from the last one
    // sent: (1, 0) after (1, 0) gives 1, but (0, 1) after (1, 0) gives 0 and counts as a new
    // direction.
    const bool similar = move.x * m_LastMoveVector.x + move.y * m_LastMoveVector.y > 0.0f;
    // With the defaults, a direction held from time 0 is sent at once, again just after 0.5 s, and
    // from then on about every 0.1 s. The long wait applies while exactly one move has been sent;
    // other moves, including a change of direction, wait for the short gap.
    if (similar && m_ConsecutiveMoveCount == 1)
    {
        if (now <= m_PrevActionTime + m_RepeatDelay)
            return false;
    }
    else if (now <= m_PrevActionTime + 1.0f / m_InputActionsPerSecond)
        return false;
    NavigationEventData* data = GetNavigationData(move.x, move.y, kMoveDeadZone);
    // The axes can be off zero and still lie inside the dead zone. That sends nothing and resets
    // the count, but leaves the time and direction of the last move as they were.
    if (data->GetNavDirection() == NavigationDirection::None)
        m_ConsecutiveMoveCount = 0;
    else
    {
        EventDispatch::Execute(EventSystemOrRaise()->GetSelection(), data, EventDispatch::move);
        // A new direction starts again at 0, so the increment below makes it 1 and the long delay
        // applies to its first repeat.
        if (!similar)
            m_ConsecutiveMoveCount = 0;
        ++m_ConsecutiveMoveCount;
        m_PrevActionTime = now;
        m_LastMoveVector = move;
    }
    return data->GetUsed();
}

bool StandaloneInputModule::SendSubmit()
{
    EventSystem* eventSystem = EventSystemOrRaise();
    if (eventSystem->GetSelection() == nullptr)
        return false;
    UIEventData* data = GetUIEventData();
    InputSource* input = GetInputSource();
    // Submit and cancel are tested separately and share one event object, so the result is true if
    // either was used. The selection is read again for each, as the submit receiver may have
    // changed it.
    if (input->GetButtonDown(m_SubmitButton))
        EventDispatch::Execute(eventSystem->GetSelection(), data, EventDispatch::submit);
    if (input->GetButtonDown(m_CancelButton))
        EventDispatch::Execute(eventSystem->GetSelection(), data, EventDispatch::cancel);
    return data->GetUsed();
}

void RegisterStandaloneInputModule(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = StandaloneInputModule;
    // Runtime state such as the repeat timer and the last pointer is kept out of saved data; the
    // fields marked kStored are the settings that are saved.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    constexpr uint16_t kStored = FieldAttributes::Private;
    // Each attribute belongs to the entry just before it, so the two must move together. The
    // former name on m_ForceModuleActive lets data saved under that name still load, and the two
    // obsolete accessors are bound to the same functions as forceModuleActive, so both names share
    // one setting.
    ClassBuilder<Self>(image, kNamespace, "StandaloneInputModule")
        .Field("m_PrevActionTime", &Self::m_PrevActionTime, kState)
        .Field("m_LastMoveVector", &Self::m_LastMoveVector, kState)
        .Field("m_ConsecutiveMoveCount", &Self::m_ConsecutiveMoveCount, kState)
        .Field("m_LastMousePosition", &Self::m_LastMousePosition, kState)
        .Field("m_MousePosition", &Self::m_MousePosition, kState)
        .Field("m_CurrentFocusedGameObject", &Self::m_CurrentFocusedGameObject, kState)
        .Field("m_InputPointerEvent", &Self::m_InputPointerEvent, kState)
        .Field("m_HorizontalAxis", &Self::m_HorizontalAxis, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_VerticalAxis", &Self::m_VerticalAxis, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_SubmitButton", &Self::m_SubmitButton, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_CancelButton", &Self::m_CancelButton, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_InputActionsPerSecond", &Self::m_InputActionsPerSecond, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_RepeatDelay", &Self::m_RepeatDelay, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ForceModuleActive", &Self::m_ForceModuleActive, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerForceOnMobile); })
        .Constructor<&Self::Ctor>()
        .Method("TickModule", &Self::TickModule, RH::kOverride)
        .Method("IsSupported", &Self::IsSupported, RH::kOverride)
        .Method("WantsActivation", &Self::WantsActivation, RH::kOverride)
        .Method("Activate", &Self::Activate, RH::kOverride)
        .Method("Deactivate", &Self::Deactivate, RH::kOverride)
        .Method("Process", &Self::Process, RH::kOverride)
        .Method("IgnoresInputWithoutFocus", &Self::IgnoresInputWithoutFocus, MethodAttributes::Private | MethodAttributes::Static)
        .Method("ReleasePointer", &Self::ReleasePointer, MethodAttributes::Family)
        .Method("HandleTouches", &Self::HandleTouches, MethodAttributes::Private)
        .Method("HandleTouchPress", &Self::HandleTouchPress, MethodAttributes::Family)
        .Method("SendSubmit", &Self::SendSubmit, MethodAttributes::Family)
        .Method("SendMove", &Self::SendMove, MethodAttributes::Family)
        .Method("SendUpdateSelected", &Self::SendUpdateSelected, MethodAttributes::Family)
        .Method("RawMoveVector", &Self::RawMoveVector, MethodAttributes::Private)
        .Method("HandleMouse", RH::Member<Self, void()>(&Self::HandleMouse), MethodAttributes::Family)
        .Method("HandleMouse", RH::Member<Self, void(int32_t)>(&Self::HandleMouse), MethodAttributes::Family)
        .Method("HandleMousePress", &Self::HandleMousePress, MethodAttributes::Family)
        .Method("get_currentFocusedObject", &Self::GetCurrentFocusedObject, RH::kAccessor)
        .Method("get_horizontalAxisName", &Self::GetHorizontalAxisName, RH::kAccessor)
        .Method("set_horizontalAxisName", &Self::SetHorizontalAxisName, RH::kAccessor)
        .Method("get_verticalAxisName", &Self::GetVerticalAxisName, RH::kAccessor)
        .Method("set_verticalAxisName", &Self::SetVerticalAxisName, RH::kAccessor)
        .Method("get_submitButtonName", &Self::GetSubmitButtonName, RH::kAccessor)
        .Method("set_submitButtonName", &Self::SetSubmitButtonName, RH::kAccessor)
        .Method("get_cancelButtonName", &Self::GetCancelButtonName, RH::kAccessor)
        .Method("set_cancelButtonName", &Self::SetCancelButtonName, RH::kAccessor)
        .Method("get_forceModuleActive", &Self::GetForceModuleActive, RH::kAccessor)
        .Method("set_forceModuleActive", &Self::SetForceModuleActive, RH::kAccessor)
        .Method("get_allowActivationOnMobileDevice", &Self::GetForceModuleActive, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kAllowOnMobileObsolete); })
        .Method("set_allowActivationOnMobileDevice", &Self::SetForceModuleActive, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kAllowOnMobileObsolete); })
        .Method("get_navigationRepeatRate", &Self::GetNavigationRepeatRate, RH::kAccessor)
        .Method("set_navigationRepeatRate", &Self::SetNavigationRepeatRate, RH::kAccessor)
        .Method("get_navigationRepeatDelay", &Self::GetNavigationRepeatDelay, RH::kAccessor)
        .Method("set_navigationRepeatDelay", &Self::SetNavigationRepeatDelay, RH::kAccessor);
}
} // namespace CanvasUI
