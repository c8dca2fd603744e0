/*
 * Moves a target with the pointer, lets it coast after release and can hold it inside a clipping
 * panel; a second component resizes a widget by dragging. In UIDragObject, a press fixes a drag
 * plane, drags turn pointer rays on that plane into offsets and momentum, and LateUpdate spends
 * the momentum once the pointer is up. Scrolling feeds the same momentum. UIDragResizeWidget
 * instead snapshots the widget when the drag starts and recomputes its size from that snapshot on
 * later drags. Both depend on the current pointer, camera or ray that UICamera holds during an
 * event.
 */
#include "Scripts/Kits/Oxbel/events/UIDragObject.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr const char* kUpdateAnchors = "UpdateAnchors";
// Pointer ids that OnPress turns away, so these two buttons neither start nor end a drag.
constexpr int32_t kObjectRightButton = -2, kObjectMiddleButton = -3;

TE::Vector3 RoundAll(TE::Vector3 p)
{
    return TE::Vector3{TE::Mathf::Round(p.x), TE::Mathf::Round(p.y), TE::Mathf::Round(p.z)};
}
} // namespace

// The zero z in dragScale drops movement along the target's own depth axis by default.
void UIDragObject::Ctor()
{
    dragEffect = int32_t(DragEffect::MomentumAndSpring);
    momentumStrength = 35.0f;
    dragScale = TE::Vector3{1, 1, 0};
}

void UIDragObject::OnEnable()
{
    // Converts the old single factor into a per-axis scroll amount, overwriting scrollMovement: a
    // factor of 2 with dragScale (1, 1, 0) gives (2, 2, 0). Zeroing the factor afterwards keeps a
    // later enable from overwriting scrollMovement again.
    if (legacyScrollFactor != 0.0f)
    {
        scrollMovement = dragScale * legacyScrollFactor;
        legacyScrollFactor = 0.0f;
    }
    // An unset content area falls back to the widget on the target itself, but only while playing.
    // With no such widget it stays null and UpdateBounds measures the target's widgets instead.
    if (!IsLive(contentArea) && IsLive(target) && TE::Application::GetIsPlaying())
    {
        auto* widget = target->GetComponent<UIWidget>();
        Collector::StoreReference(&contentArea, static_cast<UIRectBase*>(IsLive(widget) ? widget : nullptr));
    }
    targetPosition = IsLive(target) ? target->GetPosition() : TE::Vector3{0, 0, 0};
}

void UIDragObject::OnDisable()
{
    // Makes the next drag event count as a first one, so it takes a fresh reference point instead
    // of jumping from the old one.
    dragStarted = false;
}

// Looks for the panel from the target's parent upwards, not from the target. Finding none also
// switches keepInsidePanel off, and nothing here switches it back on, so callers must test the
// flag again after this call.
void UIDragObject::FindPanel()
{
    UIPanel* found = IsLive(target) ? UIPanel::FindFor(target->GetParent(), false, 0) : nullptr;
    Collector::StoreReference(&clipPanel, IsLive(found) ? found : nullptr);
    if (clipPanel == nullptr)
        keepInsidePanel = false;
}

// Measures the content in the clip panel's local space, the space Constrain's bounds are kept in.
// Does nothing without a panel, leaving the old bounds in place.
void UIDragObject::UpdateBounds()
{
    if (!IsLive(clipPanel))
        return;
    TE::Transform* space = clipPanel->GetCachedTransform();
    if (!IsLive(contentArea))
    {
        bounds = OxbelMath::CalculateRelativeWidgetBoundsActive(space, target);
        return;
    }
    Tarnix::ArrayOf<TE::Vector3>* corners = contentArea->GetWorldCorners();
    const TE::Vector3 first = space->InverseTransformPoint((*corners)[0]);
    // Starts as a zero-size box on the first corner, then grows over the other three. Starting
    // from a default box at the origin would wrongly take in the origin too.
    bounds = TE::Bounds{first, TE::Vector3{0, 0, 0}};
    for (int32_t i = 1; i < 4; ++i)
        bounds.GrowToInclude(space->InverseTransformPoint((*corners)[i]));
}

// Returns true only if the panel reports that it had to act on the target; callers then drop the
// momentum. A missing panel or target gives false. With immediate false the correction need not be
// finished on return.
bool UIDragObject::Constrain(bool immediate)
{
    return IsLive(clipPanel) && IsLive(target) && clipPanel->ConstrainTarget(target, bounds, immediate);
}

