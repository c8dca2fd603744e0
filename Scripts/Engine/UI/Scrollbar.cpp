/*
 * Keeps one raw value and turns it into anchors for a handle inside the handle's parent rectangle.
 * Drags, track presses and navigation moves reach Set, which stores the value, redraws and, if
 * asked, raises onValueChanged. Drawing depends on containerRect, a cached reference that has to
 * be refreshed first when the handle changes. pointerDownNotDragging links the pointer handlers to
 * the click-repeat coroutine: a press raises it, a release or the start of a drag lowers it, and
 * the repeat ends at its next step.
 */
#include "Scripts/Engine/UI/Scrollbar.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Engine/UI/PropertyChange.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"
#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using TE::Mathf;
using TE::RectTransformUtility;
using Tarnix::Collector;

void Scrollbar::Ctor()
{
    m_Direction = BarDirection::LeftToRight;
    m_Size = 0.2f;
    Collector::Store(&onValueChanged, BarValueEvent::New());
    Selectable::Ctor();
}

void Scrollbar::SetHandleRect(TE::RectTransform* value)
{
    if (!PropertyChange::SetReferenceIfChanged(m_HandleRect, value))
        return;
    // Must come before the redraw: until this call containerRect still belongs to the previous
    // handle.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Scrollbar::SetDirection(BarDirection value)
{
    if (PropertyChange::SetValueIfChanged(m_Direction, value))
        UpdateVisuals();
}

void Scrollbar::SetDirection(BarDirection value, bool includeRectLayouts)
{
    const BarDirection before = m_Direction;
    SetDirection(value);
    if (!includeRectLayouts)
        return;
    BarControl::FollowDirectionInLayout(AsRectTransform(GetTransform()), before, value);
    // Mirroring the children flipped the handle's anchors the new direction had just set.
    UpdateVisuals();
}

float Scrollbar::GetValue()
{
    // A count of 1 or less means a continuous bar, and leaving here keeps the divisor above zero.
    // With 5 steps there are 4 intervals, so a raw 0.3 reads as Round(1.2) / 4 = 0.25.
    if (m_NumberOfSteps <= 1)
        return m_RawValue;
    const float steps = static_cast<float>(m_NumberOfSteps - 1);
    return Mathf::Round(m_RawValue * steps) / steps;
}

void Scrollbar::SetSize(float value)
{
    // Clamped before the comparison, so 1.5 given to a bar of size 1 counts as no change.
    if (PropertyChange::SetValueIfChanged(m_Size, Mathf::Clamp01(value)))
        UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int32_t value)
{
    if (!PropertyChange::SetValueIfChanged(m_NumberOfSteps, value))
        return;
    // The raw value stays, but what GetValue returns may jump to a step, and listeners have to
    // hear of it. Going from no steps to 5 with a raw 0.3 reports 0.25.
    Set(m_RawValue, true);
    if (!IsDestroyed())
        UpdateVisuals();
}

void Scrollbar::SetOnValueChanged(BarValueEvent* value)
{
    Collector::Store(&onValueChanged, value);
}

void Scrollbar::Set(float input, bool notify)
{
    const float previous = m_RawValue;
    m_RawValue = input;
    // With 5 steps and 0.25 stored, an input of 0.3 still reads as 0.25, so nothing is redrawn or
    // reported, though 0.3 is now the stored value.
    if (previous == GetValue())
        return;
    UpdateVisuals();
    if (!notify)
        return;
    TE::UISystemProfilerApi::AddMarker(Tarnix::String::New(kScrollbarValueMarker), this);
    if (onValueChanged != nullptr)
        onValueChanged->Invoke(GetValue());
}

// Without a live handle, or for a handle with no parent, the container becomes null, and drawing
// and dragging then do nothing.
void Scrollbar::UpdateCachedReferences()
{
    TE::RectTransform* container = nullptr;
    if (IsAlive(m_HandleRect) && m_HandleRect->GetParent() != nullptr)
        container = m_HandleRect->GetParent()->GetComponent<TE::RectTransform>();
    Collector::StoreReference(&containerRect, container);
}

void Scrollbar::UpdateVisuals()
{
    if (!IsAlive(containerRect) || !IsAlive(m_HandleRect))
        return;
    // The handle's near edge can travel only the part of the track the handle doesn't cover. With
    // size 0.2 and value 0.25, movement is 0.25 * 0.8 = 0.2 and the anchors are 0.2 to 0.4; a
    // reversed bar gets 0.6 to 0.8.
    const float movement = Mathf::Clamp01(GetValue()) * (1.0f - m_Size);
    const int32_t axis = BarAxis(m_Direction);
    if (BarReversed(m_Direction))
        BarControl::SetAnchorsOnAxis(m_HandleRect, axis, 1.0f - movement - m_Size, 1.0f - movement);
    else
        BarControl::SetAnchorsOnAxis(m_HandleRect, axis, movement, movement + m_Size);
}

void Scrollbar::OnBeginDrag(UIPointerEventData* eventData)
{
    // Lowered before the checks, so the click repeat ends even when this drag is refused.
    pointerDownNotDragging = false;
    if (!BarControl::MayDrag(this, eventData) || !IsAlive(containerRect))
        return;
    dragOffset = TE::Vector2{0.0f, 0.0f};
    if (!IsAlive(m_HandleRect) || !RectTransformUtility::ScreenPointInRectangle(m_HandleRect, eventData->pressScreenPosition, eventData->GetHoverCamera()))
        return;
    TE::Vector2 grip;
    // UpdateDrag subtracts this offset again, which keeps the gripped point under the pointer.
    // After a press outside the handle it stays zero, and the handle centres on the pointer.
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->pressScreenPosition, eventData->GetPressCamera(), grip))
        dragOffset = grip - m_HandleRect->GetRect().GetCenter();
}

