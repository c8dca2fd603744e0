// The scroll view's input and its per-frame coast (UIScrollView.h).
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"

#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UICenterScrollViewOnChild.h"
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Zero counts as positive, so an empty accumulator has the sign of a forward turn. A backward turn
// then resets a value that is already 0, which changes nothing.
float WheelSign(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}

// Damping strengths outside (0, 1000) are held inside by the damping itself; a NaN one keeps
// the velocity rather than spreading into the position.
float Strength(float value)
{
    return std::isnan(value) ? 0.0f : value;
}
} // namespace

// Stricter than the plain IsLive test PointerPress makes on release: a disabled or inactive target
// does not steer the coast, and LateUpdate then falls back to the clip constraint.
bool UIScrollView::RecenterTargetLive()
{
    return IsLive(recenterTarget) && recenterTarget->GetEnabled() && recenterTarget->GetGameObject()->GetActiveInHierarchy();
}

// Turns the offset into the view's space, masks it there and turns it back, so a rotated view
// still moves along its own axes. With Weighted and weights (1, 0.5), a local (10, 4, 3) becomes
// (10, 2, 0).
TE::Vector3 UIScrollView::LimitToAxes(TE::Vector3 worldOffset)
{
    TE::Vector3 local = cachedTransform->InverseTransformDirection(worldOffset);
    switch (ScrollAxes(axes))
    {
    case ScrollAxes::Horizontal: local = TE::Vector3{local.x, 0, 0}; break;
    case ScrollAxes::Vertical: local = TE::Vector3{0, local.y, 0}; break;
    case ScrollAxes::Both: local.z = 0.0f; break;
    case ScrollAxes::Weighted:
    {
        const TE::Vector2 w = Weights();
        local = TE::Vector3{local.x * w.x, local.y * w.y, 0};
        break;
    }
    // A stored axes value outside the enum blocks the movement altogether.
    default: local = TE::Vector3{0, 0, 0}; break;
    }
    return cachedTransform->TransformDirection(local);
}

void UIScrollView::PointerPress(bool isPressed)
{
    if (isPressed == pressed || UICamera::GetCurrentScheme() == InputScheme::Controller)
        return;
    // With a soft start the press only clears the flag; the first PointerDrag then begins the drag
    // and raises onDragBegin.
    if (softDragStart && isPressed)
    {
        dragStarted = false;
        dragStartOffset = TE::Vector2{0, 0};
    }
    if (!GetEnabled() || !GetGameObject()->GetActiveInHierarchy() || !IsLive(panel))
        return;
    if (!isPressed && dragTouchID == UICamera::currentPointerID)
        dragTouchID = kNoTouch;
    // Marked stale before the scroll decision, so content that changed since the last touch is
    // measured again.
    boundsValid = false;
    shouldMove = GetNeedsScrolling();
    if (!shouldMove)
        return;
    pressed = isPressed;
    if (isPressed)
    {
        // A press catches moving content: the coast, the pending wheel turn and a running spring
        // all end here.
        momentumValue = TE::Vector3{0, 0, 0};
        scrollAccumulator = 0.0f;
        StopSpring();
        lastDragPoint = UICamera::lastHitPoint;
        // The plane passes through the touched point and faces along the view's local -Z.
        // PointerDrag intersects its rays with it, so pointer travel becomes world travel in the
        // content's own plane, even when the view is tilted.
        dragPlane = TE::Plane::FromNormalAndPoint(cachedTransform->GetRotation() * TE::Vector3{0, 0, -1}, lastDragPoint);
        // Clip offset and position are both rounded so that they stay opposite: 12.4 and -12.4
        // become 12 and -12. Rounding one alone would shift the clip area on the screen.
        const TE::Vector2 clip = panel->GetClipOffset();
        panel->SetClipOffset(TE::Vector2{TE::Mathf::Round(clip.x), TE::Mathf::Round(clip.y)});
        const TE::Vector3 p = cachedTransform->GetLocalPosition();
        cachedTransform->SetLocalPosition(TE::Vector3{TE::Mathf::Round(p.x), TE::Mathf::Round(p.y), p.z});
        if (!softDragStart)
        {
            dragStarted = true;
            dragStartOffset = TE::Vector2{0, 0};
            Raise(onDragBegin);
        }
        return;
    }
    // A centring target takes over the release: no clip constraint runs here. onDragEnd comes
    // first, and since its handlers may destroy the view or the target, both are tested again.
    if (IsLive(recenterTarget))
    {
        if (dragStarted)
            Raise(onDragEnd);
        if (IsLive(this) && IsLive(recenterTarget))
            recenterTarget->Recenter();
        return;
    }
    if (dragStarted)
    {
        // Stop asks for an instant correction; the other effects let the content travel back.
        if (keepInsideClip && panel->GetClipping() != int32_t(UIPanel::ClipMode::None))
            ConstrainToClip(releaseEffect == int32_t(ReleaseEffect::Stop), GetMovesHorizontally(), GetMovesVertically());
        if (!IsLive(this))
            return;
        Raise(onDragEnd);
        if (!IsLive(this))
            return;
    }
    if (!shouldMove)
        Raise(onSettled);
}

