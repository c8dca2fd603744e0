/*
 * Keeps one clamped value, m_RawValue, and mirrors it in the anchors of a fill and a handle.
 * Setters, drags and navigation moves end in Set, which clamps, stores, redraws and then
 * optionally raises the event. Drawing depends on the container references cached by
 * UpdateCachedReferences, so that must run before UpdateVisuals whenever a rect is replaced or the
 * slider is enabled. Animation writes the fields directly and bypasses Set, so its callback works
 * out afterwards whether the value moved. Listeners may destroy the slider during the event, which
 * is why little is done after raising it.
 */
#include "Scripts/Engine/UI/Slider.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/PropertyChange.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"
#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using TE::Mathf;
using TE::RectTransformUtility;
using Tarnix::Collector;

namespace
{
// The rect's parent as a rect transform, else null.
TE::RectTransform* ContainerOf(TE::RectTransform* rect)
{
    // The parent matters because anchors are fractions of the parent's rect: the parent is the
    // track along which the fill or handle travels.
    TE::Transform* parent = rect->GetParent();
    return parent != nullptr ? parent->GetComponent<TE::RectTransform>() : nullptr;
}
} // namespace

void Slider::Ctor()
{
    m_Direction = BarDirection::LeftToRight;
    m_MaxValue = 1.0f;
    Collector::Store(&onValueChanged, BarValueEvent::New());
    Selectable::Ctor();
}

