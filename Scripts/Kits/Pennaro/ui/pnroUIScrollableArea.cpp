/*
 * Scrolls a content object inside a window along one axis, driven by a linked bar, a drag on the
 * pad, the wheel and layout changes. The shared state is fraction, the scroll offset divided by
 * content extent minus window extent. Direct writes go through set_Fraction, which clamps,
 * reports, ends any drag and places the content. A drag instead hooks FrameStep to the manager's
 * per-frame event; it moves contentGoal, lets it overshoot, spring back or coast, and unhooks
 * itself at rest. Events and messages can destroy the area, so liveness tests follow many of them.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIScrollableArea.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIClock.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayout.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayoutGroup.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIScrollbar.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Pennaro
{
namespace ScrollableAreaParts
{
// Makes a new delegate on each call, for adding and removing alike, so a removal has to match by
// target and method. The method must be registered below under this name with no parameters.
pnroUISignal* Signal(pnroUIScrollableArea* self, const char* method)
{
    return HandlerOf<pnroUISignal>(self, method, 0);
}

// Choosing between adder and remover here lets one list of events serve both enabling and
// disabling.
void Hook(bool add, pnroUIItem* item, void (pnroUIItem::*adder)(pnroUISignal*), void (pnroUIItem::*remover)(pnroUISignal*),
          pnroUIScrollableArea* self, const char* method)
{
    (item->*(add ? adder : remover))(Signal(self, method));
}

// The scroll coordinate of a local position and back: x is negated.
TE::Vector3 Flip(TE::Vector3 v)
{
    // Applying it twice gives the original vector, so the same function converts both ways. A
    // horizontal scroll position of 50 is a local x of -50: the content moves left as the list
    // scrolls on.
    return TE::Vector3{-v.x, v.y, v.z};
}

float Along(pnroScrollAxis axis, TE::Vector3 v)
{
    return axis == pnroScrollAxis::Horizontal ? v.x : v.y;
}

void SetAlong(pnroScrollAxis axis, TE::Vector3& v, float value)
{
    (axis == pnroScrollAxis::Horizontal ? v.x : v.y) = value;
}

// Gives 0 when there is nothing to scroll, which avoids dividing by a zero or negative range. The
// result is not clamped: -5 over a range of 100 is -0.05, which is how an overshoot shows up in
// fraction.
float FractionOf(float position, float range)
{
    return range > TE::Mathf::Epsilon ? position / range : 0.0f;
}

// Starts inside out, so the first point added sets both corners. found tells an empty extent from
// a real one.
struct Extent
{
    TE::Vector3 lo{FLT_MAX, FLT_MAX, FLT_MAX};
    TE::Vector3 hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool found = false;

    void Add(TE::Vector3 q)
    {
        lo = TE::Vector3{std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
        hi = TE::Vector3{std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        found = true;
    }
};

// An inactive object's own mesh counts, nothing below it.
void Visit(TE::Transform* t, const TE::Matrix4x4& worldToRoot, Extent& extent)
{
    TE::MeshFilter* filter = t->GetGameObject()->GetComponent<TE::MeshFilter>();
    TE::Mesh* mesh = IsLive(filter) ? filter->GetSharedMesh() : nullptr;
    if (IsLive(mesh))
    {
        const TE::Bounds b = mesh->GetBounds();
        // Takes mesh points to the root's local space, so the root's own position, rotation and
        // scale do not affect the measurement. All eight corners of the bounds are converted
        // because under rotation a different corner can become the outermost.
        const TE::Matrix4x4 k = worldToRoot * t->GetLocalToWorldMatrix();
        for (float cx : {-1.0f, 1.0f})
            for (float cy : {-1.0f, 1.0f})
                for (float cz : {-1.0f, 1.0f})
                    extent.Add(k.MultiplyPoint(TE::Vector3{b.center.x + b.extents.x * cx, b.center.y + b.extents.y * cy,
                                                           b.center.z + b.extents.z * cz}));
    }
    for (int32_t i = 0; i < t->GetChildCount(); ++i)
        if (t->GetGameObject()->GetActiveSelf())
            Visit(t->GetChild(i), worldToRoot, extent);
}
} // namespace ScrollableAreaParts

using namespace ScrollableAreaParts;

// Both extents start at 1, so nothing scrolls and a press on the pad is ignored until the content
// is made larger than the window.
void pnroUIScrollableArea::Ctor()
{
    contentExtent = 1.0f;
    windowExtent = 1.0f;
    axis = pnroScrollAxis::Vertical;
    dragEnabled = true;
    wheelEnabled = true;
    Tarnix::Collector::StoreReference(&scrolledMessage, Text(""));
}

void pnroUIScrollableArea::SubscribeWindowLayout(pnroUILayout* layout, bool add)
{
    if (!IsLive(layout))
        return;
    auto* handler = HandlerOf<pnroUILayoutSignal>(this, "OnWindowReshaped", 2);
    if (add)
        layout->add_EdgesMoved(handler);
    else
        layout->remove_EdgesMoved(handler);
}

void pnroUIScrollableArea::SubscribeContentGroup(pnroUILayoutGroup* group, bool add)
{
    if (!IsLive(group))
        return;
    pnroUISignal* handler = Signal(this, "OnContentGroupChanged");
    if (add)
        group->add_ContentChanged(handler);
    else
        group->remove_ContentChanged(handler);
}

// Moves the subscription over: the old layout is released before the field changes, as the field
// is the sole reference to it here. Setting the same layout returns early, so the handler is not
// added twice.
void pnroUIScrollableArea::set_WindowLayout(pnroUILayout* layout)
{
    if (layout == windowLayout)
        return;
    SubscribeWindowLayout(windowLayout, false);
    Tarnix::Collector::StoreReference(&windowLayout, layout);
    SubscribeWindowLayout(windowLayout, true);
}

void pnroUIScrollableArea::set_ContentGroup(pnroUILayoutGroup* group)
{
    if (group == contentGroup)
        return;
    SubscribeContentGroup(contentGroup, false);
    Tarnix::Collector::StoreReference(&contentGroup, group);
    SubscribeContentGroup(contentGroup, true);
}

// The target is kept on the drag pad and not in the area. Without a live pad this returns null and
// the setter drops its value.
TE::GameObject* pnroUIScrollableArea::get_MessageTarget()
{
    return IsLive(dragPad) ? dragPad->notifyTarget : nullptr;
}

void pnroUIScrollableArea::set_MessageTarget(TE::GameObject* target)
{
    if (IsLive(dragPad) && dragPad->notifyTarget != target)
        Tarnix::Collector::StoreReference(&dragPad->notifyTarget, target);
}

// The field can lie outside 0 to 1 while FrameStep lets the content overshoot; callers get the
// clamped value.
float pnroUIScrollableArea::get_Fraction()
{
    return TE::Mathf::Clamp(fraction, 0.0f, 1.0f);
}

// One FrameStep subscription serves both flags and exists while either is set, so it is removed
// once and both are cleared together. With neither set there is nothing to remove.
void pnroUIScrollableArea::EndTracking()
{
    if (!pressHeld && !swiping)
        return;
    if (pnroUIManager* manager = pnroUIManager::SharedIfPresent())
        manager->remove_FrameInputDone(Signal(this, "FrameStep"));
    pressHeld = false;
    swiping = false;
}

void pnroUIScrollableArea::SendScrolledMessage()
{
    TE::GameObject* target = get_MessageTarget();
    if (IsLive(target) && !Tarnix::IsNullOrEmpty(scrolledMessage))
        target->SendMessage(scrolledMessage, this, TE::SendMessageOptions::RequireReceiver);
}

// On a change the event comes first, then any drag or coasting is ended so FrameStep does not
// overwrite the new value, then the message. The content is placed last, so listeners see the new
// fraction but the old content position.
void pnroUIScrollableArea::set_Fraction(float value)
{
    value = TE::Mathf::Clamp(value, 0.0f, 1.0f);
    if (value != fraction)
    {
        fraction = value;
        void* arguments[] = {this};
        UIEvents::Raise(Scrolled, arguments);
        // A listener may have destroyed the area.
        if (!IsLive(this))
            return;
        EndTracking();
        SendScrolledMessage();
        if (!IsLive(this))
            return;
    }
    // Reached even when the fraction did not change: after ApplyExtents the same fraction can mean
    // another offset. The bar is written through its quiet setter because a reported change would
    // come back in through OnBarScrolled.
    if (IsLive(linkedBar))
        linkedBar->SetFractionQuietly(fraction);
    PlaceContent();
}

// Skips the event and the message and leaves a running drag alone, so the next FrameStep may
// replace the value.
void pnroUIScrollableArea::SetFractionQuietly(float value)
{
    fraction = TE::Mathf::Clamp(value, 0.0f, 1.0f);
    if (IsLive(linkedBar))
        linkedBar->SetFractionQuietly(fraction);
    PlaceContent();
}

TE::Vector3 pnroUIScrollableArea::ContentScrollPos()
{
    return Flip(contentRoot->GetTransform()->GetLocalPosition());
}

void pnroUIScrollableArea::SetContentScrollPos(TE::Vector3 position)
{
    contentRoot->GetTransform()->SetLocalPosition(Flip(position));
}

void pnroUIScrollableArea::PlaceContent()
{
    if (!IsLive(contentRoot))
        return;
    // With a content of 300, a window of 100 and a fraction of 0.25, the offset is 200 * 0.25 =
    // 50. Content shorter than the window would give a negative offset and is held at 0.
    const float offset = std::max(0.0f, (contentExtent - windowExtent) * get_Fraction());
    // Starts from the current position so that just the component along the scroll axis changes.
    TE::Vector3 p = ContentScrollPos();
    SetAlong(axis, p, offset);
    SetContentScrollPos(p);
}

void pnroUIScrollableArea::RefreshBarVisibility()
{
    if (!IsLive(linkedBar))
        return;
    TE::GameObject* barObject = linkedBar->GetGameObject();
    const bool wanted = contentExtent > windowExtent;
    // Switching the object runs callbacks, so it is done on a real change only, and ApplyExtents
    // tests that the area is still live afterwards.
    if (barObject->GetActiveSelf() != wanted)
        barObject->SetActive(wanted);
}

// Keeps the offset in units while the extents change. With content 300, window 100 and fraction
// 0.5 the offset is 100; if the content grows to 500, the new fraction is 100 / 400 = 0.25. A new
// range of exactly 0 gives 0, and set_Fraction clamps results outside 0 to 1.
void pnroUIScrollableArea::ApplyExtents(float oldContent, float newContent, float oldWindow, float newWindow)
{
    float newFraction = 0.0f;
    if (newContent - newWindow != 0.0f)
        newFraction = (oldContent - oldWindow) * get_Fraction() / (newContent - newWindow);
    contentExtent = newContent;
    windowExtent = newWindow;
    RefreshBarVisibility();
    if (IsLive(this))
        set_Fraction(newFraction);
}

void pnroUIScrollableArea::OnWindowReshaped(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    // The growth of the window along the axis: a lower edge moved by -10 and an upper one by 5
    // make it 15 larger.
    const float d = axis == pnroScrollAxis::Horizontal ? deltaMax.x - deltaMin.x : deltaMax.y - deltaMin.y;
    ApplyExtents(contentExtent, contentExtent, windowExtent, windowExtent + d);
}

void pnroUIScrollableArea::OnContentGroupChanged()
{
    if (!IsLive(contentGroup))
        return;
    const TE::Vector2 size = contentGroup->get_ContentSize();
    ApplyExtents(contentExtent, axis == pnroScrollAxis::Horizontal ? size.x : size.y, windowExtent, windowExtent);
}

// Returns the size without storing it; the caller decides whether it becomes the content extent.
float pnroUIScrollableArea::MeasureContentExtent()
{
    if (contentRoot == nullptr)
        RaiseNullReference();
    TE::Transform* root = contentRoot->GetTransform();
    Extent extent;
    Visit(root, root->GetWorldToLocalMatrix(), extent);
    if (!extent.found)
    {
        TE::Debug::LogError(Text("pnroUIScrollableArea: no mesh found under the content root"), this);
        // Slightly less than the window, so a positive window extent leaves nothing to scroll if
        // this is used as the content extent.
        return windowExtent * 0.9f;
    }
    // The content's local origin always counts.
    extent.Add(TE::Vector3{});
    // Because the origin was added, content from y = -30 to -10 measures 30 and not 20: the gap
    // before the first item counts.
    return axis == pnroScrollAxis::Vertical ? extent.hi.y - extent.lo.y : extent.hi.x - extent.lo.x;
}

// The wheel is not part of this list; it is hooked when the pointer enters the pad and has its own
// flag.
void pnroUIScrollableArea::SubscribeSources(bool add)
{
    if (IsLive(linkedBar))
    {
        auto* handler = HandlerOf<pnroUIScrollbarSignal>(this, "OnBarScrolled", 1);
        if (add)
            linkedBar->add_Scrolled(handler);
        else
            linkedBar->remove_Scrolled(handler);
    }
    if (IsLive(dragPad))
    {
        Hook(add, dragPad, &pnroUIItem::add_PressStarted, &pnroUIItem::remove_PressStarted, this, "OnPadPressed");
        Hook(add, dragPad, &pnroUIItem::add_TouchEnded, &pnroUIItem::remove_TouchEnded, this, "OnPadTouchEnded");
        Hook(add, dragPad, &pnroUIItem::add_PointerEntered, &pnroUIItem::remove_PointerEntered, this, "OnPadPointerEntered");
        Hook(add, dragPad, &pnroUIItem::add_PointerLeft, &pnroUIItem::remove_PointerLeft, this, "OnPadPointerLeft");
    }
}

void pnroUIScrollableArea::SubscribeLayouts(bool add)
{
    SubscribeWindowLayout(windowLayout, add);
    SubscribeContentGroup(contentGroup, add);
}

void pnroUIScrollableArea::OnEnable()
{
    SubscribeSources(true);
    SubscribeLayouts(true);
}

// Undoes OnEnable and also what may have started since: the wheel hook if the pointer is still
// over the pad, and the per-frame hook of a drag or a coasting list. The speed is cleared so that
// a press after re-enabling is not taken for one that stops a moving list.
void pnroUIScrollableArea::OnDisable()
{
    SubscribeSources(false);
    if (wheelHooked)
    {
        if (pnroUIManager* manager = pnroUIManager::SharedIfPresent())
            manager->remove_WheelScrolled(HandlerOf<pnroUIFloatSignal>(this, "OnWheel", 1));
        wheelHooked = false;
    }
    EndTracking();
    SubscribeLayouts(false);
    flingSpeed = 0.0f;
}

// Uses the area's local space and not the content's, which moves under the finger during a drag.
TE::Vector3 pnroUIScrollableArea::PadTouchLocal()
{
    return GetTransform()->InverseTransformPoint(TouchWorldPoint(dragPad));
}

void pnroUIScrollableArea::OnPadPressed()
{
    if (!dragEnabled || !(contentExtent > windowExtent) || !IsLive(dragPad) || !IsLive(contentRoot))
        return;
    // A list that is still coasting has swiping set and FrameStep already hooked; adding it again
    // would run it twice per frame.
    if (!pressHeld && !swiping)
        pnroUIManager::Shared()->add_FrameInputDone(Signal(this, "FrameStep"));
    // pressLocal stays fixed for the whole press as the base of the drag distance, while
    // lastTouchLocal follows the finger to give the speed.
    pressLocal = lastTouchLocal = PadTouchLocal();
    pressContentPos = contentGoal = ContentScrollPos();
    // swiping is left as it is, so a press that catches a coasting list drags at once without
    // having to pass the threshold again.
    pressHeld = true;
    if (flingSpeed != 0.0f)
    {
        // The touch that stops a coasting list must not tap the item under it: cancel once this
        // press has been dispatched.
        auto* step = static_cast<pnroScrollCancelStep*>(pnroScrollCancelStep::StaticClass()->NewObject());
        Tarnix::Collector::StoreReference(&step->area, this);
        StartCoroutine(reinterpret_cast<Tarnix::IEnumerator*>(step));
    }
    // Cleared after the test above, which needs the speed the list had when it was touched.
    flingSpeed = 0.0f;
}

// Called by the coroutine step at a later moment than the press, so the pad may be gone by then.
void pnroUIScrollableArea::CancelPadPresses()
{
    if (IsLive(dragPad))
        pnroUIManager::Shared()->CancelChildPresses(dragPad);
}

void pnroUIScrollableArea::OnPadTouchEnded()
{
    if (!dragEnabled)
        return;
    // Without a swipe there is nothing left to animate, so FrameStep is unhooked now. After a
    // swipe it stays hooked for the coasting or the spring back and removes itself at rest.
    if (pressHeld && !swiping)
        pnroUIManager::Shared()->remove_FrameInputDone(Signal(this, "FrameStep"));
    pressHeld = false;
}

// Turns the finger's position into contentGoal and flingSpeed. Until the movement along the axis
// exceeds the threshold the press can still be a tap, and the goal stays where it was.
void pnroUIScrollableArea::TrackDrag()
{
    if (!IsLive(dragPad))
        return;
    const TE::Vector3 local = PadTouchLocal();
    const TE::Vector3 d = local - pressLocal;
    float drag;
    if (axis == pnroScrollAxis::Vertical)
    {
        flingSpeed = local.y - lastTouchLocal.y;
        drag = d.y;
    }
    else
    {
        // Negated like Flip: a finger moving right scrolls back towards the start.
        flingSpeed = -(local.x - lastTouchLocal.x);
        drag = -d.x;
    }
    if (!swiping)
    {
        if (std::fabs(drag) <= kSwipeThreshold)
            return;
        // Set before the cancelling, which can call out to other code, so that code already finds
        // the area swiping.
        swiping = true;
        pnroUIManager::Shared()->CancelChildPresses(dragPad);
        // Cancelling calls the inner items out.
        if (!IsLive(this) || !IsLive(contentRoot))
            return;
    }
    // Built from the position at the press plus the whole movement, so errors do not add up over
    // frames. Content pressed at 40 and dragged up by 15 has a goal of 55.
    const TE::Vector3 g = pressContentPos + TE::Vector3{-d.x, d.y, d.z};
    const TE::Vector3 p = ContentScrollPos();
    contentGoal = axis == pnroScrollAxis::Vertical ? TE::Vector3{p.x, g.y, p.z} : TE::Vector3{g.x, p.y, p.z};
    lastTouchLocal = local;
}

// Runs once per frame event while a press is held or a swipe is active. One branch applies:
// resistance under the finger, spring back when released outside the range, coasting inside it, or
// the stop. The resulting position then goes to the content, the listeners and the bar.
void pnroUIScrollableArea::FrameStep()
{
    if (pressHeld)
    {
        TrackDrag();
        if (!IsLive(this))
            return;
    }
    if (!swiping || !IsLive(contentRoot))
        return;
    float pos = Along(axis, contentGoal);
    const float range = contentExtent - windowExtent;
    // A thousandth of the window is the level below which spring and coasting speeds count as
    // stopped.
    const float eps = windowExtent * 0.001f;
    const float frameSeconds = pnroUIClock::FrameSeconds();
    if (pressHeld)
    {
        // Rubber band: half the overshoot relative to the window is taken back.
        if (pos < 0.0f)
        {
            // At -20 with a window of 100 the correction is 0.1, giving -19.9. The test after it
            // keeps the correction from carrying the position past the edge.
            pos += (pos / windowExtent) * -0.5f;
            if (pos > 0.0f)
                pos = 0.0f;
        }
        else if (pos > range)
        {
            pos += ((pos - range) / windowExtent) * -0.5f;
            if (pos < range)
                pos = range;
        }
    }
    else if (pos < 0.0f || pos > range)
    {
        // Springs to the edge that was passed. springSpeed carries the motion from frame to frame,
        // and once it is slow enough the position snaps to the edge.
        const float target = pos < 0.0f ? 0.0f : range;
        pos = TE::Mathf::SmoothDamp(pos, target, springSpeed, kSpringSmoothTime, INFINITY, frameSeconds);
        if (std::fabs(springSpeed) < eps)
        {
            springSpeed = 0.0f;
            pos = target;
        }
        // Ends the coasting, so the first frame back inside the range falls through to the stop
        // branch.
        flingSpeed = 0.0f;
    }
    else if (flingSpeed != 0.0f)
    {
        // A speed of 5 over a frame of 0.02 seconds moves the content by 5 * 0.02 * 20 = 2, and
        // the speed then drops by 5 percent to 4.75. Below the threshold it is set to 0, and the
        // next frame stops the motion.
        pos += flingSpeed * frameSeconds * 20.0f;
        if (flingSpeed > eps || flingSpeed < -eps)
            flingSpeed = TE::Mathf::Lerp(flingSpeed, 0.0f, frameSeconds * 2.5f);
        else
            flingSpeed = 0.0f;
    }
    else
    {
        // At rest with no finger down: clearing the flag and unhooking together keeps the rule
        // that FrameStep is attached only while tracking.
        swiping = false;
        pnroUIManager::Shared()->remove_FrameInputDone(Signal(this, "FrameStep"));
    }
    // Written back because, with no finger down, the next frame continues from this goal.
    SetAlong(axis, contentGoal, pos);

    // Not clamped, so an overshoot is stored as a value below 0 or above 1 and still counts as a
    // change to report.
    const float newFraction = FractionOf(pos, range);
    if (newFraction != fraction)
    {
        fraction = newFraction;
        // Moved before the event, so here, unlike in set_Fraction, listeners find the content in
        // its new place.
        SetContentScrollPos(contentGoal);
        void* arguments[] = {this};
        UIEvents::Raise(Scrolled, arguments);
        if (!IsLive(this))
            return;
        SendScrolledMessage();
        if (!IsLive(this))
            return;
    }
    // Computed from where the content really is, since a listener may have moved it; the root is
    // tested again because a listener may also have destroyed it.
    if (IsLive(linkedBar) && IsLive(contentRoot))
        linkedBar->SetFractionQuietly(FractionOf(Along(axis, ContentScrollPos()), range));
}

void pnroUIScrollableArea::OnPadPointerEntered()
{
    if (!wheelEnabled)
        return;
    // The flag keeps a second enter without a leave from adding the handler twice.
    if (!wheelHooked)
        pnroUIManager::Shared()->add_WheelScrolled(HandlerOf<pnroUIFloatSignal>(this, "OnWheel", 1));
    wheelHooked = true;
}

// Looks at the hook flag and not at wheelEnabled, so the handler is removed even if the wheel was
// switched off while the pointer was inside.
void pnroUIScrollableArea::OnPadPointerLeft()
{
    if (wheelHooked)
        pnroUIManager::Shared()->remove_WheelScrolled(HandlerOf<pnroUIFloatSignal>(this, "OnWheel", 1));
    wheelHooked = false;
}

// Just the sign of delta counts: a positive one goes back towards the start by one step, a
// negative one forward. A live bar takes the step itself; otherwise set_Fraction clamps the result
// at the ends.
void pnroUIScrollableArea::OnWheel(float delta)
{
    if (delta == 0.0f)
        return;
    const int32_t direction = delta > 0.0f ? -1 : 1;
    if (IsLive(linkedBar))
        linkedBar->StepBy(direction);
    else
        set_Fraction(get_Fraction() + static_cast<float>(direction) * kWheelStep);
}

void pnroUIScrollableArea::OnBarScrolled(pnroUIScrollbar* bar)
{
    // An earlier listener of the bar may have destroyed the area.
    if (!IsLive(this) || !IsLive(bar))
        return;
    set_Fraction(bar->get_Fraction());
    if (!IsLive(this))
        return;
    swiping = false;
    // If the fraction changed, EndTracking has already cleared the press. If not, swiping was
    // cleared first so that OnPadTouchEnded takes the path that unhooks FrameStep.
    if (pressHeld)
        OnPadTouchEnded();
}

// The first call hands out the end-of-frame wait; the second cancels the presses and finishes. The
// area is tested in between because it may be destroyed during the wait.
bool pnroScrollCancelStep::MoveNext()
{
    if (stage == 0)
    {
        stage = 1;
        Tarnix::Collector::StoreReference(&current, TE::WaitForEndOfFrame::New());
        return true;
    }
    Tarnix::Collector::StoreReference(&current, static_cast<Tarnix::Object*>(nullptr));
    if (stage == 1 && IsLive(area))
    {
        stage = 2;
        area->CancelPadPresses();
    }
    return false;
}

// The handler names and parameter counts here must agree with the strings passed to Signal and
// HandlerOf, such as FrameStep with none, OnWheel with one and OnWindowReshaped with two, since
// the delegates are found by name.
void RegisterUIScrollableArea(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIScrollableArea;
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<pnroUIScrollableAreaSignal>(game, "", "pnroUIScrollableAreaSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Self>(game, "", "pnroUIScrollableArea")
        .Field("contentExtent", &Self::contentExtent)
        .Field("windowExtent", &Self::windowExtent)
        .Field("contentRoot", &Self::contentRoot)
        .Field("linkedBar", &Self::linkedBar)
        .Field("dragPad", &Self::dragPad)
        .Field("axis", &Self::axis)
        .Field("dragEnabled", &Self::dragEnabled)
        .Field("wheelEnabled", &Self::wheelEnabled)
        .Field("windowLayout", &Self::windowLayout)
        .Field("contentGroup", &Self::contentGroup)
        .Field("pressHeld", &Self::pressHeld)
        .Field("wheelHooked", &Self::wheelHooked)
        .Field("pressLocal", &Self::pressLocal)
        .Field("pressContentPos", &Self::pressContentPos)
        .Field("contentGoal", &Self::contentGoal)
        .Field("swiping", &Self::swiping)
        .Field("lastTouchLocal", &Self::lastTouchLocal)
        .Field("flingSpeed", &Self::flingSpeed)
        .Field("springSpeed", &Self::springSpeed)
        .Field("Scrolled", &Self::Scrolled, kRunTime)
        .Field("scrolledMessage", &Self::scrolledMessage)
        .Field("fraction", &Self::fraction)
        .Constructor<&Self::Ctor>()
        .Method("get_ContentExtent", &Self::get_ContentExtent, RH::kAccessor)
        .Method("set_ContentExtent", &Self::set_ContentExtent, RH::kAccessor)
        .Method("get_WindowExtent", &Self::get_WindowExtent, RH::kAccessor)
        .Method("set_WindowExtent", &Self::set_WindowExtent, RH::kAccessor)
        .Method("get_WindowLayout", &Self::get_WindowLayout, RH::kAccessor)
        .Method("set_WindowLayout", &Self::set_WindowLayout, RH::kAccessor)
        .Method("get_ContentGroup", &Self::get_ContentGroup, RH::kAccessor)
        .Method("set_ContentGroup", &Self::set_ContentGroup, RH::kAccessor)
        .Method("get_MessageTarget", &Self::get_MessageTarget, RH::kAccessor)
        .Method("set_MessageTarget", &Self::set_MessageTarget, RH::kAccessor)
        .Method("get_Fraction", &Self::get_Fraction, RH::kAccessor)
        .Method("set_Fraction", &Self::set_Fraction, RH::kAccessor)
        .Method("SetFractionQuietly", &Self::SetFractionQuietly)
        .Method("MeasureContentExtent", &Self::MeasureContentExtent)
        .Method("Start", &Self::Start, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnPadPressed", &Self::OnPadPressed, kMessage)
        .Method("OnPadTouchEnded", &Self::OnPadTouchEnded, kMessage)
        .Method("OnPadPointerEntered", &Self::OnPadPointerEntered, kMessage)
        .Method("OnPadPointerLeft", &Self::OnPadPointerLeft, kMessage)
        .Method("OnWheel", &Self::OnWheel, kMessage)
        .Method("OnBarScrolled", &Self::OnBarScrolled, kMessage)
        .Method("OnWindowReshaped", &Self::OnWindowReshaped, kMessage)
        .Method("OnContentGroupChanged", &Self::OnContentGroupChanged, kMessage)
        .Method("FrameStep", &Self::FrameStep, kMessage)
        .PNRO_UI_EVENT_METHODS(Self, Scrolled);
    ClassBuilder<pnroScrollCancelStep>(game, "", "pnroScrollCancelStep")
        .Field("area", &pnroScrollCancelStep::area, FieldAttributes::Private)
        .Field("current", &pnroScrollCancelStep::current, FieldAttributes::Private)
        .Field("stage", &pnroScrollCancelStep::stage, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &pnroScrollCancelStep::MoveNext)
        .Method("get_Current", &pnroScrollCancelStep::GetCurrent, RH::kAccessor)
        .Method("Reset", &pnroScrollCancelStep::Reset);
}
} // namespace Pennaro