void UIDragObject::OnPress(bool pressed)
{
    const int32_t id = UICamera::currentPointerID;
    const float timeScale = TE::Time::GetTimeScale();
    // Nearly stopped time (a slow-motion pause) takes no presses; stopped time does.
    if (id == kObjectRightButton || id == kObjectMiddleButton || (timeScale < 0.01f && timeScale != 0.0f) || !GetEnabled() ||
        !GetGameObject()->GetActiveInHierarchy() || !IsLive(target))
        return;
    if (pressed)
    {
        // A second pointer pressing during a drag is ignored, so pointerID stays with the one that
        // began it.
        if (isPressed)
            return;
        pointerID = id;
        isPressed = true;
        dragStarted = false;
        CancelMovement();
        if (keepInsidePanel && !IsLive(clipPanel))
            FindPanel();
        // Tests the flag again because FindPanel may just have cleared it.
        if (keepInsidePanel)
            UpdateBounds();
        // A spring still running from an earlier release would pull the target away from the
        // pointer.
        CancelSpring();
        TE::Transform* basis = IsLive(clipPanel) ? clipPanel->GetCachedTransform() : (IsLive(UICamera::currentCamera) ? UICamera::currentCamera->GetTransform() : nullptr);
        const TE::Quaternion rotation = IsLive(basis) ? basis->GetRotation() : TE::Quaternion::GetIdentity();
        // The plane passes through the point that was hit and faces along the panel's backward
        // axis, or the camera's if there is no panel. Dragging on it keeps the grabbed point under
        // the pointer even with a perspective camera.
        dragPlane = TE::Plane::FromNormalAndPoint(rotation * TE::Vector3{0, 0, -1}, UICamera::lastHitPoint);
        return;
    }
    if (!isPressed || id != pointerID)
        return;
    isPressed = false;
    // Only the spring effect may have let the content leave the panel during the drag, so it is
    // pulled back here. Momentum is dropped then, or coasting would work against the pull.
    if (keepInsidePanel && dragEffect == int32_t(DragEffect::MomentumAndSpring) && Constrain(false))
        CancelMovement();
}

void UIDragObject::OnDrag(TE::Vector2)
{
    if (!isPressed || UICamera::currentPointerID != pointerID || !GetEnabled() || !GetGameObject()->GetActiveInHierarchy() || !IsLive(target))
        return;
    PointerState* pointer = UICamera::currentPointer;
    TE::Camera* camera = UICamera::currentCamera;
    if (pointer == nullptr || !IsLive(camera))
        return;
    pointer->clickMode = int32_t(ClickMode::IfNotMoved);
    const TE::Ray ray = camera->ScreenPointToRay(TE::Vector3{pointer->position.x, pointer->position.y, 0});
    float distance = 0.0f;
    if (!dragPlane.Raycast(ray, distance))
        return;
    const TE::Vector3 hit = ray.GetPoint(distance);
    TE::Vector3 offset = hit - lastPointerPoint;
    lastPointerPoint = hit;
    // lastPointerPoint is left over from an earlier drag on the first event, so that event only
    // records the point and moves by zero.
    if (!dragStarted)
    {
        dragStarted = true;
        offset = TE::Vector3{0, 0, 0};
    }
    // Scales the offset along the target's own axes, then turns it back to world space. With an
    // unrotated target and dragScale (1, 0, 0), an offset of (10, 4, 0) becomes (10, 0, 0).
    if (offset.x != 0.0f || offset.y != 0.0f)
        offset = target->TransformDirection(TE::Vector3::Scale(target->InverseTransformDirection(offset), dragScale));
    // Adds 0.67 of the scaled offset to the momentum. At the default strength of 35, an offset of
    // 10 adds 10 * 0.35 * 0.67, about 2.35.
    if (dragEffect != int32_t(DragEffect::None))
        momentum = TE::Vector3::Lerp(momentum, momentum + offset * (momentumStrength * 0.01f), 0.67f);
    const TE::Vector3 before = target->GetLocalPosition();
    Move(offset);
    // Move can also sync scroll bars, so both objects are checked again before their members are
    // used.
    if (!IsLive(this) || !IsLive(target))
        return;
    if (keepInsidePanel)
    {
        // Shifts the box by the distance really moved, after any rounding, which spares measuring
        // the content on each drag event.
        bounds.center = bounds.center + (target->GetLocalPosition() - before);
        // Effects other than the spring clamp at once during the drag; the spring one allows
        // overshoot until release.
        if (dragEffect != int32_t(DragEffect::MomentumAndSpring) && Constrain(true))
            CancelMovement();
    }
}