void Slider::SetFillRect(TE::RectTransform* value)
{
    if (!PropertyChange::SetReferenceIfChanged(m_FillRect, value))
        return;
    // The cache goes first: UpdateVisuals skips a part whose container is not cached, and this
    // step also drops a rect that is the slider's own.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::SetHandleRect(TE::RectTransform* value)
{
    if (!PropertyChange::SetReferenceIfChanged(m_HandleRect, value))
        return;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::SetDirection(BarDirection value)
{
    if (PropertyChange::SetValueIfChanged(m_Direction, value))
        UpdateVisuals();
}

void Slider::SetDirection(BarDirection value, bool includeRectLayouts)
{
    // Read before SetDirection overwrites the field, as the layout step needs both the old and the
    // new direction.
    const BarDirection before = m_Direction;
    SetDirection(value);
    if (!includeRectLayouts)
        return;
    BarControl::FollowDirectionInLayout(AsRectTransform(GetTransform()), before, value);
    // Mirroring the children flipped the handle's anchors the new direction had just set.
    UpdateVisuals();
}

// Runs after a change of minimum, maximum or whole numbers. It notifies, so lowering the maximum
// from 1 to 0.5 with the value at 0.8 stores 0.5 and raises the event with 0.5.
void Slider::Reclamp()
{
    Set(m_RawValue, true);
    // Set redraws just when the value changes, but its place in the range can move without that:
    // 0.5 sits at 0.5 in 0..1 and at 0.25 in 0..2. The check is needed because a listener called
    // by Set may have destroyed the slider.
    if (!IsDestroyed())
        UpdateVisuals();
}

void Slider::SetMinValue(float value)
{
    if (PropertyChange::SetValueIfChanged(m_MinValue, value))
        Reclamp();
}

void Slider::SetMaxValue(float value)
{
    if (PropertyChange::SetValueIfChanged(m_MaxValue, value))
        Reclamp();
}

void Slider::SetWholeNumbers(bool value)
{
    if (PropertyChange::SetValueIfChanged(m_WholeNumbers, value))
        Reclamp();
}

float Slider::GetValue()
{
    // Rounds on reading too, since the stored field can be loaded or animated to a fraction
    // without passing through ClampValue.
    return m_WholeNumbers ? Mathf::Round(m_RawValue) : m_RawValue;
}

float Slider::GetNormalizedValue()
{
    // Keeps the division below from running on a zero or nearly zero range.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    return Mathf::Clamp01((GetValue() - m_MinValue) / (m_MaxValue - m_MinValue));
}

void Slider::SetNormalizedValue(float value)
{
    // Interpolates from the minimum: 0.25 in a range of 10..20 asks for 12.5. Going through
    // SetValue adds the whole-number rounding, so 12.5 becomes 12 there, and raises the event on a
    // change.
    SetValue(m_MinValue + (m_MaxValue - m_MinValue) * Mathf::Clamp01(value));
}

void Slider::SetOnValueChanged(BarValueEvent* value)
{
    // A null event is accepted, as Notify checks for one before invoking.
    Collector::Store(&onValueChanged, value);
}

float Slider::ClampValue(float input)
{
    // Rounding comes after the clamp. With whole numbers in 0..10, 12.3 is first cut to 10 and
    // stays there, while 3.6 becomes 4.
    float clamped = input < m_MinValue ? m_MinValue : (input > m_MaxValue ? m_MaxValue : input);
    if (m_WholeNumbers)
        clamped = Mathf::Round(clamped);
    return clamped;
}

void Slider::Set(float input, bool notify)
{
    const float clamped = ClampValue(input);
    // An exact comparison against the stored value. When nothing changed there is neither a redraw
    // nor an event, so callers that altered the range, a rect or the direction must redraw for
    // themselves.
    if (m_RawValue == clamped)
        return;
    m_RawValue = clamped;
    // Drawn before notifying, so listeners find the anchors already matching the new value.
    // Nothing touches the slider after Notify, which may have destroyed it.
    UpdateVisuals();
    if (notify)
        Notify(clamped);
}

void Slider::Notify(float value)
{
    // The profiler marker is added even when there is no event to invoke.
    TE::UISystemProfilerApi::AddMarker(Tarnix::String::New(kSliderValueMarker), this);
    if (onValueChanged != nullptr)
        onValueChanged->Invoke(value);
}

void Slider::UpdateCachedReferences()
{
    TE::RectTransform* own = AsRectTransform(GetTransform());
    // The slider's own rect is refused because moving its anchors would move the whole control. A
    // refused or destroyed rect is cleared together with its container, which makes UpdateVisuals
    // skip that part.
    if (IsAlive(m_FillRect) && m_FillRect != own)
    {
        Collector::StoreReference(&fillTransform, static_cast<TE::Transform*>(m_FillRect));
        Collector::StoreReference(&fillImage, m_FillRect->GetComponent<Image>());
        Collector::StoreReference(&fillContainerRect, ContainerOf(m_FillRect));
    }
    else
    {
        Collector::StoreReference(&m_FillRect, static_cast<TE::RectTransform*>(nullptr));
        Collector::StoreReference(&fillContainerRect, static_cast<TE::RectTransform*>(nullptr));
        Collector::StoreReference(&fillImage, static_cast<Image*>(nullptr));
    }
    if (IsAlive(m_HandleRect) && m_HandleRect != own)
    {
        Collector::StoreReference(&handleTransform, static_cast<TE::Transform*>(m_HandleRect));
        Collector::StoreReference(&handleContainerRect, ContainerOf(m_HandleRect));
    }
    else
    {
        Collector::StoreReference(&m_HandleRect, static_cast<TE::RectTransform*>(nullptr));
        Collector::StoreReference(&handleContainerRect, static_cast<TE::RectTransform*>(nullptr));
    }
}

// Writes the normalized value into the anchors along the slider's axis. At 0.3 the fill spans
// 0..0.3 and the handle sits at 0.3; reversed, the fill spans 0.7..1 and the handle sits at 0.7.
// ShownNormalizedValue reads these same edges back, so the two must change together.
void Slider::UpdateVisuals()
{
    const int32_t axis = BarAxis(m_Direction);
    const bool reversed = BarReversed(m_Direction);
    const float normalized = GetNormalizedValue();
    if (IsAlive(fillContainerRect) && IsAlive(m_FillRect))
    {
        if (IsAlive(fillImage) && fillImage->GetType() == ImageType::Filled)
        {
            // A filled image shows the value through its amount, so its rect is stretched over the
            // whole container; shrinking the anchors as well would apply the value twice.
            fillImage->SetFillAmount(normalized);
            BarControl::SetAnchorsOnAxis(m_FillRect, axis, 0.0f, 1.0f);
        }
        else if (reversed)
            BarControl::SetAnchorsOnAxis(m_FillRect, axis, 1.0f - normalized, 1.0f);
        else
            BarControl::SetAnchorsOnAxis(m_FillRect, axis, 0.0f, normalized);
    }
    if (IsAlive(handleContainerRect) && IsAlive(m_HandleRect))
    {
        const float at = reversed ? 1.0f - normalized : normalized;
        BarControl::SetAnchorsOnAxis(m_HandleRect, axis, at, at);
    }
}

void Slider::OnPointerDown(UIPointerEventData* eventData)
{
    if (!BarControl::MayDrag(this, eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // The base handler may run code that destroys the slider.
    if (IsDestroyed())
        return;
    // Cleared on each accepted press, so that a press on the track does not inherit the grip of an
    // earlier press on the handle.
    dragOffset = TE::Vector2{0.0f, 0.0f};
    if (IsAlive(handleContainerRect) && IsAlive(m_HandleRect) &&
        RectTransformUtility::ScreenPointInRectangle(m_HandleRect, eventData->position, eventData->GetHoverCamera()))
    {
        TE::Vector2 grip;
        // Remembers where in the handle's local space it was gripped. UpdateDrag subtracts this,
        // so the handle does not jump to centre itself under the pointer.
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position, eventData->GetPressCamera(), grip))
            dragOffset = grip;
        // A press on the handle leaves the value alone; a press elsewhere goes on to move it at
        // once.
        return;
    }
    UpdateDrag(eventData, eventData->GetPressCamera());
}

void Slider::OnDrag(UIPointerEventData* eventData)
{
    if (BarControl::MayDrag(this, eventData))
        UpdateDrag(eventData, eventData->GetPressCamera());
}

// Turns a screen position into a value. With a container 200 long, the pointer 150 from its start
// and a grip of 10, t is (150 - 10) / 200 = 0.7, or 0.3 when reversed.
void Slider::UpdateDrag(UIPointerEventData* eventData, TE::Camera* camera)
{
    // The handle's container is preferred as the track; the fill's serves a slider that has no
    // handle container.
    TE::RectTransform* clickRect = handleContainerRect != nullptr ? handleContainerRect : fillContainerRect;
    const int32_t axis = BarAxis(m_Direction);
    if (!IsAlive(clickRect))
        return;
    const TE::Rect rect = clickRect->GetRect();
    const float length = rect.GetSize().GetItem(axis);
    // Guards the division below. Written as a negated test, it also turns away a length that is
    // not a number.
    if (!(length > 0.0f))
        return;
    TE::Vector2 point;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData->position, camera, point))
        return;
    // Shifts the point to count from the rect's own origin instead of the local-space origin,
    // which depends on the pivot.
    point = point - rect.GetPosition();
    const float t = Mathf::Clamp01((point - dragOffset).GetItem(axis) / length);
    SetNormalizedValue(BarReversed(m_Direction) ? 1.0f - t : t);
}

