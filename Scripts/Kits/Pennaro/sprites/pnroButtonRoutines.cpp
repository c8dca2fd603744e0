/*
 * Runs a button press as a resumable state machine that plays the looks, sounds and events while a
 * pointer is down. MoveNext repeats Step until a step has to wait; the wait is either a frame or a
 * nested tween or timer left in current. The press and its button share activePress and busy: a
 * press works while activePress points at it, and Finish clears both. The tween asks its press the
 * same question, so dropping a press stops both.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroButtonRoutines.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroButton.h"

#include <limits>

namespace Pennaro
{
using Tarnix::Collector;

namespace ButtonRoutineParts
{
template<class T>
T* Make()
{
    return static_cast<T*>(T::StaticClass()->NewObject());
}

// kStart must stay first. New assigns no state, so a fresh press counts on state being 0, just as
// the tween and the wait take 0 as "not begun yet".
enum PressState : int32_t
{
    kStart,
    kPressed,
    kHeld,
    kLeft,
    kBack,
    kClicked,
    kHoldDone,
};
} // namespace ButtonRoutineParts

namespace BR = ButtonRoutineParts;

// --- the press ----------------------------------------------------------------------------------

pnroButtonPress* pnroButtonPress::New(pnroButton* button, int32_t fingerId)
{
    auto* press = BR::Make<pnroButtonPress>();
    Collector::StoreReference(&press->button, button);
    press->fingerId = fingerId;
    return press;
}

// Liveness is tested first so that activePress is read from a live button. A press replaced or
// cleared in activePress turns stale here without being told.
bool pnroButtonPress::IsCurrent()
{
    return IsLive(button) && button->activePress == this;
}

// Finger -1 stands for the mouse; other ids are looked up among the touches. An ended or cancelled
// touch returns before pointer is updated, so the place of release is not tested: inside, as the
// last held step left it, decides between click and no click.
bool pnroButtonPress::FindPointer()
{
    if (fingerId == -1)
    {
        pointer = TE::Input::GetMousePosition();
        return TE::Input::GetMouseButton(0);
    }
    const int32_t count = TE::Input::GetTouchCount();
    if (count == 0)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        TE::Touch touch = TE::Input::GetTouch(i);
        if (touch.m_FingerId != fingerId)
            continue;
        if (touch.m_Phase == TE::TouchPhase::Ended || touch.m_Phase == TE::TouchPhase::Canceled)
            return false;
        pointer = {touch.m_Position.x, touch.m_Position.y, 0.0f};
    }
    return true;
}

// The next state is stored before waiting, so it runs once the tween is over. With pressedScale 1
// both directions would be flat, so Go carries on in the same frame.
pnroButtonPress::Next pnroButtonPress::Tween(float fromFactor, float toFactor, int32_t then)
{
    state = then;
    if (button->pressedScale == 1.0f)
        return Next::Go;
    // Factors apply to the scale captured at the start of the press, not to the current one, so
    // repeated leaving and coming back does not add up.
    pnroButtonScaleTween* tween = pnroButtonScaleTween::New(button, baseScale, fromFactor, toFactor);
    Collector::StoreReference(&tween->owner, this);
    Collector::StoreReference(&current, static_cast<Tarnix::Object*>(tween));
    return Next::Yield;
}

// Call it only while this press is current: otherwise it would clear the busy flag and activePress
// of a newer press.
void pnroButtonPress::Finish()
{
    button->busy = false;
    Collector::StoreReference(&button->activePress, static_cast<pnroButtonPress*>(nullptr));
}

// Clearing current first makes a plain Yield mean "next frame"; a step that waits for a routine
// sets it again. With pressedScale 1 the first call runs kStart, kPressed and kHeld in a row, so
// started and held fire in one frame.
bool pnroButtonPress::MoveNext()
{
    Collector::StoreReference(&current, static_cast<Tarnix::Object*>(nullptr));
    for (;;)
    {
        if (!IsCurrent())
            return false;
        const Next next = Step();
        // A step may yield after one of its events has dropped the press, hence the second check:
        // the routine then ends instead of waiting once more.
        if (next != Next::Go)
            return next == Next::Yield && IsCurrent();
    }
}

pnroButtonPress::Next pnroButtonPress::Step()
{
    pnroButton& b = *button;
    // Every look, sound, event and message is a call out that may destroy the button; one that
    // lets the press go (OnDisable) leaves the step to finish as it began.
    const auto still = [this] { return IsLive(button); };
    switch (state)
    {
    case BR::kStart:
        b.busy = true;
        inside = true;
        // Must be read before the first tween changes the scale, as every later tween multiplies
        // this value.
        baseScale = b.GetTransform()->GetLocalScale();
        return Tween(1.0f, b.pressedScale, BR::kPressed);
    case BR::kPressed:
        state = BR::kHeld;
        b.PlaySound(b.pressSound);
        if (still())
            b.ShowLook(b.pressedSpriteIndex);
        if (still())
            b.Fire(b.pressStartedListeners);
        return Next::Go;
    case BR::kHeld:
    {
        if (!FindPointer())
        {
            // Released on the button: scale back first, then click. The click sound and events
            // therefore come after the tween, not in the frame of the release.
            if (inside)
                return Tween(b.pressedScale, 1.0f, BR::kClicked);
            // Let go outside: leaving gave the normal look already.
            if (IsCurrent())
                Finish();
            return Next::End;
        }
        // The camera can go away during a press, and the ray below needs it, so this raises a null
        // reference instead.
        if (!IsLive(b.viewCamera))
            RaiseNullReference();
        float distance = 0.0f;
        // The ray has no length limit, and the distance it reports is not used further; hit alone
        // is compared with inside.
        const bool hit = b.HitsOwnCollider(b.viewCamera->ScreenPointToRay(pointer), std::numeric_limits<float>::infinity(), &distance);
        if (hit && inside)
        {
            b.Fire(b.whileHeldListeners);
            return Next::Yield;
        }
        // Crossing the edge in either direction waits for its tween before the look and events
        // change. The pointer is not read meanwhile; the next look at it comes after kLeft or
        // kBack has yielded.
        if (!hit && inside)
            return Tween(b.pressedScale, 1.0f, BR::kLeft);
        if (hit && !inside)
            return Tween(1.0f, b.pressedScale, BR::kBack);
        return Next::Yield;
    }
    case BR::kLeft:
        state = BR::kHeld;
        inside = false;
        b.PlaySound(b.leaveSound);
        if (still())
            b.ShowLook(b.normalSpriteIndex);
        if (still())
            b.Fire(b.pressEndedListeners);
        return Next::Yield;
    // Fires the held event itself because it yields, whereas kPressed goes straight on to kHeld
    // and gets its first held event there.
    case BR::kBack:
        state = BR::kHeld;
        inside = true;
        b.PlaySound(b.pressSound);
        if (still())
            b.ShowLook(b.pressedSpriteIndex);
        if (still())
            b.Fire(b.pressStartedListeners);
        if (still())
            b.Fire(b.whileHeldListeners);
        return Next::Yield;
    // The order is fixed: sound, look, message, ended, clicked. Each one needs the button alive
    // but not the press current, so a button disabled by its message still sends the events after
    // it.
    case BR::kClicked:
        state = BR::kHoldDone;
        b.PlaySound(b.clickSound);
        if (still())
            b.ShowLook(b.clickedSpriteIndex);
        if (still() && IsLive(b.messageTarget) && !Tarnix::IsNullOrEmpty(b.messageName))
            b.messageTarget->SendMessage(b.messageName, nullptr, TE::SendMessageOptions::DontRequireReceiver);
        if (still())
            b.Fire(b.pressEndedListeners);
        if (still())
            b.Fire(b.clickedListeners);
        if (!still())
            return Next::End;
        // On an inactive object the hold is skipped: Go leads to kHoldDone at once. If the press
        // was dropped, MoveNext stops before reaching that state.
        if (!IsCurrent() || !b.GetGameObject()->GetActiveInHierarchy())
            return Next::Go;
        // The button stays busy through this wait, as Finish runs after it.
        Collector::StoreReference(&current, static_cast<Tarnix::Object*>(pnroButtonWait::New(b.clickHoldTime)));
        return Next::Yield;
    case BR::kHoldDone:
        // A press let go has its normal look back already.
        if (IsCurrent())
        {
            b.ShowLook(b.normalSpriteIndex);
            // Showing the look can itself drop the press, so it is checked again before Finish.
            if (IsCurrent())
                Finish();
        }
        return Next::End;
    default:
        return Next::End;
    }
}

// --- the tween and the wait ---------------------------------------------------------------------

pnroButtonScaleTween* pnroButtonScaleTween::New(pnroButton* button, TE::Vector3 baseScale, float fromFactor, float toFactor)
{
    // The owner is left for the caller to set; without one, the tween runs on as long as the
    // button lives.
    auto* tween = BR::Make<pnroButtonScaleTween>();
    Collector::StoreReference(&tween->button, button);
    tween->baseScale = baseScale;
    tween->fromFactor = fromFactor;
    tween->toFactor = toFactor;
    return tween;
}

bool pnroButtonScaleTween::MoveNext()
{
    // A press let go takes its tween along: the button's scale is its own again.
    if (!IsLive(button) || (owner != nullptr && !owner->IsCurrent()))
        return false;
    // Real time, so the tween does not depend on scaled game time. The clock starts at the first
    // step, not in New.
    const double now = TE::Time::GetRealtimeSinceStartup();
    if (state == 0)
    {
        state = 1;
        startTime = now;
    }
    // Subtracting as doubles before narrowing keeps small steps exact even when the clock has run
    // for long.
    const float t = float(now - startTime);
    TE::Transform* transform = button->GetTransform();
    // A tween time of 0 fails this test on the first step, so the division below is not reached
    // and the end scale is set at once.
    if (t < button->scaleTweenTime)
    {
        transform->SetLocalScale(baseScale * TE::Mathf::Lerp(fromFactor, toFactor, TE::Mathf::Clamp01(t / button->scaleTweenTime)));
        return true;
    }
    // Written from toFactor directly, so the last scale is exact however far the final frame
    // overshoots.
    transform->SetLocalScale(baseScale * toFactor);
    return false;
}

pnroButtonWait* pnroButtonWait::New(float seconds)
{
    auto* wait = BR::Make<pnroButtonWait>();
    wait->seconds = seconds;
    return wait;
}

// Counts from its first step. With seconds at 0 the difference 0 is not below 0, so it ends there
// without waiting.
bool pnroButtonWait::MoveNext()
{
    const double now = TE::Time::GetRealtimeSinceStartup();
    if (state == 0)
    {
        state = 1;
        startTime = now;
    }
    return now - startTime < double(seconds);
}

void RegisterButtonPress(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // The base carries Current and Reset, but no MoveNext; each routine registers its own.
    ClassBuilder<pnroButtonRoutine>(game, "", "pnroButtonRoutine", TypeAttributes::NotPublic | TypeAttributes::Abstract)
        .Field("current", &pnroButtonRoutine::current, FieldAttributes::Private)
        .Field("state", &pnroButtonRoutine::state, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("get_Current", &pnroButtonRoutine::GetCurrent, RH::kAccessor)
        .Method("Reset", &pnroButtonRoutine::Reset);
    ClassBuilder<pnroButtonPress>(game, "", "pnroButtonPress", TypeAttributes::NotPublic)
        // Registered before the button, which holds its press: scripts see a behaviour.
        .FieldAs("button", &pnroButtonPress::button, TypeOf<TE::MonoBehaviour*>(), FieldAttributes::Private)
        .Field("fingerId", &pnroButtonPress::fingerId, FieldAttributes::Private)
        .Field("baseScale", &pnroButtonPress::baseScale, FieldAttributes::Private)
        .Field("pointer", &pnroButtonPress::pointer, FieldAttributes::Private)
        .Field("inside", &pnroButtonPress::inside, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &pnroButtonPress::MoveNext);
}

void RegisterButtonTimers(Tarnix::Image* game)
{
    using namespace Tarnix;
    // Here the button field is registered with its own type, which the press could not do, so this
    // has to run after the button's registration.
    ClassBuilder<pnroButtonScaleTween>(game, "", "pnroButtonScaleTween", TypeAttributes::NotPublic)
        .Field("button", &pnroButtonScaleTween::button, FieldAttributes::Private)
        .Field("owner", &pnroButtonScaleTween::owner, FieldAttributes::Private)
        .Field("baseScale", &pnroButtonScaleTween::baseScale, FieldAttributes::Private)
        .Field("fromFactor", &pnroButtonScaleTween::fromFactor, FieldAttributes::Private)
        .Field("toFactor", &pnroButtonScaleTween::toFactor, FieldAttributes::Private)
        .Field("startTime", &pnroButtonScaleTween::startTime, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &pnroButtonScaleTween::MoveNext);
    ClassBuilder<pnroButtonWait>(game, "", "pnroButtonWait", TypeAttributes::NotPublic)
        .Field("seconds", &pnroButtonWait::seconds, FieldAttributes::Private)
        .Field("startTime", &pnroButtonWait::startTime, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &pnroButtonWait::MoveNext);
}
} // namespace Pennaro