void UIScrollView::PointerDrag()
{
    if (!pressed || UICamera::GetCurrentScheme() == InputScheme::Controller || !GetEnabled() || !GetGameObject()->GetActiveInHierarchy() || !shouldMove ||
        !IsLive(panel))
        return;
    // The first pointer to drag is remembered. LateUpdate reads kNoTouch as "nobody is dragging"
    // when it decides whether to fade the bars.
    if (dragTouchID == kNoTouch)
        dragTouchID = UICamera::currentPointerID;
    PointerState* touch = UICamera::currentPointer;
    if (touch != nullptr)
        touch->clickMode = 2;
    if (softDragStart && !dragStarted)
    {
        dragStarted = true;
        // Subtracting the travel made before the drag began avoids a jump. If the first drag
        // arrives at x = 112 with a totalDelta of 12, the point used is 100; at 115 it is 103.
        dragStartOffset = touch != nullptr ? touch->totalDelta : TE::Vector2{0, 0};
        Raise(onDragBegin);
        if (!IsLive(this))
            return;
    }
    TE::Camera* camera = UICamera::currentCamera;
    if (touch == nullptr || !IsLive(camera))
        return;
    const TE::Vector2 at = softDragStart ? touch->position - dragStartOffset : touch->position;
    const TE::Ray ray = camera->ScreenPointToRay(TE::Vector3{at.x, at.y, 0});
    float distance = 0.0f;
    // When the ray misses the plane lastDragPoint stays, so the next hit covers the whole
    // distance.
    if (!dragPlane.Raycast(ray, distance))
        return;
    const TE::Vector3 hit = ray.GetPoint(distance);
    TE::Vector3 offset = hit - lastDragPoint;
    // Stored before the axis limit, so travel along a blocked axis is dropped and not added to the
    // next offset.
    lastDragPoint = hit;
    if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f)
        offset = LimitToAxes(offset);
    // The Lerp adds 67% of the scaled offset: with a gain of 35, an offset of 10 adds 10 * 0.35 *
    // 0.67, about 2.35.
    if (releaseEffect == int32_t(ReleaseEffect::Stop))
        momentumValue = TE::Vector3{0, 0, 0};
    else
        momentumValue = TE::Vector3::Lerp(momentumValue, momentumValue + offset * (0.01f * momentumGain), 0.67f);
    if (rubberBandDrag && releaseEffect == int32_t(ReleaseEffect::CoastAndSpring))
    {
        const TE::Bounds b = GetBounds();
        const TE::Vector3 min = b.GetMin(), max = b.GetMax();
        // The correction that would bring the content back inside the clip area. Axes the view
        // does not move on are masked, so an overhang there causes no drag resistance.
        TE::Vector3 c = panel->ConstrainOffset(TE::Vector2{min.x, min.y}, TE::Vector2{max.x, max.y});
        if (axes == int32_t(ScrollAxes::Horizontal))
            c.y = 0.0f;
        else if (axes == int32_t(ScrollAxes::Vertical))
            c.x = 0.0f;
        else if (axes == int32_t(ScrollAxes::Weighted))
        {
            c.x *= Weights().x;
            c.y *= Weights().y;
        }
        // More than one unit outside, the content follows at half speed and the momentum is halved
        // at each drag step: an offset of 20 moves it 10.
        if (TE::Vector3::Magnitude(c) > 1.0f)
        {
            MoveByWorld(offset * 0.5f);
            momentumValue = momentumValue * 0.5f;
        }
        else
        {
            MoveByWorld(offset);
        }
    }
    else
    {
        MoveByWorld(offset);
    }
    if (!IsLive(this))
        return;
    // CoastAndSpring is left out so its content can be pulled past the edge.
    if (constrainWhileDragging && keepInsideClip && panel->GetClipping() != int32_t(UIPanel::ClipMode::None) &&
        releaseEffect != int32_t(ReleaseEffect::CoastAndSpring))
        ConstrainToClip(true, GetMovesHorizontally(), GetMovesVertically());
}

// Moves nothing itself: the turn is added to scrollAccumulator, which LateUpdate feeds into the
// momentum over the next frames.
void UIScrollView::WheelScroll(float delta)
{
    if (!GetEnabled() || !GetGameObject()->GetActiveInHierarchy() || wheelFactor == 0.0f)
        return;
    StopSpring();
    // Or-ed in, so a movement already under way is not cut off when the content needs no
    // scrolling.
    shouldMove |= GetNeedsScrolling();
    // A turn the other way drops what is still pending of the last.
    if (WheelSign(scrollAccumulator) != WheelSign(delta))
        scrollAccumulator = 0.0f;
    scrollAccumulator += delta * wheelFactor;
}