void Slider::OnPotentialDrag(UIPointerEventData* eventData)
{
    // Lets a drag begin without first crossing the movement threshold, so small adjustments
    // register.
    eventData->applyDragThreshold = false;
}

void Slider::OnMove(NavigationEventData* eventData)
{
    // A slider that cannot be changed leaves its value alone and lets the move act as plain
    // navigation.
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    // A returned value means the move was along the slider and is consumed here; an empty result
    // hands the move to navigation between controls.
    if (const std::optional<float> moved = BarControl::MoveValue(this, m_Direction, eventData, GetValue(), GetStepSize()))
        Set(*moved, true);
    else
        Selectable::OnMove(eventData);
}

// The four neighbour overrides report none along an axis that drives the value, so that navigation
// does not leave the slider on moves meant to change it. Left and right ask about axis 0, up and
// down about axis 1.
Selectable* Slider::NeighbourOnLeft()
{
    return BarControl::AxisLeftToValue(this, m_Direction, 0) ? nullptr : Selectable::NeighbourOnLeft();
}

Selectable* Slider::NeighbourOnRight()
{
    return BarControl::AxisLeftToValue(this, m_Direction, 0) ? nullptr : Selectable::NeighbourOnRight();
}

Selectable* Slider::NeighbourOnUp()
{
    return BarControl::AxisLeftToValue(this, m_Direction, 1) ? nullptr : Selectable::NeighbourOnUp();
}

Selectable* Slider::NeighbourOnDown()
{
    return BarControl::AxisLeftToValue(this, m_Direction, 1) ? nullptr : Selectable::NeighbourOnDown();
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    // The references come first because both calls below may draw. Set is silent, so enabling
    // raises no event even if the loaded value had to be clamped, and the final redraw covers the
    // case where Set found nothing to change.
    UpdateCachedReferences();
    Set(m_RawValue, false);
    UpdateVisuals();
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // An inactive slider can wait: OnEnable redraws it.
    if (IsActive())
        UpdateVisuals();
}

// Inverts UpdateVisuals: a reversed fill anchored at 0.7..1 gives 1 - 0.7 = 0.3. The fill is asked
// before the handle, and with neither the current value is returned, so the caller sees no
// difference.
float Slider::ShownNormalizedValue()
{
    const int32_t axis = BarAxis(m_Direction);
    const bool reversed = BarReversed(m_Direction);
    if (IsAlive(fillContainerRect) && IsAlive(m_FillRect))
    {
        if (IsAlive(fillImage) && fillImage->GetType() == ImageType::Filled)
            return fillImage->GetFillAmount();
        return reversed ? 1.0f - m_FillRect->GetAnchorMin().GetItem(axis) : m_FillRect->GetAnchorMax().GetItem(axis);
    }
    if (IsAlive(handleContainerRect) && IsAlive(m_HandleRect))
    {
        const float at = m_HandleRect->GetAnchorMin().GetItem(axis);
        return reversed ? 1.0f - at : at;
    }
    return GetNormalizedValue();
}

