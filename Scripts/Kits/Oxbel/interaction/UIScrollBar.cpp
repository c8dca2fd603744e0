/*
 * Turns a slider's value into a handle of a given length, and a pointer position back into a
 * value. Both directions share one geometry: the handle's centre travels from half a handle inside
 * one end of the track to half a handle inside the other. ForceUpdate draws that span as the
 * foreground's draw region, and LocalToValue inverts it for the pointer. Without a live foreground
 * both fall back to UIProgressBar.
 */
#include "Scripts/Kits/Oxbel/interaction/UIScrollBar.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <cmath>

namespace Oxbel
{
// A legacyScrollDirection of 2 means there is no old data, so Upgrade leaves a new bar alone.
void UIScrollBar::Ctor()
{
    handleSize = 1.0f;
    legacyScrollDirection = 2;
    UISlider::Ctor();
}

// Takes 0 as horizontal and any other value but 2 as vertical. Setting the direction to 2 at the
// end keeps a second call from overwriting storedValue with the old value.
void UIScrollBar::Upgrade()
{
    if (legacyScrollDirection != 2)
    {
        storedValue = legacyScroll;
        // Older bars counted down from the top: the reverse of the slider's vertical conversion.
        if (legacyScrollDirection == 0)
            fillDirection = int32_t(legacyInverted ? FillDirection::RightToLeft : FillDirection::LeftToRight);
        else
            fillDirection = int32_t(legacyInverted ? FillDirection::BottomToTop : FillDirection::TopToBottom);
        legacyScrollDirection = 2;
    }
}

// The handle gets its own press and drag handlers only when it sits on another object than the bar
// and has a collider there.
void UIScrollBar::OnStart()
{
    UISlider::OnStart();
    if (!IsLive(this) || !IsLive(foreground) || foreground->GetGameObject() == GetGameObject() || !HasAnyCollider(foreground->GetGameObject()))
        return;
    HookListener(foreground->GetGameObject(), "OnPressForeground", "OnDragForeground");
    if (IsLive(foreground))
        foreground->autoResizeBoxCollider = true;
}

// NaN becomes 0 first, since NaN equals nothing and would get past the test for an unchanged size
// on every call. Callbacks run before the redraw and may destroy the bar, hence the check after
// them.
void UIScrollBar::SetHandleSize(float value)
{
    value = std::isnan(value) ? 0.0f : TE::Mathf::Clamp01(value);
    if (handleSize == value)
        return;
    handleSize = value;
    isDirty = true;
    if (!GetIsActiveAndEnabled())
        return;
    NotifyChange();
    if (IsLive(this))
        ForceUpdate();
}

// For a track from 0 to 200 and a handleSize of 0.25, half is 0.125, so the centre travels from 25
// to 175 and a pointer at 100 gives 75 / 150 = 0.5. The result is not clamped here: a pointer at
// 10 gives -0.1.
float UIScrollBar::LocalToValue(TE::Vector2 localPoint)
{
    if (!IsLive(foreground))
        return UIProgressBar::LocalToValue(localPoint);
    const float half = TE::Mathf::Clamp01(handleSize) * 0.5f;
    Tarnix::ArrayOf<TE::Vector3>* corners = foreground->GetLocalCorners();
    const TE::Vector3 c0 = (*corners)[0], c1 = (*corners)[1], c2 = (*corners)[2], c3 = (*corners)[3];
    float start, end, p;
    if (GetIsHorizontal())
    {
        start = TE::Mathf::Lerp(c0.x, c2.x, half);
        end = TE::Mathf::Lerp(c0.x, c2.x, 1.0f - half);
        p = localPoint.x;
    }
    else
    {
        start = TE::Mathf::Lerp(c0.y, c1.y, half);
        end = TE::Mathf::Lerp(c3.y, c2.y, 1.0f - half);
        p = localPoint.y;
    }
    // A handle as long as the track leaves no travel: the pointer cannot move it.
    const float travel = end - start;
    if (travel == 0.0f)
        return GetValue();
    return GetIsInverted() ? (end - p) / travel : (p - start) / travel;
}

void UIScrollBar::ForceUpdate()
{
    if (!IsLive(foreground))
    {
        UIProgressBar::ForceUpdate();
        return;
    }
    isDirty = false;
    const float half = TE::Mathf::Clamp01(handleSize) * 0.5f;
    // With a handleSize of 0.25 and a value of 1 the centre is 0.875 and the span 0.75 to 1; the
    // directions that run the other way mirror it to 0 to 0.25.
    const float centre = TE::Mathf::Lerp(half, 1.0f - half, GetValue());
    const float a = centre - half, b = centre + half;
    switch (FillDirection(fillDirection))
    {
    case FillDirection::LeftToRight: foreground->SetDrawRegion(TE::Vector4{a, 0, b, 1}); break;
    case FillDirection::RightToLeft: foreground->SetDrawRegion(TE::Vector4{1.0f - b, 0, 1.0f - a, 1}); break;
    case FillDirection::BottomToTop: foreground->SetDrawRegion(TE::Vector4{0, a, 1, b}); break;
    case FillDirection::TopToBottom: foreground->SetDrawRegion(TE::Vector4{0, 1.0f - b, 1, 1.0f - a}); break;
    }
    if (IsLive(thumb))
    {
        // Measured after the new region is set, so the thumb lands on the middle of the handle as
        // now drawn.
        const TE::Vector4 d = foreground->GetDrawingDimensions();
        const TE::Vector3 middle{(d.x + d.z) * 0.5f, (d.y + d.w) * 0.5f, 0.0f};
        SetThumbPosition(foreground->GetTransform()->TransformPoint(middle));
    }
}

void RegisterUIScrollBar(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIScrollBar;
    constexpr uint16_t kStored = FieldAttributes::Private;
    ClassBuilder<Self>(game, "", "UIScrollBar")
        .Field("handleSize", &Self::handleSize, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacyScroll", &Self::legacyScroll, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacyScrollDirection", &Self::legacyScrollDirection, kStored).MemberAttribute<TE::SerializeField>()
        .Constructor<&Self::Ctor>()
        .Method("get_handleSize", &Self::GetHandleSize, RH::kAccessor)
        .Method("set_handleSize", &Self::SetHandleSize, RH::kAccessor)
        .Method("get_barSize", &Self::GetBarSize, RH::kAccessor)
        .Method("set_barSize", &Self::SetBarSize, RH::kAccessor)
        .Method("get_scrollValue", &Self::GetScrollValue, RH::kAccessor)
        .Method("set_scrollValue", &Self::SetScrollValue, RH::kAccessor)
        .Method("Upgrade", &Self::Upgrade, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("OnStart", &Self::OnStart, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("LocalToValue", &Self::LocalToValue, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("ForceUpdate", &Self::ForceUpdate, MethodAttributes::Public | MethodAttributes::Virtual);
}
} // namespace Oxbel