void Scrollbar::OnDrag(UIPointerEventData* eventData)
{
    if (BarControl::MayDrag(this, eventData) && IsAlive(containerRect))
        UpdateDrag(eventData);
}

void Scrollbar::UpdateDrag(UIPointerEventData* eventData)
{
    if (eventData->button != PointerButton::Left || !IsAlive(containerRect) || !IsAlive(m_HandleRect))
        return;
    TE::Vector2 point;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(containerRect, eventData->position, eventData->GetPressCamera(), point))
        return;
    const TE::Rect container = containerRect->GetRect();
    const TE::Vector2 handleCentre = point - dragOffset - container.GetPosition();
    // Goes from centre to corner by half the handle's size, leaving out the size delta, which the
    // anchors don't account for. In a track 200 wide with size 0.2 and no size delta the handle is
    // 40 wide, so a centre at 100 gives a corner at 80.
    const TE::Vector2 handleCorner = handleCentre - (m_HandleRect->GetRect().GetSize() - m_HandleRect->GetSizeDelta()) * 0.5f;
    const float parentSize = BarAxis(m_Direction) == 0 ? container.width : container.height;
    const float remaining = parentSize * (1.0f - m_Size);
    // A handle as long as the track can't move, and DragToCorner divides by this length.
    if (remaining <= 0.0f)
        return;
    DragToCorner(handleCorner, remaining);
}

void Scrollbar::DragToCorner(TE::Vector2 corner, float remaining)
{
    // Corner over free length is the value: 80 / 160 = 0.5. A reversed bar counts from the other
    // end, so 0.25 becomes 0.75.
    const float along = corner.GetItem(BarAxis(m_Direction)) / remaining;
    SetValue(Mathf::Clamp01(BarReversed(m_Direction) ? 1.0f - along : along));
}

void Scrollbar::OnPotentialDrag(UIPointerEventData* eventData)
{
    eventData->applyDragThreshold = false;
}

