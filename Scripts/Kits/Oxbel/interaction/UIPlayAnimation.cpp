/*
 * Turns an object's pointer, selection, toggle and drag events into plays of one Animation or
 * Animator target. The event handlers test that the component is enabled and that playOn fits,
 * then call Play, which records the wanted state in activated, starts the clip through
 * ActiveAnimation and adds OnFinished to its finish list. When no target was assigned, Start has
 * to find one before an event can play anything. The static current is shared by all components of
 * this class and keeps a second finish from running inside another.
 */
#include "Scripts/Kits/Oxbel/interaction/UIPlayAnimation.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"
#include "Scripts/Kits/Oxbel/tweens/ActiveAnimation.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Must equal the name under which OnFinished is registered below, because Play builds its delegate
// from this string.
constexpr char kAnimationFinishedHandler[] = "OnFinished";
// The right and middle mouse buttons' pointers.
constexpr int32_t kRightMouse = -2, kMiddleMouse = -3;
} // namespace

// Creates the list here so that Play can call onFinished->Count() without a null test.
void UIPlayAnimation::Ctor()
{
    direction = int32_t(PlayDirection::Forward);
    Collector::StoreReference(&onFinished, EventDelegate::EntryList::New());
}

// Reads the static pointer id of the event now being handled, so the answer holds only during that
// event. Hover, selection and drag handlers do not ask it.
bool UIPlayAnimation::IgnoredButton() const
{
    return UICamera::currentPointerID == kRightMouse || UICamera::currentPointerID == kMiddleMouse;
}

void UIPlayAnimation::Awake()
{
    // The button's dragHighlight is copied once, so a later change to it does not reach
    // OnDragOver.
    auto* button = GetGameObject()->GetComponent<UIButton>();
    if (IsLive(button))
        highlightOnDrag = button->dragHighlight;
    DropLegacyReceiver(this);
}

void UIPlayAnimation::Start()
{
    // The child search for an Animator runs only when neither target was assigned, and a found
    // Animator ends the method. A legacy Animation is therefore searched for only when there is no
    // Animator at all.
    started = true;
    // This component plays the targets: the engine must not play them by itself.
    if (!IsLive(animationTarget) && !IsLive(animatorTarget))
        Collector::StoreReference(&animatorTarget, GetGameObject()->GetComponentInChildren<TE::Animator>());
    if (IsLive(animatorTarget))
    {
        if (animatorTarget->GetEnabled())
            animatorTarget->SetEnabled(false);
        return;
    }
    if (!IsLive(animationTarget))
        Collector::StoreReference(&animationTarget, GetGameObject()->GetComponentInChildren<TE::Animation>());
    if (IsLive(animationTarget) && animationTarget->GetEnabled())
        animationTarget->SetEnabled(false);
}

void UIPlayAnimation::OnEnable()
{
    EnablePlayer(this);
}

void UIPlayAnimation::OnDisable()
{
    ListenToToggle(*this, "OnToggle", false);
}

void UIPlayAnimation::OnHover(bool over)
{
    if (!GetEnabled())
        return;
    // The state doubles as the direction: over plays forward, out plays back. IsDual as the second
    // argument makes a dual trigger skip a repeated state, while a one-way trigger replays at each
    // matching event.
    if (PlaysOnHover(playOn, over))
        Play(over, IsDual());
}

void UIPlayAnimation::OnPress(bool pressed)
{
    if (!GetEnabled() || IgnoredButton())
        return;
    if (PlaysOnPress(playOn, pressed))
        Play(pressed, IsDual());
}

void UIPlayAnimation::OnClick()
{
    if (IgnoredButton())
        return;
    // A click has no opposite state, so it plays forward each time, even when activated is already
    // true.
    if (GetEnabled() && IsTrigger(playOn, PlayTrigger::OnClickTrigger))
        Play(true, false);
}

void UIPlayAnimation::OnDoubleClick()
{
    if (IgnoredButton())
        return;
    if (GetEnabled() && IsTrigger(playOn, PlayTrigger::OnDoubleClickTrigger))
        Play(true, false);
}

void UIPlayAnimation::OnSelect(bool selected)
{
    if (!GetEnabled())
        return;
    if (PlaysOnSelect(playOn, selected))
        Play(selected, IsDual());
}

void UIPlayAnimation::OnToggle()
{
    // UIToggle::current names the toggle whose change is being reported; without one there is no
    // state to read and the call is ignored.
    UIToggle* toggle = UIToggle::current;
    if (!GetEnabled() || toggle == nullptr)
        return;
    const bool on = toggle->GetValue();
    if (PlaysOnToggle(playOn, on))
        Play(on, IsDual());
}

void UIPlayAnimation::OnDragOver()
{
    if (!GetEnabled() || !IsDual())
        return;
    // Two cases play forward: the dragged object is this one and has come back over itself, or any
    // drag passes over while highlightOnDrag is set and the trigger is the dual press one. Both go
    // through the difference test, so repeated calls play once.
    PointerState* touch = UICamera::currentPointer;
    const bool dragged = touch != nullptr && touch->draggedObject == GetGameObject();
    if (dragged || (highlightOnDrag && IsTrigger(playOn, PlayTrigger::OnPressTrigger)))
        Play(true, true);
}

void UIPlayAnimation::OnDragOut()
{
    // The hovered object is checked as well, so a drag out reported while the pointer is still on
    // this object does not play back.
    if (GetEnabled() && IsDual() && UICamera::GetHoveredObject() != GetGameObject())
        Play(false, true);
}

