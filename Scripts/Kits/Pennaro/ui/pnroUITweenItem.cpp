/*
 * Shrinks or grows an object while its UI item is pressed and brings it back afterwards. Press and
 * release set tweenStart and tweenTarget, and StartTween hands a pnroUITweenStep to the coroutine
 * runner, whose MoveNext calls StepTween for each step. tweenRunning keeps presses and releases
 * from starting a second coroutine: they retarget the running one.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUITweenItem.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIClock.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

namespace Pennaro
{
void pnroUITweenItem::Ctor()
{
    // By default a press shrinks to 90 percent within 0.1 seconds and holds until released.
    pressedScale = TE::Vector3{0.9f, 0.9f, 0.9f};
    duration = 0.1f;
    holdUntilRelease = true;
    tweenTarget = TE::Vector3{1.0f, 1.0f, 1.0f};
    tweenStart = TE::Vector3{1.0f, 1.0f, 1.0f};
}

void pnroUITweenItem::Awake()
{
    // Must be read before OnEnable, which writes restScale back to the transform.
    restScale = GetTransform()->GetLocalScale();
}

void pnroUITweenItem::Subscribe(bool add)
{
    if (!IsLive(boundItem))
        return;
    using Item = pnroUIItem;
    ChangeSubscription(boundItem, &Item::add_PressStarted, &Item::remove_PressStarted, add, HandlerOf<pnroUISignal>(this, "OnTweenPressed", 0));
    ChangePressEndSubscription(boundItem, add, holdUntilRelease, releaseEndsPress, HandlerOf<pnroUISignal>(this, "OnTweenReleased", 0));
}

void pnroUITweenItem::OnEnable()
{
    Subscribe(true);
    // A tween cut short never clears this flag itself; left true, it would keep later presses from
    // starting a coroutine.
    tweenRunning = false;
    tweenElapsed = 0.0f;
    GetTransform()->SetLocalScale(restScale);
}

void pnroUITweenItem::OnTweenPressed()
{
    // No time to tween over: jump straight to the end scale.
    if (duration <= 0.0f)
    {
        GetTransform()->SetLocalScale(pressedScale);
        return;
    }
    // A press during a running tween restarts from rest.
    GetTransform()->SetLocalScale(restScale);
    tweenTarget = pressedScale;
    tweenStart = restScale;
    if (!tweenRunning)
        StartTween();
}

void pnroUITweenItem::OnTweenReleased()
{
    if (duration <= 0.0f)
    {
        GetTransform()->SetLocalScale(restScale);
        return;
    }
    // A running tween carries on towards the new target with its elapsed time.
    tweenTarget = restScale;
    // Starts from the scale reached so far to avoid a jump. With the defaults and rest at 1, a
    // release at 0.04 s starts from 0.96; a step at 0.06 s gives 0.96 + 0.04 * 0.6 = 0.984, and
    // rest is reached at 0.1 s.
    tweenStart = GetTransform()->GetLocalScale();
    if (!tweenRunning)
        StartTween();
}

void pnroUITweenItem::StartTween()
{
    auto* step = static_cast<pnroUITweenStep*>(pnroUITweenStep::StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&step->item, this);
    // Stays true until StepTween reaches the target. Two coroutines at once would both add frame
    // time to tweenElapsed.
    tweenRunning = true;
    StartCoroutine(reinterpret_cast<Tarnix::IEnumerator*>(step));
}

// Returns true while more steps are needed. The first step adds no frame time, so the tween begins
// exactly at tweenStart.
bool pnroUITweenItem::StepTween(bool first)
{
    if (first)
        tweenElapsed = 0.0f;
    else
        tweenElapsed += pnroUIClock::FrameSeconds();
    TE::Transform* transform = GetTransform();
    // Strictly less keeps the ratio below 1 and skips the division for a zero duration. A late
    // step, say 0.12 of 0.1 s, lands on the exact target below.
    if (tweenElapsed < duration)
    {
        transform->SetLocalScale(TE::Vector3::Lerp(tweenStart, tweenTarget, tweenElapsed / duration));
        return true;
    }
    transform->SetLocalScale(tweenTarget);
    tweenRunning = false;
    // Without a hold the way back starts at once; the way back itself ends here, or a rest to
    // rest tween would follow every tenth of a second for good.
    if (holdUntilRelease || tweenTarget == restScale)
        return false;
    // duration may have been set to zero while the tween ran.
    if (duration <= 0.0f)
    {
        transform->SetLocalScale(restScale);
        return false;
    }
    tweenTarget = restScale;
    tweenStart = transform->GetLocalScale();
    // The way back gets a new step object, whose first step resets tweenElapsed, while the current
    // coroutine ends with false.
    StartTween();
    return false;
}

bool pnroUITweenStep::MoveNext()
{
    // The item can be destroyed between steps. done also keeps a finished enumerator finished if
    // it is called again.
    if (done || !IsLive(item))
        return false;
    const bool first = !started;
    started = true;
    done = !item->StepTween(first);
    return !done;
}

void RegisterUITweenItem(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUITweenItem;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<Self>(game, "", "pnroUITweenItem")
        .Field("restScale", &Self::restScale)
        .Field("pressedScale", &Self::pressedScale)
        .Field("duration", &Self::duration)
        .Field("holdUntilRelease", &Self::holdUntilRelease)
        .Field("releaseEndsPress", &Self::releaseEndsPress)
        .Field("tweenRunning", &Self::tweenRunning)
        .Field("tweenTarget", &Self::tweenTarget)
        .Field("tweenStart", &Self::tweenStart)
        .Field("tweenElapsed", &Self::tweenElapsed)
        .Constructor<&Self::Ctor>()
        .Method("get_ReleaseEndsPress", &Self::get_ReleaseEndsPress, RH::kAccessor)
        .Method("set_ReleaseEndsPress", &Self::set_ReleaseEndsPress, RH::kAccessor)
        .Method("Awake", &Self::Awake, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnTweenPressed", &Self::OnTweenPressed, kMessage)
        .Method("OnTweenReleased", &Self::OnTweenReleased, kMessage)
        .Method("StepTween", &Self::StepTween, kMessage);
    // IEnumerator must be declared here, because StartTween casts the step to it for
    // StartCoroutine.
    ClassBuilder<pnroUITweenStep>(game, "", "pnroUITweenStep")
        .Field("item", &pnroUITweenStep::item, FieldAttributes::Private)
        .Field("started", &pnroUITweenStep::started, FieldAttributes::Private)
        .Field("done", &pnroUITweenStep::done, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &pnroUITweenStep::MoveNext)
        .Method("get_Current", &pnroUITweenStep::GetCurrent, RH::kAccessor)
        .Method("Reset", &pnroUITweenStep::Reset);
}
} // namespace Pennaro
