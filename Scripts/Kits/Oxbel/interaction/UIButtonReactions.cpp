/*
 * Moves, scales or turns a target while its object is hovered or pressed, and switches an object
 * or sends a named message on input. The three tweening reactions share one path: a handler calls
 * Start, which records the target's resting pose once, then Go hands a goal to TweenTo. Goals are
 * built from that recorded pose, not the current one, so interrupted tweens do not add up.
 * Disabling writes the resting pose back, and a later enable asks the event camera for the hover
 * state.
 */
#include "Scripts/Kits/Oxbel/interaction/UIButtonReactions.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/TweenMoreMembers.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr int32_t kEaseInOut = 3;

// Losing the selection passes under any input scheme, so a hover look can be taken back. Gaining
// it counts as a hover only with a controller.
bool SelectionHovers(bool isSelected)
{
    return !isSelected || UICamera::GetCurrentScheme() == InputScheme::Controller;
}

// Runs from the engine's Start or from the first hover or press, whichever comes first. The flag
// makes the base value a single reading: a second one, taken during a tween, would make a
// half-moved pose the resting one.
template<class Self>
void StartOnce(Self* self, void (*remember)(Self*))
{
    if (self->started)
        return;
    self->started = true;
    // An unset or destroyed target falls back to the object's own transform. This has to precede
    // remember, whose lambdas read through tweenTarget without a check.
    if (!IsLive(self->tweenTarget))
        Collector::StoreReference(&self->tweenTarget, self->GetTransform());
    remember(self);
}

// Back at the resting value with the tween stopped, once started.
template<class Tween, class Self, class Value>
void RestTween(Self* self, Value rest)
{
    // Before Start no base value has been recorded, so there is nothing valid to go back to.
    if (!self->started || !IsLive(self->tweenTarget))
        return;
    if (auto* tween = self->tweenTarget->GetGameObject()->template GetComponent<Tween>(); IsLive(tween))
    {
        tween->SetValue(rest);
        // Disabled after the write, so the tween cannot carry on towards its old goal.
        if (IsLive(tween))
            tween->SetEnabled(false);
    }
}

// A target destroyed since Start makes this a no-op, as StartOnce does not choose a replacement
// later.
template<class Tween, class Self, class Value>
void TweenTo(Self* self, Value goal)
{
    if (!IsLive(self->tweenTarget))
        return;
    if (Tween* tween = Tween::Begin(self->tweenTarget->GetGameObject(), self->duration, goal); IsLive(tween))
        tween->easing = kEaseInOut;
}
} // namespace

// ---- Offset ----

void UIButtonOffset::Ctor()
{
    pressed = TE::Vector3{2, -2, 0};
    duration = 0.2f;
}

void UIButtonOffset::Start()
{
    StartOnce<UIButtonOffset>(this, [](UIButtonOffset* s) { s->basePosition = s->tweenTarget->GetLocalPosition(); });
}

// The first enable comes before Start and does nothing. Later ones pick up the pointer's current
// place, since OnHover ignores messages while the component is off.
void UIButtonOffset::OnEnable()
{
    if (started)
        OnHover(UICamera::IsHovered(GetGameObject()));
}

void UIButtonOffset::OnDisable()
{
    RestTween<TweenPosition>(this, basePosition);
}

void UIButtonOffset::Go(TE::Vector3 goal)
{
    TweenTo<TweenPosition>(this, goal);
}

void UIButtonOffset::OnPress(bool isPressed)
{
    // Stored ahead of the enabled test, so a release that arrives while disabled still clears the
    // flag that OnDragOver and OnDragOut rely on.
    pressedFlag = isPressed;
    if (!GetEnabled())
        return;
    Start();
    // Release returns to the hover offset if the pointer is still over the object, otherwise to
    // the base. With base x 10 and the default pressed x of 2, a press goes to 12.
    Go(isPressed ? basePosition + pressed : (UICamera::IsHovered(GetGameObject()) ? basePosition + hover : basePosition));
}

void UIButtonOffset::OnHover(bool isOver)
{
    if (!GetEnabled())
        return;
    Start();
    Go(isOver ? basePosition + hover : basePosition);
}

// A held press dragged back over the object gets the hover offset, not the pressed one; without a
// press on this object the flag is not set and the drag is ignored.
void UIButtonOffset::OnDragOver()
{
    if (pressedFlag)
        Go(basePosition + hover);
}

void UIButtonOffset::OnDragOut()
{
    if (pressedFlag)
        Go(basePosition);
}

void UIButtonOffset::OnSelect(bool isSelected)
{
    if (GetEnabled() && SelectionHovers(isSelected))
        OnHover(isSelected);
}

// ---- Scale ----

void UIButtonScale::Ctor()
{
    // Factors on the base scale, not sizes: a base of 2 is tweened to 2.2 on hover and 2.1 on
    // press.
    hover = TE::Vector3{1.1f, 1.1f, 1.1f};
    pressed = TE::Vector3{1.05f, 1.05f, 1.05f};
    duration = 0.2f;
}