void Scrollbar::OnPointerDown(UIPointerEventData* eventData)
{
    if (!BarControl::MayDrag(this, eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // The base handler can change the selection, and code run by that may destroy the bar.
    if (IsDestroyed())
        return;
    // Must be set before StartCoroutine, whose first step runs at once and would end on a lowered
    // flag.
    pointerDownNotDragging = true;
    TE::Coroutine* routine = StartCoroutine(ScrollbarClickRepeat::New(this, eventData)->AsEnumerator());
    Collector::StoreReference(&repeatRoutine, routine);
}

void Scrollbar::OnPointerUp(UIPointerEventData* eventData)
{
    Selectable::OnPointerUp(eventData);
    pointerDownNotDragging = false;
}

bool Scrollbar::ClickRepeatStep(UIPointerEventData* eventData)
{
    // A release or drag has lowered the flag. Returning false also makes MoveNext mark the
    // enumerator as finished.
    if (!pointerDownNotDragging)
    {
        if (repeatRoutine != nullptr)
            StopCoroutine(repeatRoutine);
        return false;
    }
    // True keeps the coroutine waiting: the pointer may leave the handle again while the button is
    // held, and paging then resumes.
    if (!IsAlive(m_HandleRect) || RectTransformUtility::ScreenPointInRectangle(m_HandleRect, eventData->position, eventData->GetHoverCamera()))
        return true;
    TE::Vector2 local;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position, eventData->GetPressCamera(), local))
    {
        // A negative coordinate puts the pointer on the low side of the handle's pivot. With size
        // 0.2 and value 0.5 a plain bar goes to 0.5 - 0.2 = 0.3, a reversed one to 0.5 + 0.2 =
        // 0.7.
        const float change = local.GetItem(BarAxis(m_Direction)) < 0.0f ? m_Size : -m_Size;
        SetValue(BarReversed(m_Direction) ? GetValue() + change : GetValue() - change);
    }
    return true;
}

void Scrollbar::OnMove(NavigationEventData* eventData)
{
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    // The step passed in is 0.1 without steps and 0.25 with 5. A move the helper doesn't turn into
    // a value goes to the base class.
    if (const std::optional<float> moved = BarControl::MoveValue(this, m_Direction, eventData, GetValue(), GetStepSize()))
        Set(Mathf::Clamp01(*moved), true);
    else
        Selectable::OnMove(eventData);
}

// Null leaves the selection nothing to move to on this side while the helper reserves the
// horizontal axis (0) for the value. The right side does the same; up and down ask about the
// vertical axis (1).
Selectable* Scrollbar::NeighbourOnLeft()
{
    return BarControl::AxisLeftToValue(this, m_Direction, 0) ? nullptr : Selectable::NeighbourOnLeft();
}

Selectable* Scrollbar::NeighbourOnRight()
{
    return BarControl::AxisLeftToValue(this, m_Direction, 0) ? nullptr : Selectable::NeighbourOnRight();
}

Selectable* Scrollbar::NeighbourOnUp()
{
    return BarControl::AxisLeftToValue(this, m_Direction, 1) ? nullptr : Selectable::NeighbourOnUp();
}

Selectable* Scrollbar::NeighbourOnDown()
{
    return BarControl::AxisLeftToValue(this, m_Direction, 1) ? nullptr : Selectable::NeighbourOnDown();
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Raises no event. Set may return before drawing when the value reads the same, so the redraw
    // below is still needed.
    Set(m_RawValue, false);
    UpdateVisuals();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    if (IsActive())
        UpdateVisuals();
}

ScrollbarClickRepeat* ScrollbarClickRepeat::New(Scrollbar* bar, UIPointerEventData* eventData)
{
    auto* routine = static_cast<ScrollbarClickRepeat*>(StaticClass()->NewObject());
    if (routine == nullptr)
        throw std::bad_alloc();
    Collector::Store(&routine->m_Bar, bar);
    Collector::Store(&routine->m_Event, eventData);
    Collector::Store(&routine->m_Wait, static_cast<Tarnix::Object*>(TE::WaitForEndOfFrame::New()));
    return routine;
}

// Once m_Done is set, by a failed step or by Dispose, later calls return false without touching
// the bar.
bool ScrollbarClickRepeat::MoveNext()
{
    // A value listener may have destroyed the bar since the last step.
    if (m_Done || !IsAlive(m_Bar) || !m_Bar->ClickRepeatStep(m_Event))
        m_Done = true;
    return !m_Done;
}

void ScrollbarClickRepeat::Reset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), kClickRepeatReset);
}

