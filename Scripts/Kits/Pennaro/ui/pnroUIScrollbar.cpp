/*
 * Keeps one fraction between 0 and 1 and turns input into changes of it. Track presses and knob
 * drags go through FractionFromWorldPoint, arrows and the wheel through StepBy, and both end in
 * set_Fraction, which clamps, raises Scrolled, moves the knob and sends the named message. The
 * shared manager's frame and wheel events are hooked just for the length of a drag, a held arrow
 * or a hover. The flags knobHeld, arrowHeld and wheelHooked record those hooks, so each must
 * change together with its subscription.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIScrollbar.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIHoverItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayout.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIProgressBar.h"

namespace Pennaro
{
namespace ScrollbarParts
{
// The last argument of HandlerOf matches the handler method's parameter count: 0 for the methods
// bound here, 1 for OnWheel and 2 for OnTrackReshaped. An add and its remove each ask for a
// handler anew, so both have to name the same bar and method.
pnroUISignal* Signal(pnroUIScrollbar* self, const char* method)
{
    return HandlerOf<pnroUISignal>(self, method, 0);
}

// Adds or removes the handler on the item's event.
void Hook(bool add, pnroUIItem* item, void (pnroUIItem::*adder)(pnroUISignal*), void (pnroUIItem::*remover)(pnroUISignal*),
          pnroUIScrollbar* self, const char* method)
{
    (item->*(add ? adder : remover))(Signal(self, method));
}
} // namespace ScrollbarParts

void pnroUIScrollbar::Ctor()
{
    stepScale = 1.0f;
    wheelEnabled = true;
    axis = pnroScrollAxis::Vertical;
    Tarnix::Collector::StoreReference(&scrolledMessage, Text(""));
}

void pnroUIScrollbar::SubscribeLayout(pnroUILayout* layout, bool add)
{
    if (!IsLive(layout))
        return;
    auto* handler = HandlerOf<pnroUILayoutSignal>(this, "OnTrackReshaped", 2);
    if (add)
        layout->add_EdgesMoved(handler);
    else
        layout->remove_EdgesMoved(handler);
}

void pnroUIScrollbar::set_TrackLayout(pnroUILayout* layout)
{
    if (layout == trackLayout)
        return;
    // The old layout is released while trackLayout still refers to it; left subscribed, its edge
    // moves would go on changing trackExtent after the swap.
    SubscribeLayout(trackLayout, false);
    Tarnix::Collector::StoreReference(&trackLayout, layout);
    SubscribeLayout(trackLayout, true);
}

// The bar holds no target of its own: getter and setter both work on the track item's
// notifyTarget, so without a live track item the target reads as null and an assignment is
// dropped.
TE::GameObject* pnroUIScrollbar::get_MessageTarget()
{
    return IsLive(trackItem) ? trackItem->notifyTarget : nullptr;
}

void pnroUIScrollbar::set_MessageTarget(TE::GameObject* target)
{
    if (IsLive(trackItem) && trackItem->notifyTarget != target)
        Tarnix::Collector::StoreReference(&trackItem->notifyTarget, target);
}

void pnroUIScrollbar::set_Fraction(float value)
{
    fraction = TE::Mathf::Clamp(value, 0.0f, 1.0f);
    void* arguments[] = {this};
    UIEvents::Raise(Scrolled, arguments);
    // A listener may have destroyed the bar.
    if (!IsLive(this))
        return;
    RefreshKnob();
    TE::GameObject* target = get_MessageTarget();
    // The bar is checked again because RefreshKnob calls into the fill bar. The message needs both
    // a live target and a non-empty name.
    if (IsLive(this) && IsLive(target) && !Tarnix::IsNullOrEmpty(scrolledMessage))
        target->SendMessage(scrolledMessage, this, TE::SendMessageOptions::RequireReceiver);
}

void pnroUIScrollbar::SetFractionQuietly(float value)
{
    fraction = TE::Mathf::Clamp(value, 0.0f, 1.0f);
    RefreshKnob();
}

void pnroUIScrollbar::StepBy(int32_t direction)
{
    // With stepScale 2 a direction of 1 gives 1 * 0.1 * 2 = 0.2: a vertical bar goes from 0.5 to
    // 0.7, a horizontal one from 0.5 to 0.3. Running past either end is left to the clamp in
    // set_Fraction.
    const float step = static_cast<float>(direction) * kScrollbarStep * stepScale;
    set_Fraction(axis == pnroScrollAxis::Horizontal ? fraction - step : fraction + step);
}

void pnroUIScrollbar::RefreshKnob()
{
    if (IsLive(knobTransform))
    {
        // The knob can travel the track's length less its own. A track of 10 and a knob of 2 leave
        // 8, so a fraction of 0.5 puts the knob at x 4 or y -4.
        const float along = (trackExtent - knobExtent) * fraction;
        const TE::Vector3 p = knobTransform->GetLocalPosition();
        // A vertical track runs downwards from its origin.
        knobTransform->SetLocalPosition(axis == pnroScrollAxis::Horizontal ? TE::Vector3{along, p.y, p.z} : TE::Vector3{p.x, -along, p.z});
    }
    if (IsLive(fillBar))
        fillBar->set_Progress(fraction);
}

// Inverse of the placement in RefreshKnob: the point is taken into the space of the knob's parent,
// where the knob's local position is measured. With a travel of 8, a local y of -6 on a vertical
// track gives 6 / 8 = 0.75.
void pnroUIScrollbar::FractionFromWorldPoint(TE::Vector3 world)
{
    const float travel = trackExtent - knobExtent;
    // The negated comparison turns away a NaN travel along with zero and negative ones, so the
    // division below has a positive divisor.
    if (!IsLive(knobTransform) || !(travel > 0.0f))
        return;
    TE::Transform* parent = knobTransform->GetParent();
    const TE::Vector3 local = IsLive(parent) ? parent->InverseTransformPoint(world) : world;
    const float along = axis == pnroScrollAxis::Horizontal ? local.x : -local.y;
    set_Fraction(along / travel);
}

void pnroUIScrollbar::Awake()
{
    if (IsLive(minusArrow))
        Tarnix::Collector::StoreReference(&minusArrowHover, minusArrow->GetGameObject()->GetComponent<pnroUIHoverItem>());
    if (IsLive(plusArrow))
        Tarnix::Collector::StoreReference(&plusArrowHover, plusArrow->GetGameObject()->GetComponent<pnroUIHoverItem>());
}

void pnroUIScrollbar::SubscribeItems(bool add)
{
    using ScrollbarParts::Hook;
    if (IsLive(trackItem))
    {
        Hook(add, trackItem, &pnroUIItem::add_PressStarted, &pnroUIItem::remove_PressStarted, this, "OnTrackPressed");
        Hook(add, trackItem, &pnroUIItem::add_PointerEntered, &pnroUIItem::remove_PointerEntered, this, "OnTrackPointerEntered");
        Hook(add, trackItem, &pnroUIItem::add_PointerLeft, &pnroUIItem::remove_PointerLeft, this, "OnTrackPointerLeft");
    }
    if (IsLive(knobItem))
    {
        Hook(add, knobItem, &pnroUIItem::add_PressStarted, &pnroUIItem::remove_PressStarted, this, "OnKnobPressed");
        Hook(add, knobItem, &pnroUIItem::add_TouchEnded, &pnroUIItem::remove_TouchEnded, this, "OnKnobTouchEnded");
    }
    if (IsLive(minusArrow))
    {
        Hook(add, minusArrow, &pnroUIItem::add_PressStarted, &pnroUIItem::remove_PressStarted, this, "OnMinusArrowPressed");
        Hook(add, minusArrow, &pnroUIItem::add_PressEnded, &pnroUIItem::remove_PressEnded, this, "OnArrowPressEnded");
    }
    if (IsLive(plusArrow))
    {
        Hook(add, plusArrow, &pnroUIItem::add_PressStarted, &pnroUIItem::remove_PressStarted, this, "OnPlusArrowPressed");
        Hook(add, plusArrow, &pnroUIItem::add_PressEnded, &pnroUIItem::remove_PressEnded, this, "OnArrowPressEnded");
    }
}

void pnroUIScrollbar::OnEnable()
{
    SubscribeItems(true);
    SubscribeLayout(trackLayout, true);
}

// A bar disabled in the middle of a gesture gets no end signal, as SubscribeItems(false) has
// dropped those handlers. The manager's hooks are therefore taken off here, and the flags cleared
// so the next press or hover can hook again.
void pnroUIScrollbar::OnDisable()
{
    SubscribeItems(false);
    if (knobHeld)
    {
        if (pnroUIManager* manager = pnroUIManager::SharedIfPresent())
            manager->remove_FrameInputDone(ScrollbarParts::Signal(this, "DragStep"));
        knobHeld = false;
    }
    if (wheelHooked)
    {
        if (pnroUIManager* manager = pnroUIManager::SharedIfPresent())
            manager->remove_WheelScrolled(HandlerOf<pnroUIFloatSignal>(this, "OnWheel", 1));
        wheelHooked = false;
    }
    if (arrowHeld != 0)
    {
        pnroUIManager::Shared()->remove_FrameInputDone(ScrollbarParts::Signal(this, "RepeatStep"));
        arrowHeld = 0;
    }
    SubscribeLayout(trackLayout, false);
}

void pnroUIScrollbar::OnTrackPressed()
{
    if (IsLive(trackItem))
        FractionFromWorldPoint(TouchWorldPoint(trackItem));
}

void pnroUIScrollbar::SetArrowsHovered(bool hovered)
{
    if (IsLive(minusArrowHover))
        minusArrowHover->set_Hovered(hovered);
    // The first hover listener may have destroyed the bar or the other arrow.
    if (IsLive(this) && IsLive(plusArrowHover))
        plusArrowHover->set_Hovered(hovered);
}

void pnroUIScrollbar::OnKnobPressed()
{
    // A second press during a drag must not add DragStep again, or the single removal would leave
    // one behind.
    if (!knobHeld)
        pnroUIManager::Shared()->add_FrameInputDone(ScrollbarParts::Signal(this, "DragStep"));
    knobHeld = true;
    if (IsLive(knobItem))
    {
        // The distance from the touch to the knob's origin is kept for the whole drag. A touch at
        // y -1 on a knob at y 0 stores 1, so the first DragStep adds it back and the knob stays
        // put. Depth is left out.
        TE::Vector3 offset = knobItem->GetTransform()->GetPosition() - TouchWorldPoint(knobItem);
        offset.z = 0.0f;
        knobGrabOffset = offset;
    }
    SetArrowsHovered(true);
}

void pnroUIScrollbar::DragStep()
{
    if (IsLive(knobItem))
        FractionFromWorldPoint(TouchWorldPoint(knobItem) + knobGrabOffset);
}

void pnroUIScrollbar::OnKnobTouchEnded()
{
    if (knobHeld)
        pnroUIManager::Shared()->remove_FrameInputDone(ScrollbarParts::Signal(this, "DragStep"));
    knobHeld = false;
    SetArrowsHovered(false);
}

void pnroUIScrollbar::OnArrowPressed(int32_t direction)
{
    arrowPressTime = TE::Time::GetRealtimeSinceStartup();
    arrowRepeats = 0.0f;
    // Pressing the other arrow while one is held keeps the single subscription, restarts the wait
    // and changes the direction.
    if (arrowHeld == 0)
        pnroUIManager::Shared()->add_FrameInputDone(ScrollbarParts::Signal(this, "RepeatStep"));
    arrowHeld = direction;
    // The step comes last because its listeners may destroy the bar or end the press; by then the
    // repeat state is complete.
    StepBy(direction);
}

void pnroUIScrollbar::OnArrowPressEnded()
{
    if (arrowHeld != 0)
        pnroUIManager::Shared()->remove_FrameInputDone(ScrollbarParts::Signal(this, "RepeatStep"));
    arrowHeld = 0;
}

void pnroUIScrollbar::RepeatStep()
{
    if (arrowHeld == 0)
        return;
    const float elapsed = TE::Time::GetRealtimeSinceStartup() - arrowPressTime;
    // Both waits count from the press, whose time a repeat doesn't move on. The first repeat needs
    // more than 0.55 s, and by then 0.45 s has passed too, so at 0.1 s a frame those at 0.6, 0.7
    // and 0.8 s all step.
    const float threshold = arrowRepeats == 0.0f ? kArrowFirstRepeat : kArrowLaterRepeat;
    if (elapsed > threshold)
    {
        arrowRepeats += 1.0f;
        StepBy(arrowHeld);
    }
}

void pnroUIScrollbar::OnTrackPointerEntered()
{
    if (!wheelEnabled)
        return;
    if (!wheelHooked)
        pnroUIManager::Shared()->add_WheelScrolled(HandlerOf<pnroUIFloatSignal>(this, "OnWheel", 1));
    wheelHooked = true;
}

void pnroUIScrollbar::OnTrackPointerLeft()
{
    if (wheelHooked)
        pnroUIManager::Shared()->remove_WheelScrolled(HandlerOf<pnroUIFloatSignal>(this, "OnWheel", 1));
    wheelHooked = false;
}

// Only the sign counts: -2 steps once, as -0.1 does, and 0 does nothing.
void pnroUIScrollbar::OnWheel(float delta)
{
    if (delta > 0.0f)
        StepBy(-1);
    else if (delta < 0.0f)
        StepBy(1);
}

// The track grows by the difference of the two edge moves: from 10, with a min move of -1 and a
// max move of 2, it becomes 13.
void pnroUIScrollbar::OnTrackReshaped(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    trackExtent += axis == pnroScrollAxis::Horizontal ? deltaMax.x - deltaMin.x : deltaMax.y - deltaMin.y;
}

void RegisterUIScrollbar(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIScrollbar;
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<pnroUIScrollbarSignal>(game, "", "pnroUIScrollbarSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    // Handlers are bound by method name, so the strings given to Signal, Hook and HandlerOf, such
    // as "DragStep", have to stay equal to the names registered here.
    ClassBuilder<Self>(game, "", "pnroUIScrollbar")
        .Field("trackItem", &Self::trackItem)
        .Field("trackExtent", &Self::trackExtent)
        .Field("knobItem", &Self::knobItem)
        .Field("knobTransform", &Self::knobTransform)
        .Field("knobExtent", &Self::knobExtent)
        .Field("minusArrow", &Self::minusArrow)
        .Field("minusArrowHover", &Self::minusArrowHover)
        .Field("plusArrow", &Self::plusArrow)
        .Field("plusArrowHover", &Self::plusArrowHover)
        .Field("stepScale", &Self::stepScale)
        .Field("wheelEnabled", &Self::wheelEnabled)
        .Field("axis", &Self::axis)
        .Field("fillBar", &Self::fillBar)
        .Field("trackLayout", &Self::trackLayout)
        .Field("knobHeld", &Self::knobHeld)
        .Field("wheelHooked", &Self::wheelHooked)
        .Field("fraction", &Self::fraction)
        .Field("knobGrabOffset", &Self::knobGrabOffset)
        .Field("arrowHeld", &Self::arrowHeld)
        .Field("arrowPressTime", &Self::arrowPressTime)
        .Field("arrowRepeats", &Self::arrowRepeats)
        .Field("Scrolled", &Self::Scrolled, kRunTime)
        .Field("scrolledMessage", &Self::scrolledMessage)
        .Constructor<&Self::Ctor>()
        .Method("get_TrackLayout", &Self::get_TrackLayout, RH::kAccessor)
        .Method("set_TrackLayout", &Self::set_TrackLayout, RH::kAccessor)
        .Method("get_MessageTarget", &Self::get_MessageTarget, RH::kAccessor)
        .Method("set_MessageTarget", &Self::set_MessageTarget, RH::kAccessor)
        .Method("get_Fraction", &Self::get_Fraction, RH::kAccessor)
        .Method("set_Fraction", &Self::set_Fraction, RH::kAccessor)
        .Method("get_StepFraction", &Self::get_StepFraction, RH::kAccessor)
        .Method("SetFractionQuietly", &Self::SetFractionQuietly)
        .Method("StepBy", &Self::StepBy)
        .Method("StepMinus", &Self::StepMinus)
        .Method("StepPlus", &Self::StepPlus)
        .Method("Awake", &Self::Awake, kMessage)
        .Method("Start", &Self::Start, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnTrackPressed", &Self::OnTrackPressed, kMessage)
        .Method("OnTrackPointerEntered", &Self::OnTrackPointerEntered, kMessage)
        .Method("OnTrackPointerLeft", &Self::OnTrackPointerLeft, kMessage)
        .Method("OnKnobPressed", &Self::OnKnobPressed, kMessage)
        .Method("OnKnobTouchEnded", &Self::OnKnobTouchEnded, kMessage)
        .Method("OnMinusArrowPressed", &Self::OnMinusArrowPressed, kMessage)
        .Method("OnPlusArrowPressed", &Self::OnPlusArrowPressed, kMessage)
        .Method("OnArrowPressEnded", &Self::OnArrowPressEnded, kMessage)
        .Method("DragStep", &Self::DragStep, kMessage)
        .Method("RepeatStep", &Self::RepeatStep, kMessage)
        .Method("OnWheel", &Self::OnWheel, kMessage)
        .Method("OnTrackReshaped", &Self::OnTrackReshaped, kMessage)
        .PNRO_UI_EVENT_METHODS(Self, Scrolled);
}
} // namespace Pennaro