void UIPlayAnimation::OnDrop(TE::GameObject*)
{
    if (!GetEnabled() || !IsTrigger(playOn, PlayTrigger::OnPressTrigger))
        return;
    // Only a drop of something else plays back, or one with no current pointer; an object dropped
    // on itself is left alone.
    PointerState* touch = UICamera::currentPointer;
    if (touch == nullptr || touch->draggedObject != GetGameObject())
        Play(false, true);
}

// Plays the clip towards the given state. With onlyIfDifferent, a call that matches activated does
// nothing: while activated is still false, PlayReverse has no effect until a forward play has
// happened.
void UIPlayAnimation::Play(bool forward, bool onlyIfDifferent)
{
    // This comes before activated is written, so a call without a target does not count as a play
    // and the next one is still seen as a change.
    if (!IsLive(animationTarget) && !IsLive(animatorTarget))
        return;
    if (onlyIfDifferent && activated == forward)
        return;
    // Recorded before the deselection below, whose notice can come back here through OnSelect.
    // During a reverse play with a dual trigger, that nested Play(false, true) finds no difference
    // and stops.
    activated = forward;
    if (deselectOnPlay && UICamera::GetSelectedObject() == GetGameObject())
    {
        UICamera::SetSelectedObject(nullptr);
        // Deselecting notifies the object, whose scripts may end this component.
        if (!IsLive(this))
            return;
    }
    // Any stored number counts by its sign.
    const int32_t sign = direction > 0 ? 1 : (direction < 0 ? -1 : 0);
    // For example, a direction of 5 with forward false gives -1, and a direction of 0 stays 0 both
    // ways. When both targets are live, the Animation is the one played.
    const auto playDirection = PlayDirection(forward ? sign : -sign);
    ActiveAnimation* animation =
        IsLive(animationTarget)
            ? ActiveAnimation::Play(animationTarget, clipToPlay, playDirection, ActivationRule(whenInactive), DeactivationRule(deactivateAfter))
            : ActiveAnimation::Play(animatorTarget, clipToPlay, playDirection, ActivationRule(whenInactive), DeactivationRule(deactivateAfter));
    // There may be no animation to follow, and starting one may have ended this component; in both
    // cases nothing more may be touched.
    if (!IsLive(animation) || !IsLive(this))
        return;
    if (restartOnPlay)
        animation->Rewind();
    // With an empty list no handler is added, so this play does not lead to OnFinished.
    if (onFinished->Count() > 0)
        EventDelegate::Add(animation->onFinished, EventDelegate::New(this, Tarnix::String::New(kAnimationFinishedHandler)), true);
}

void UIPlayAnimation::OnFinished()
{
    // A non-null current means a finish is already being run, so this one is dropped, not queued.
    if (current != nullptr)
        return;
    RunFinished(this);
}

void RegisterUIPlayAnimation(Tarnix::Image* game)
{
    using namespace Tarnix;
    // Runtime state is registered as not serialized, so it is not saved with the component's
    // settings.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Self = UIPlayAnimation;
    // The PlayTrigger enum is registered here although UIPlayTween uses it too; that class's
    // registration does not repeat it.
    ClassBuilder<PlayTrigger>(game, "", "PlayTrigger");
    ClassBuilder<Self>(game, "", "UIPlayAnimation")
        .StaticField("current", &Self::current)
        .Field("animationTarget", &Self::animationTarget)
        .Field("animatorTarget", &Self::animatorTarget)
        .Field("clipToPlay", &Self::clipToPlay)
        .Field("playOn", &Self::playOn)
        .Field("direction", &Self::direction)
        .Field("restartOnPlay", &Self::restartOnPlay)
        .Field("deselectOnPlay", &Self::deselectOnPlay)
        .Field("whenInactive", &Self::whenInactive)
        .Field("deactivateAfter", &Self::deactivateAfter)
        .Field("onFinished", &Self::onFinished)
        .Field("legacyReceiver", &Self::legacyReceiver, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyCallback", &Self::legacyCallback, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("started", &Self::started, kRunTime)
        .Field("activated", &Self::activated, kRunTime)
        .Field("highlightOnDrag", &Self::highlightOnDrag, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("OnHover", &Self::OnHover, MethodAttributes::Private)
        .Method("OnPress", &Self::OnPress, MethodAttributes::Private)
        .Method("OnClick", &Self::OnClick, MethodAttributes::Private)
        .Method("OnDoubleClick", &Self::OnDoubleClick, MethodAttributes::Private)
        .Method("OnSelect", &Self::OnSelect, MethodAttributes::Private)
        .Method("OnToggle", &Self::OnToggle, MethodAttributes::Private)
        .Method("OnDragOver", &Self::OnDragOver, MethodAttributes::Private)
        .Method("OnDragOut", &Self::OnDragOut, MethodAttributes::Private)
        .Method("OnDrop", &Self::OnDrop, MethodAttributes::Private)
        .Method("Play", static_cast<void (Self::*)(bool)>(&Self::Play))
        .Method("PlayForward", &Self::PlayForward)
        .Method("PlayReverse", &Self::PlayReverse)
        .Method("Play", static_cast<void (Self::*)(bool, bool)>(&Self::Play))
        .Method("OnFinished", &Self::OnFinished, MethodAttributes::Private);
}
} // namespace Oxbel