void UIButtonScale::Start()
{
    StartOnce<UIButtonScale>(this, [](UIButtonScale* s) { s->baseScale = s->tweenTarget->GetLocalScale(); });
}

void UIButtonScale::OnEnable()
{
    if (started)
        OnHover(UICamera::IsHovered(GetGameObject()));
}

void UIButtonScale::OnDisable()
{
    RestTween<TweenScale>(this, baseScale);
}

// Multiplies axis by axis, so factors of (1, 1, 1) lead back to the base, and equal factors keep
// the proportions of a non-uniform base.
void UIButtonScale::Go(TE::Vector3 factors)
{
    TweenTo<TweenScale>(this, TE::Vector3{baseScale.x * factors.x, baseScale.y * factors.y, baseScale.z * factors.z});
}

void UIButtonScale::OnPress(bool isPressed)
{
    if (!GetEnabled())
        return;
    Start();
    Go(isPressed ? pressed : (UICamera::IsHovered(GetGameObject()) ? hover : TE::Vector3{1, 1, 1}));
}

void UIButtonScale::OnHover(bool isOver)
{
    if (!GetEnabled())
        return;
    Start();
    Go(isOver ? hover : TE::Vector3{1, 1, 1});
}

void UIButtonScale::OnSelect(bool isSelected)
{
    if (GetEnabled() && SelectionHovers(isSelected))
        OnHover(isSelected);
}

// ---- Rotation ----

void UIButtonRotation::Ctor()
{
    duration = 0.2f;
}

void UIButtonRotation::Start()
{
    StartOnce<UIButtonRotation>(this, [](UIButtonRotation* s) { s->baseRotation = s->tweenTarget->GetLocalRotation(); });
}

void UIButtonRotation::OnEnable()
{
    if (started)
        OnHover(UICamera::IsHovered(GetGameObject()));
}

void UIButtonRotation::OnDisable()
{
    RestTween<TweenRotation>(this, baseRotation);
}

// The angles multiply the base on the right, so they turn the target about its own rested axes;
// zero angles give the base itself. Swapping the operands would turn it about the parent's axes.
void UIButtonRotation::Go(TE::Vector3 angles)
{
    TweenTo<TweenRotation>(this, baseRotation * TE::Quaternion::Euler(angles));
}

void UIButtonRotation::OnPress(bool isPressed)
{
    if (!GetEnabled())
        return;
    Start();
    Go(isPressed ? pressed : (UICamera::IsHovered(GetGameObject()) ? hover : TE::Vector3{0, 0, 0}));
}

void UIButtonRotation::OnHover(bool isOver)
{
    if (!GetEnabled())
        return;
    Start();
    Go(isOver ? hover : TE::Vector3{0, 0, 0});
}

void UIButtonRotation::OnSelect(bool isSelected)
{
    if (GetEnabled() && SelectionHovers(isSelected))
        OnHover(isSelected);
}

// ---- Activate and message ----

void UIButtonActivate::OnClick()
{
    // The configured state is applied on each click, not toggled.
    if (IsLive(target))
        OxbelTools::SetActive(target, state);
}

// Re-enabling reports the hover state through OnHover, so a component set to OnMouseOver or
// OnMouseOut can send its message from here without the pointer moving.
void UIButtonMessage::OnEnable()
{
    if (started)
        OnHover(UICamera::IsHovered(GetGameObject()));
}

void UIButtonMessage::OnHover(bool isOver)
{
    if (GetEnabled() && trigger == int32_t(isOver ? Trigger::OnMouseOver : Trigger::OnMouseOut))
        Send();
}

void UIButtonMessage::OnPress(bool isPressed)
{
    if (GetEnabled() && trigger == int32_t(isPressed ? Trigger::OnPress : Trigger::OnRelease))
        Send();
}

// Selection shares the hover triggers: being selected with a controller can send for OnMouseOver,
// and being deselected can send for OnMouseOut under any scheme.
void UIButtonMessage::OnSelect(bool isSelected)
{
    if (GetEnabled() && SelectionHovers(isSelected))
        OnHover(isSelected);
}

void UIButtonMessage::OnClick()
{
    if (GetEnabled() && trigger == int32_t(Trigger::OnClick))
        Send();
}

void UIButtonMessage::OnDoubleClick()
{
    if (GetEnabled() && trigger == int32_t(Trigger::OnDoubleClick))
        Send();
}

void UIButtonMessage::Send()
{
    if (functionName == nullptr || functionName->GetLength() == 0)
        return;
    // The fallback is stored, so later sends go to this object too until target is changed.
    if (!IsLive(target))
        Collector::StoreReference(&target, GetGameObject());
    if (!includeChildren)
    {
        target->SendMessage(functionName, GetGameObject(), TE::SendMessageOptions::DontRequireReceiver);
        return;
    }
    // Every active transform below, target first; each message may change the tree, so each
    // object is checked again before it is sent to.
    Tarnix::ArrayOf<TE::Transform*>* all = target->GetTransform()->GetComponentsInChildren<TE::Transform>(false);
    // This component is tested as well, because a receiver may destroy it and the next send still
    // calls its GetGameObject.
    for (int32_t i = 0; all != nullptr && i < all->GetLength(); ++i)
        if (TE::Transform* at = (*all)[i]; IsLive(at) && IsLive(this))
            at->GetGameObject()->SendMessage(functionName, GetGameObject(), TE::SendMessageOptions::DontRequireReceiver);
}