void RegisterScrollbar(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // The result is dropped; the call is made for its effect, before the builder reaches the field
    // of that type.
    BarValueEvent::StaticClass();
    using S = Scrollbar;
    ClassBuilder<S>(image, kNamespace, "Scrollbar")
        .Interface<IDragBeginReceiver>()
        .Interface<IDragReceiver>()
        .Interface<IPotentialDragReceiver>()
        .Interface<ICanvasRebuildElement>()
        .Field("m_HandleRect", &S::m_HandleRect, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Direction", &S::m_Direction, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_RawValue", &S::m_RawValue, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Size", &S::m_Size, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_NumberOfSteps", &S::m_NumberOfSteps, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("onValueChanged", &S::onValueChanged, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("containerRect", &S::containerRect, kState)
        .Field("dragOffset", &S::dragOffset, kState)
        .Field("repeatRoutine", &S::repeatRoutine, kState)
        .Field("pointerDownNotDragging", &S::pointerDownNotDragging, kState)
        .Constructor<&S::Ctor>()
        .Method("get_handleRect", &S::GetHandleRect, RH::kAccessor)
        .Method("set_handleRect", &S::SetHandleRect, RH::kAccessor)
        .Method("get_direction", &S::GetDirection, RH::kAccessor)
        .Method("set_direction", Member<S, void(BarDirection)>(&S::SetDirection), RH::kAccessor)
        .Method("SetDirection", Member<S, void(BarDirection, bool)>(&S::SetDirection))
        .Method("get_value", &S::GetValue, RH::kAccessor)
        .Method("set_value", &S::SetValue, RH::kAccessor)
        .Method("SetValueWithoutNotify", &S::SetValueWithoutNotify)
        .Method("get_size", &S::GetSize, RH::kAccessor)
        .Method("set_size", &S::SetSize, RH::kAccessor)
        .Method("get_numberOfSteps", &S::GetNumberOfSteps, RH::kAccessor)
        .Method("set_numberOfSteps", &S::SetNumberOfSteps, RH::kAccessor)
        .Method("get_stepSize", &S::GetStepSize, RH::kAccessor)
        .Method("get_onValueChanged", &S::GetOnValueChanged, RH::kAccessor)
        .Method("set_onValueChanged", &S::SetOnValueChanged, RH::kAccessor)
        .Method("Set", &S::Set, MethodAttributes::Family)
        .Method("OnPointerDown", &S::OnPointerDown, kVirtual)
        .Method("OnPointerUp", &S::OnPointerUp, kVirtual)
        .Method("OnMove", &S::OnMove, kVirtual)
        .Method("NeighbourOnLeft", &S::NeighbourOnLeft, kVirtual)
        .Method("NeighbourOnRight", &S::NeighbourOnRight, kVirtual)
        .Method("NeighbourOnUp", &S::NeighbourOnUp, kVirtual)
        .Method("NeighbourOnDown", &S::NeighbourOnDown, kVirtual)
        .Method("OnPotentialDrag", &S::OnPotentialDrag, kVirtual)
        .Method("OnBeginDrag", &S::OnBeginDrag, kVirtual)
        .Method("OnDrag", &S::OnDrag, kVirtual)
        .Method("Rebuild", &S::Rebuild, kVirtual)
        .Method("OnLayoutComplete", &S::OnLayoutComplete, kVirtual)
        .Method("OnGraphicUpdateComplete", &S::OnGraphicUpdateComplete, kVirtual)
        .Method("OnEnable", &S::OnEnable, kMessage)
        .Method("OnRectTransformDimensionsChange", &S::OnRectTransformDimensionsChange, kMessage);
    using R = ScrollbarClickRepeat;
    ClassBuilder<R>(image, kNamespace, "ScrollbarClickRepeat", TypeAttributes::NotPublic | TypeAttributes::Sealed)
        .Field("m_Bar", &R::m_Bar, FieldAttributes::Private)
        .Field("m_Event", &R::m_Event, FieldAttributes::Private)
        .Field("m_Wait", &R::m_Wait, FieldAttributes::Private)
        .Field("m_Done", &R::m_Done, FieldAttributes::Private)
        .Enumerator();
}
} // namespace CanvasUI