// Without a panel the world offset is applied as it is. With one, the target is kept on whole
// local units in x and y, while its local z is left alone.
void UIDragObject::Move(TE::Vector3 worldOffset)
{
    if (!IsLive(target))
        return;
    if (!IsLive(clipPanel))
    {
        target->SetPosition(target->GetPosition() + worldOffset);
        return;
    }
    // targetPosition keeps the unrounded sum, so slow drags are not lost. With an unscaled parent,
    // steps of 0.4 from 0 sum to 0.4, then 0.8, and the target goes to 0, then 1; rounding from
    // the visible position would leave it at 0 forever.
    targetPosition = targetPosition + worldOffset;
    if (TE::Transform* parent = target->GetParent(); IsLive(parent))
    {
        TE::Vector3 p = parent->InverseTransformPoint(targetPosition);
        p = TE::Vector3{TE::Mathf::Round(p.x), TE::Mathf::Round(p.y), target->GetLocalPosition().z};
        target->SetLocalPosition(p);
    }
    else
    {
        target->SetPosition(targetPosition);
    }
    if (IsLive(clipPanel))
        SyncScrollBars(ScrollViewOf(clipPanel->GetGameObject()), true);
}

void UIDragObject::OnScroll(float delta)
{
    // The minus sign here and the one in LateUpdate cancel out. From rest, delta 1 with
    // scrollMovement (0, 100, 0) makes scrollVelocity y -5, and the next LateUpdate adds 5 to
    // momentum y.
    if (GetEnabled() && GetGameObject()->GetActiveInHierarchy())
        scrollVelocity = scrollVelocity - scrollMovement * (delta * 0.05f);
}

void UIDragObject::LateUpdate()
{
    if (!IsLive(target))
        return;
    // Uses unscaled time, so coasting does not depend on the time scale.
    const float dt = UnscaledClock::GetDeltaTime();
    momentum = momentum - scrollVelocity;
    scrollVelocity = OxbelMath::SpringTowards(scrollVelocity, TE::Vector3{0, 0, 0}, 20.0f, dt);
    if (TE::Vector3::Magnitude(momentum) < 0.0001f)
        return;
    if (isPressed)
    {
        // The returned offset is thrown away: the pointer alone moves the target while pressed.
        // Momentum still fades, so holding still before release leaves little or no coasting.
        OxbelMath::DampenVelocity(momentum, 9.0f, dt);
        return;
    }
    if (!IsLive(clipPanel))
        FindPanel();
    Move(OxbelMath::DampenVelocity(momentum, 9.0f, dt));
    if (!IsLive(this) || !IsLive(target))
        return;
    if (keepInsidePanel && IsLive(clipPanel))
    {
        UpdateBounds();
        // Only the None effect snaps back at once; the others ask for a gradual return. If nothing
        // needed correcting, a spring left running is stopped, as it would fight the coasting.
        if (Constrain(dragEffect == int32_t(DragEffect::None)))
            CancelMovement();
        else
            CancelSpring();
    }
    // A second damping in the same frame, with its offset unused, so momentum fades faster after
    // release than during a press.
    OxbelMath::DampenVelocity(momentum, 9.0f, dt);
    if (TE::Vector3::Magnitude(momentum) < 0.0001f)
        CancelMovement();
}

// Ends all motion and snaps the target to whole local units on all three axes. targetPosition is
// read after the snap; otherwise the next Move would start from the position before it.
void UIDragObject::CancelMovement()
{
    if (IsLive(target))
    {
        target->SetLocalPosition(RoundAll(target->GetLocalPosition()));
        targetPosition = target->GetPosition();
    }
    else
        targetPosition = TE::Vector3{0, 0, 0};
    momentum = TE::Vector3{0, 0, 0};
    scrollVelocity = TE::Vector3{0, 0, 0};
}

void UIDragObject::CancelSpring()
{
    if (!IsLive(target))
        return;
    if (auto* spring = target->GetComponent<SpringPosition>(); IsLive(spring))
        spring->SetEnabled(false);
}

void UIDragResizeWidget::Ctor()
{
    pivot = 8;
    minWidth = 100;
    minHeight = 100;
    maxWidth = 100000;
    maxHeight = 100000;
}

// Records the state that OnDrag works from. isDragging is set last, so a missing target or a ray
// that misses the widget's plane starts no resize.
void UIDragResizeWidget::OnDragStart()
{
    if (!IsLive(target))
        return;
    Tarnix::ArrayOf<TE::Vector3>* corners = target->GetWorldCorners();
    dragPlane = TE::Plane::FromPoints((*corners)[0], (*corners)[1], (*corners)[3]);
    const TE::Ray ray = UICamera::GetCurrentRay();
    float distance = 0.0f;
    if (!dragPlane.Raycast(ray, distance))
        return;
    rayStart = ray.GetPoint(distance);
    startLocalPosition = target->GetTransform()->GetLocalPosition();
    startWidth = target->GetWidth();
    startHeight = target->GetHeight();
    isDragging = true;
}