void RegisterUIButtonReactions(Tarnix::Image* game)
{
    using namespace Tarnix;
    // State that is set at run time stays out of serialization; a saved started flag would stop
    // StartOnce from reading the real resting pose.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    constexpr uint16_t kHandler = MethodAttributes::Private;
    ClassBuilder<UIButtonOffset>(game, "", "UIButtonOffset")
        .Field("tweenTarget", &UIButtonOffset::tweenTarget)
        .Field("hover", &UIButtonOffset::hover)
        .Field("pressed", &UIButtonOffset::pressed)
        .Field("duration", &UIButtonOffset::duration)
        .Field("basePosition", &UIButtonOffset::basePosition, kRunTime)
        .Field("started", &UIButtonOffset::started, kRunTime)
        .Field("pressedFlag", &UIButtonOffset::pressedFlag, kRunTime)
        .Constructor<&UIButtonOffset::Ctor>()
        .Method("Start", &UIButtonOffset::Start, kHandler)
        .Method("OnEnable", &UIButtonOffset::OnEnable, kHandler)
        .Method("OnDisable", &UIButtonOffset::OnDisable, kHandler)
        .Method("OnPress", &UIButtonOffset::OnPress, kHandler)
        .Method("OnHover", &UIButtonOffset::OnHover, kHandler)
        .Method("OnDragOver", &UIButtonOffset::OnDragOver, kHandler)
        .Method("OnDragOut", &UIButtonOffset::OnDragOut, kHandler)
        .Method("OnSelect", &UIButtonOffset::OnSelect, kHandler);
    ClassBuilder<UIButtonScale>(game, "", "UIButtonScale")
        .Field("tweenTarget", &UIButtonScale::tweenTarget)
        .Field("hover", &UIButtonScale::hover)
        .Field("pressed", &UIButtonScale::pressed)
        .Field("duration", &UIButtonScale::duration)
        .Field("baseScale", &UIButtonScale::baseScale, kRunTime)
        .Field("started", &UIButtonScale::started, kRunTime)
        .Constructor<&UIButtonScale::Ctor>()
        .Method("Start", &UIButtonScale::Start, kHandler)
        .Method("OnEnable", &UIButtonScale::OnEnable, kHandler)
        .Method("OnDisable", &UIButtonScale::OnDisable, kHandler)
        .Method("OnPress", &UIButtonScale::OnPress, kHandler)
        .Method("OnHover", &UIButtonScale::OnHover, kHandler)
        .Method("OnSelect", &UIButtonScale::OnSelect, kHandler);
    ClassBuilder<UIButtonRotation>(game, "", "UIButtonRotation")
        .Field("tweenTarget", &UIButtonRotation::tweenTarget)
        .Field("hover", &UIButtonRotation::hover)
        .Field("pressed", &UIButtonRotation::pressed)
        .Field("duration", &UIButtonRotation::duration)
        .Field("baseRotation", &UIButtonRotation::baseRotation, kRunTime)
        .Field("started", &UIButtonRotation::started, kRunTime)
        .Constructor<&UIButtonRotation::Ctor>()
        .Method("Start", &UIButtonRotation::Start, kHandler)
        .Method("OnEnable", &UIButtonRotation::OnEnable, kHandler)
        .Method("OnDisable", &UIButtonRotation::OnDisable, kHandler)
        .Method("OnPress", &UIButtonRotation::OnPress, kHandler)
        .Method("OnHover", &UIButtonRotation::OnHover, kHandler)
        .Method("OnSelect", &UIButtonRotation::OnSelect, kHandler);
    ClassBuilder<UIButtonActivate>(game, "", "UIButtonActivate")
        .Field("target", &UIButtonActivate::target)
        .Field("state", &UIButtonActivate::state)
        .Constructor<&UIButtonActivate::Ctor>()
        .Method("OnClick", &UIButtonActivate::OnClick, kHandler);
    ClassBuilder<UIButtonMessage>(game, "", "UIButtonMessage")
        .Field("target", &UIButtonMessage::target)
        .Field("functionName", &UIButtonMessage::functionName)
        .Field("trigger", &UIButtonMessage::trigger)
        .Field("includeChildren", &UIButtonMessage::includeChildren)
        .Field("started", &UIButtonMessage::started, kRunTime)
        .Method("Start", &UIButtonMessage::Start, kHandler)
        .Method("OnEnable", &UIButtonMessage::OnEnable, kHandler)
        .Method("OnHover", &UIButtonMessage::OnHover, kHandler)
        .Method("OnPress", &UIButtonMessage::OnPress, kHandler)
        .Method("OnSelect", &UIButtonMessage::OnSelect, kHandler)
        .Method("OnClick", &UIButtonMessage::OnClick, kHandler)
        .Method("OnDoubleClick", &UIButtonMessage::OnDoubleClick, kHandler);
}
} // namespace Oxbel