// Live bars take the pan, and their change moves the content. Without bars it counts as a wheel
// turn, using delta.x when the view moves both ways.
void UIScrollView::OnPan(TE::Vector2 delta)
{
    if (IsLive(horizontalBar))
        horizontalBar->OnPan(delta);
    if (IsLive(this) && IsLive(verticalBar))
        verticalBar->OnPan(delta);
    if (!IsLive(this) || IsLive(horizontalBar) || IsLive(verticalBar))
        return;
    if (GetMovesHorizontally())
        WheelScroll(delta.x);
    else if (GetMovesVertically())
        WheelScroll(delta.y);
}

void UIScrollView::LateUpdate()
{
    if (!TE::Application::GetIsPlaying() || !IsLive(panel))
        return;
    const float dt = UnscaledClock::GetDeltaTime();
    if (barVisibility != int32_t(BarVisibility::Always) && (IsLive(horizontalBar) || IsLive(verticalBar)))
    {
        bool showV = GetOverflowsVertically(), showH = GetOverflowsHorizontally();
        // Written as a negated comparison so that a NaN momentum also counts as standing still.
        if (barVisibility == int32_t(BarVisibility::WhileMoving) && dragTouchID == kNoTouch && !(TE::Vector3::Magnitude(momentumValue) > 0.01f))
            showV = showH = false;
        UIProgressBar* bars[2] = {verticalBar, horizontalBar};
        const bool shown[2] = {showV, showH};
        for (int32_t i = 0; i < 2; ++i)
        {
            UIProgressBar* bar = bars[i];
            if (!IsLive(bar))
                continue;
            const float alpha = bar->GetAlpha();
            // A full fade in takes 1/6 second and a fade out 1/3: a dt of 0.05 adds 0.3 or takes
            // 0.15.
            const float next = shown[i] ? TE::Mathf::Clamp01(alpha + dt * 6.0f) : TE::Mathf::Clamp01(alpha - dt * 3.0f);
            if (next != alpha)
                bar->SetAlpha(next);
        }
    }
    if (!shouldMove)
        return;
    if (pressed)
    {
        scrollAccumulator = 0.0f;
        // PointerDrag moves the content while pressed, so the returned movement is ignored. The
        // damping makes a finger held still before release leave little coast.
        OxbelMath::DampenVelocity(momentumValue, 9.0f, dt);
        return;
    }
    if (TE::Vector3::Magnitude(momentumValue) > 0.0001f || std::fabs(scrollAccumulator) > 0.0001f)
    {
        const float s = scrollAccumulator * 0.05f;
        TE::Vector3 wheel{0, 0, 0};
        switch (ScrollAxes(axes))
        {
        case ScrollAxes::Horizontal: wheel = TE::Vector3{s, 0, 0}; break;
        case ScrollAxes::Vertical: wheel = TE::Vector3{0, s, 0}; break;
        case ScrollAxes::Both: wheel = TE::Vector3{s, s, 0}; break;
        case ScrollAxes::Weighted: wheel = TE::Vector3{s * Weights().x, s * Weights().y, 0}; break;
        }
        // Momentum is kept in world space, so the wheel step is rotated out of the view's axes
        // first. An accumulator of 2 takes 0.1 off along the axis.
        momentumValue = momentumValue - cachedTransform->TransformDirection(wheel);
        scrollAccumulator = OxbelMath::SpringTowards(scrollAccumulator, 0.0f, 20.0f, dt);
        const TE::Vector3 offset = OxbelMath::DampenVelocity(momentumValue, Strength(momentumDamping), dt);
        MoveByWorld(offset);
        if (!IsLive(this))
            return;
        if (keepInsideClip && panel->GetClipping() != int32_t(UIPanel::ClipMode::None))
        {
            if (RecenterTargetLive())
            {
                // With a page flip threshold the coast ends at once; otherwise the target
                // recentres on each coasting frame.
                if (recenterTarget->pageFlipThreshold != 0.0f)
                {
                    momentumValue = TE::Vector3{0, 0, 0};
                    scrollAccumulator = 0.0f;
                }
                else
                {
                    recenterTarget->Recenter();
                }
            }
            else
            {
                ConstrainToClip(false, GetMovesHorizontally(), GetMovesVertically());
            }
            if (!IsLive(this))
                return;
        }
        Raise(onCoast);
        return;
    }
    scrollAccumulator = 0.0f;
    momentumValue = TE::Vector3{0, 0, 0};
    // A running spring keeps shouldMove set, so onSettled waits for it. Clearing the flag
    // afterwards makes the early return above stop a second notification.
    if (auto* spring = GetComponent<SpringPanel>(); IsLive(spring) && spring->GetEnabled())
        return;
    shouldMove = false;
    Raise(onSettled);
}
} // namespace Oxbel