void UIDragResizeWidget::OnDrag(TE::Vector2)
{
    if (!isDragging || !IsLive(target))
        return;
    const TE::Ray ray = UICamera::GetCurrentRay();
    float distance = 0.0f;
    if (!dragPlane.Raycast(ray, distance))
        return;
    TE::Transform* t = target->GetTransform();
    // Goes back to the starting position and size first, so each event applies the whole offset
    // since the start and errors don't add up. Moving 30 right and then 10 back resizes by 20,
    // even if a size limit was hit on the way.
    t->SetLocalPosition(startLocalPosition);
    target->SetWidth(startWidth);
    target->SetHeight(startHeight);
    // Moves the widget for a moment to let its transform turn the world offset into parent space.
    // Undoing the local rotation then gives the offset along the widget's own axes, and the
    // position is restored before the resize.
    t->SetPosition(t->GetPosition() + (ray.GetPoint(distance) - rayStart));
    const TE::Vector3 offset = TE::Quaternion::Inverse(t->GetLocalRotation()) * (t->GetLocalPosition() - startLocalPosition);
    t->SetLocalPosition(startLocalPosition);
    OxbelMath::ResizeWidget(target, pivot, offset.x, offset.y, minWidth, minHeight, maxWidth, maxHeight);
    // The target is checked again after the resize, and the message goes to its object and the
    // children below it.
    if (updateAnchors && IsLive(target))
        target->GetGameObject()->BroadcastMessage(Tarnix::String::New(kUpdateAnchors), TE::SendMessageOptions::RequireReceiver);
}

// Publishes both classes to the runtime by name, tying the strings to the C++ members. The event
// handlers are registered as private methods; Constrain is not registered, so it is for C++
// callers alone.
void RegisterUIDragObject(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Marks drag state as not serialized; it is rebuilt by enabling, pressing or starting a drag.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Self = UIDragObject;
    ClassBuilder<Self>(game, "", "UIDragObject")
        .Field("target", &Self::target)
        .Field("clipPanel", &Self::clipPanel)
        .Field("scrollMovement", &Self::scrollMovement)
        .Field("keepInsidePanel", &Self::keepInsidePanel)
        .Field("contentArea", &Self::contentArea)
        .Field("dragEffect", &Self::dragEffect)
        .Field("momentumStrength", &Self::momentumStrength)
        .Field("dragScale", &Self::dragScale, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyScrollFactor", &Self::legacyScrollFactor, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("dragPlane", &Self::dragPlane, kRunTime)
        .Field("targetPosition", &Self::targetPosition, kRunTime)
        .Field("lastPointerPoint", &Self::lastPointerPoint, kRunTime)
        .Field("momentum", &Self::momentum, kRunTime)
        .Field("scrollVelocity", &Self::scrollVelocity, kRunTime)
        .Field("bounds", &Self::bounds, kRunTime)
        .Field("pointerID", &Self::pointerID, kRunTime)
        .Field("dragStarted", &Self::dragStarted, kRunTime)
        .Field("isPressed", &Self::isPressed, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_dragMovement", &Self::GetDragMovement, RH::kAccessor)
        .Method("set_dragMovement", &Self::SetDragMovement, RH::kAccessor)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("FindPanel", &Self::FindPanel)
        .Method("UpdateBounds", &Self::UpdateBounds)
        .Method("OnPress", &Self::OnPress, MethodAttributes::Private)
        .Method("OnDrag", &Self::OnDrag, MethodAttributes::Private)
        .Method("Move", &Self::Move)
        .Method("OnScroll", &Self::OnScroll, MethodAttributes::Private)
        .Method("LateUpdate", &Self::LateUpdate, MethodAttributes::Private)
        .Method("CancelMovement", &Self::CancelMovement)
        .Method("CancelSpring", &Self::CancelSpring);
    using Resize = UIDragResizeWidget;
    ClassBuilder<Resize>(game, "", "UIDragResizeWidget")
        .Field("target", &Resize::target)
        .Field("pivot", &Resize::pivot)
        .Field("minWidth", &Resize::minWidth)
        .Field("minHeight", &Resize::minHeight)
        .Field("maxWidth", &Resize::maxWidth)
        .Field("maxHeight", &Resize::maxHeight)
        .Field("updateAnchors", &Resize::updateAnchors)
        .Field("dragPlane", &Resize::dragPlane, kRunTime)
        .Field("rayStart", &Resize::rayStart, kRunTime)
        .Field("startLocalPosition", &Resize::startLocalPosition, kRunTime)
        .Field("startWidth", &Resize::startWidth, kRunTime)
        .Field("startHeight", &Resize::startHeight, kRunTime)
        .Field("isDragging", &Resize::isDragging, kRunTime)
        .Constructor<&Resize::Ctor>()
        .Method("OnDragStart", &Resize::OnDragStart, MethodAttributes::Private)
        .Method("OnDrag", &Resize::OnDrag, MethodAttributes::Private)
        .Method("OnDragEnd", &Resize::OnDragEnd, MethodAttributes::Private);
}
} // namespace Oxbel