void Slider::OnDidApplyAnimationProperties()
{
    // Animation has already overwritten the field, so the previous value is gone and only the
    // anchors still show it.
    m_RawValue = ClampValue(m_RawValue);
    // Must be read before UpdateVisuals, which replaces the anchors with the new value.
    const float shown = ShownNormalizedValue();
    UpdateVisuals();
    if (shown != GetNormalizedValue())
        Notify(m_RawValue);
}

void RegisterSlider(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    // Cached references and the drag grip are not serialized: OnEnable rebuilds the former and a
    // press resets the latter.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using S = Slider;
    // Each attribute applies to the member added just before it, so a field and its attribute must
    // stay together when entries move. SetDirection is overloaded, hence the explicit signatures
    // that pick one version for the property setter and one for the method.
    ClassBuilder<S>(image, kNamespace, "Slider")
        .Interface<IDragReceiver>()
        .Interface<IPotentialDragReceiver>()
        .Interface<ICanvasRebuildElement>()
        .Field("m_FillRect", &S::m_FillRect, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_HandleRect", &S::m_HandleRect, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Direction", &S::m_Direction, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_MinValue", &S::m_MinValue, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_MaxValue", &S::m_MaxValue, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_WholeNumbers", &S::m_WholeNumbers, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_RawValue", &S::m_RawValue, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("onValueChanged", &S::onValueChanged, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("fillImage", &S::fillImage, kState)
        .Field("fillTransform", &S::fillTransform, kState)
        .Field("fillContainerRect", &S::fillContainerRect, kState)
        .Field("handleTransform", &S::handleTransform, kState)
        .Field("handleContainerRect", &S::handleContainerRect, kState)
        .Field("dragOffset", &S::dragOffset, kState)
        .Constructor<&S::Ctor>()
        .Method("get_fillRect", &S::GetFillRect, RH::kAccessor)
        .Method("set_fillRect", &S::SetFillRect, RH::kAccessor)
        .Method("get_handleRect", &S::GetHandleRect, RH::kAccessor)
        .Method("set_handleRect", &S::SetHandleRect, RH::kAccessor)
        .Method("get_direction", &S::GetDirection, RH::kAccessor)
        .Method("set_direction", Member<S, void(BarDirection)>(&S::SetDirection), RH::kAccessor)
        .Method("SetDirection", Member<S, void(BarDirection, bool)>(&S::SetDirection))
        .Method("get_minValue", &S::GetMinValue, RH::kAccessor)
        .Method("set_minValue", &S::SetMinValue, RH::kAccessor)
        .Method("get_maxValue", &S::GetMaxValue, RH::kAccessor)
        .Method("set_maxValue", &S::SetMaxValue, RH::kAccessor)
        .Method("get_wholeNumbers", &S::GetWholeNumbers, RH::kAccessor)
        .Method("set_wholeNumbers", &S::SetWholeNumbers, RH::kAccessor)
        .Method("get_value", &S::GetValue, RH::kAccessor | MethodAttributes::Virtual)
        .Method("set_value", &S::SetValue, RH::kAccessor | MethodAttributes::Virtual)
        .Method("SetValueWithoutNotify", &S::SetValueWithoutNotify)
        .Method("get_normalizedValue", &S::GetNormalizedValue, RH::kAccessor)
        .Method("set_normalizedValue", &S::SetNormalizedValue, RH::kAccessor)
        .Method("get_stepSize", &S::GetStepSize, RH::kAccessor)
        .Method("get_onValueChanged", &S::GetOnValueChanged, RH::kAccessor)
        .Method("set_onValueChanged", &S::SetOnValueChanged, RH::kAccessor)
        .Method("ClampValue", &S::ClampValue, MethodAttributes::Family)
        .Method("Set", &S::Set, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("OnPointerDown", &S::OnPointerDown, kVirtual)
        .Method("OnMove", &S::OnMove, kVirtual)
        .Method("NeighbourOnLeft", &S::NeighbourOnLeft, kVirtual)
        .Method("NeighbourOnRight", &S::NeighbourOnRight, kVirtual)
        .Method("NeighbourOnUp", &S::NeighbourOnUp, kVirtual)
        .Method("NeighbourOnDown", &S::NeighbourOnDown, kVirtual)
        .Method("OnPotentialDrag", &S::OnPotentialDrag, kVirtual)
        .Method("OnDrag", &S::OnDrag, kVirtual)
        .Method("Rebuild", &S::Rebuild, kVirtual)
        .Method("OnLayoutComplete", &S::OnLayoutComplete, kVirtual)
        .Method("OnGraphicUpdateComplete", &S::OnGraphicUpdateComplete, kVirtual)
        .Method("OnEnable", &S::OnEnable, kMessage)
        .Method("OnRectTransformDimensionsChange", &S::OnRectTransformDimensionsChange, kMessage)
        .Method("OnDidApplyAnimationProperties", &S::OnDidApplyAnimationProperties, kMessage);
}
} // namespace CanvasUI
