/*
 * Moves a normalised factor along with the clock, shapes it and hands it to the derived class.
 * Start, Update, FixedUpdate and Play all lead to UpdateTween, which adds the signed stepPerSecond
 * times the frame's time and then calls Sample or, for a Once tween past an end, RunFinish. Sample
 * applies the easing, then the curve, then ApplyFactor. The sign of stepPerSecond is the
 * direction, and its size follows duration through GetStepPerSecond. Sampling may destroy the
 * tweener, so code that goes on to disable it checks IsLive first.
 */
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Keyframe.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <cmath>
#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr float kPi = 3.14159265358979323846f;

EventDelegate::EntryList* NewEntryList()
{
    return EventDelegate::EntryList::New();
}

float Clamp01(float x)
{
    // NaN stays NaN here; Sample holds it to 0 below.
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}
} // namespace

// Slopes of 1 at both inside ends make the cubic between the keys a straight line, so this curve
// passes the eased value through unchanged: 0.25 gives 0.25. A new curve is made for each caller,
// so editing one tween's curve leaves the others alone.
TE::AnimationCurve* NewDefaultTweenCurve()
{
    auto* keys = Tarnix::ArrayOf<TE::Keyframe>::New(2);
    (*keys)[0] = TE::Keyframe::Make(0.0f, 0.0f, 0.0f, 1.0f);
    (*keys)[1] = TE::Keyframe::Make(1.0f, 1.0f, 1.0f, 0.0f);
    return TE::AnimationCurve::New(keys);
}

void UITweener::Ctor()
{
    Collector::StoreReference(&curve, NewDefaultTweenCurve());
    useUnscaledTime = true;
    duration = 1.0f;
    Collector::StoreReference(&onFinished, NewEntryList());
    timeScale = 1.0f;
    // Holds until GetStepPerSecond finds duration different from cachedDuration; its positive sign
    // makes a new tween run forward.
    stepPerSecond = 1000.0f;
}

float UITweener::GetStepPerSecond()
{
    // Avoids the division by zero. The cache and the stored rate are left alone, so a later
    // non-zero duration still finds the old sign.
    if (duration == 0.0f)
        return 1000.0f;
    // Recomputed only after duration changes, so a write to duration in the middle of a run takes
    // effect at the next step and keeps the direction. With stepPerSecond -1 and a new duration of
    // 0.5 the rate becomes -2.
    if (cachedDuration != duration)
    {
        cachedDuration = duration;
        const float magnitude = std::fabs(1.0f / duration);
        stepPerSecond = stepPerSecond < 0.0f ? -magnitude : magnitude;
    }
    return stepPerSecond;
}

void UITweener::SetFactor(float value)
{
    factor = Clamp01(value);
}

void UITweener::Reset()
{
    // Both ends take the target's present value, which gives a tween without movement until they
    // are edited. A started tween keeps the ends it is using.
    if (!started)
    {
        CaptureFrom();
        CaptureTo();
    }
}

void UITweener::Start()
{
    // The first call only sets startTime and, when there is no delay, samples the starting value,
    // so the target does not wait for the next update.
    UpdateTween();
}

void UITweener::Update()
{
    if (!useFixedUpdate)
        UpdateTween();
}

// Counterpart of Update: useFixedUpdate picks which of the two drives the tween, so no time is
// counted twice.
void UITweener::FixedUpdate()
{
    if (useFixedUpdate)
        UpdateTween();
}

void UITweener::OnDisable()
{
    // The next run measures the delay afresh and begins with a step of 0. The factor and direction
    // stay, so it goes on from where it stopped.
    started = false;
}

void UITweener::UpdateTween()
{
    // The fixed step takes precedence over useUnscaledTime and reads the scaled clock.
    const bool unscaled = useUnscaledTime && !useFixedUpdate;
    float delta = unscaled ? UnscaledClock::GetDeltaTime() : TE::Time::GetDeltaTime();
    const float time = unscaled ? UnscaledClock::GetTime() : TE::Time::GetTime();
    if (!started)
    {
        started = true;
        startTime = time + delay;
        // Time that passed before the start must not count, or a long first frame would skip part
        // of the run.
        delta = 0.0f;
    }
    // A NaN start (from a NaN delay) compares false here and the tween runs at once.
    if (time < startTime)
        return;
    // With a duration of 2 and a timeScale of 1 the rate is 0.5, so a frame of 0.1 seconds adds
    // 0.05. A duration of 0 adds a whole run in one step.
    factor += duration == 0.0f ? 1.0f : GetStepPerSecond() * delta * timeScale;
    // Stored numbers beyond reason (NaN, infinities) end the run at its end rather than loop.
    if (!std::isfinite(factor))
        factor = GetStepPerSecond() < 0.0f ? 0.0f : 1.0f + (style == int32_t(Style::Once) ? 1.0f : 0.0f);
    if (style == int32_t(Style::Loop))
    {
        // Drops the whole runs and keeps the remainder, so the rhythm survives a long frame: 2.3
        // becomes 0.3.
        if (factor > 1.0f)
            factor -= std::floor(factor);
    }
    else if (style == int32_t(Style::PingPong))
    {
        if (factor > 1.0f)
        {
            // The overshoot is turned back from the end: 1.2 becomes 0.8, and the rate changes
            // sign.
            factor = 1.0f - (factor - std::floor(factor));
            stepPerSecond = -stepPerSecond;
        }
        else if (factor < 0.0f)
        {
            // The same at the lower end: -0.2 becomes 0.2. The floor below keeps a long step in
            // range, so -1.3 becomes 0.3.
            factor = -factor;
            factor -= std::floor(factor);
            stepPerSecond = -stepPerSecond;
        }
    }
    // The bounds are strict: a factor that lands exactly on 1 or 0 is sampled as an ordinary step,
    // and the next step finishes the run. That is why a non-finite factor running forward is set
    // to 2 for Once above.
    if (style == int32_t(Style::Once) && (duration == 0.0f || factor > 1.0f || factor < 0.0f))
        RunFinish();
    else
        Sample(factor, false);
}

void UITweener::RunFinish()
{
    factor = Clamp01(factor);
    Sample(factor, true);
    // The sample calls out to the member's target: this tweener may be gone.
    if (!IsLive(this))
        return;
    // Disabled before the callbacks run, so one that starts this tweener again is not undone
    // afterwards.
    SetEnabled(false);
    // A callback may drive this tweener to its end again while current still names it; returning
    // here keeps the finish list from running inside itself.
    if (current == this)
        return;
    // Remembered because one tween's callback can finish another; the outer tween is current again
    // once the inner one is done.
    UITweener* before = current;
    Collector::StoreReference(&current, this);
    if (onFinished != nullptr)
    {
        EventDelegate::EntryList* running = onFinished;
        // Publishing the running list lets RemoveOnFinished and Begin, when called from a
        // callback, take entries out before the loop below puts them back.
        Collector::StoreReference(&finishingList, running);
        // Subscriptions made by the callbacks go into this fresh list and do not run in the
        // present pass.
        Collector::StoreReference(&onFinished, NewEntryList());
        EventDelegate::Execute(running);
        for (int32_t i = 0; i < running->Count(); ++i)
        {
            EventDelegate* entry = (*running)[i];
            // Lasting entries return to the new list; one-shot and null entries are dropped here.
            if (entry != nullptr && !entry->oneShot)
                EventDelegate::Add(onFinished, entry, false);
        }
        Collector::StoreReference(&finishingList, static_cast<EventDelegate::EntryList*>(nullptr));
    }
    if (IsLive(finishReceiver) && finishMessage != nullptr && finishMessage->GetLength() > 0)
        finishReceiver->SendMessage(finishMessage, this, TE::SendMessageOptions::DontRequireReceiver);
    Collector::StoreReference(&current, before);
}

void UITweener::SetOnFinished(EventDelegate::Callback* callback)
{
    EventDelegate::Set(onFinished, callback);
}

void UITweener::SetOnFinished(EventDelegate* entry)
{
    EventDelegate::Set(onFinished, entry);
}

void UITweener::AddOnFinished(EventDelegate::Callback* callback)
{
    EventDelegate::Add(onFinished, callback);
}

void UITweener::AddOnFinished(EventDelegate* entry)
{
    EventDelegate::Add(onFinished, entry);
}

void UITweener::RemoveOnFinished(EventDelegate* entry)
{
    // During a finish the entry may be in the running list alone, so both lists are searched;
    // otherwise RunFinish would subscribe it again.
    if (onFinished != nullptr)
        onFinished->Remove(entry);
    if (finishingList != nullptr)
        finishingList->Remove(entry);
}

void UITweener::Finish()
{
    if (!GetEnabled())
        return;
    // Unlike RunFinish, this leaves factor as it is and runs neither the finish list nor
    // finishMessage.
    Sample(stepPerSecond > 0.0f ? 1.0f : 0.0f, true);
    if (IsLive(this))
        SetEnabled(false);
}

float UITweener::Bounce(float x)
{
    constexpr float k = 7.5625f;
    if (x < 0.363636f)
        return k * x * x;
    if (x < 0.727272f)
    {
        x -= 0.545454f;
        return k * x * x + 0.75f;
    }
    if (x < 0.90909f)
    {
        x -= 0.818181f;
        return k * x * x + 0.9375f;
    }
    x -= 0.9545454f;
    return k * x * x + 0.984375f;
}

void UITweener::Sample(float value, bool isFinished)
{
    float x = value == value ? Clamp01(value) : 0.0f;
    switch (Easing(easing))
    {
    case Easing::EaseIn:
        // A quarter sine that starts slowly: 0.5 gives about 0.293, and about 0.086 when steeper
        // squares it.
        x = 1.0f - std::sin(0.5f * kPi * (1.0f - x));
        if (steeper)
            x *= x;
        break;
    case Easing::EaseOut:
        x = std::sin(0.5f * kPi * x);
        if (steeper)
        {
            // Squares the distance left to 1, so 0.5 goes from about 0.707 to about 0.914.
            x = 1.0f - x;
            x = 1.0f - x * x;
        }
        break;
    case Easing::EaseInOut:
        // Slow at both ends and symmetrical about 0.5: 0.25 gives about 0.091.
        x -= std::sin(2.0f * kPi * x) / (2.0f * kPi);
        if (steeper)
        {
            // Maps to -1..1 and squares the distance to the nearer end, keeping the sign; the
            // 0.091 above becomes about 0.017.
            const float t = x * 2.0f - 1.0f;
            const float s = t >= 0.0f ? 1.0f : -1.0f;
            const float u = 1.0f - std::fabs(t);
            x = 0.5f + 0.5f * s * (1.0f - u * u);
        }
        break;
    // BounceIn bounces near the end of the run. BounceOut is the same shape turned half round,
    // with the bounces near the start.
    case Easing::BounceIn: x = Bounce(x); break;
    case Easing::BounceOut: x = 1.0f - Bounce(1.0f - x); break;
    default: break;
    }
    // The result is not clamped, so a curve may pass 0 or 1; without a curve the eased value is
    // used as it is.
    if (curve != nullptr)
        x = curve->Evaluate(x);
    ApplyFactor(x, isFinished);
}

void UITweener::Play(bool forward)
{
    // Read through the getter so that the cache matches duration before the sign is set; otherwise
    // a later refresh would be the first to see the new duration.
    const float magnitude = std::fabs(GetStepPerSecond());
    stepPerSecond = forward ? magnitude : -magnitude;
    if (!GetEnabled())
    {
        SetEnabled(true);
        // Only a disabled tween waits for its delay again; a running one just turns round where it
        // is.
        started = false;
    }
    if (IsLive(this))
        UpdateTween();
}

void UITweener::Rewind()
{
    started = false;
    // The beginning of a backward run is 1. The enabled state is untouched, so a disabled tween
    // shows its beginning without running.
    factor = GetStepPerSecond() < 0.0f ? 1.0f : 0.0f;
    Sample(factor, false);
}

void UITweener::Toggle()
{
    // Away from 0 the present direction is reversed; at 0 there is nothing to run back to, so the
    // tween goes forward. The next update takes the first step.
    if (factor > 0.0f)
        stepPerSecond = -GetStepPerSecond();
    else
        stepPerSecond = std::fabs(GetStepPerSecond());
    SetEnabled(true);
}

UITweener* UITweener::Begin(TE::GameObject* gameObject, Tarnix::Class* klass, float duration, float delay)
{
    if (!IsLive(gameObject))
        return nullptr;
    auto* tween = static_cast<UITweener*>(gameObject->GetTransform()->GetComponentThroughSlot(klass));
    // A tweener with another group number belongs to someone else's animation and must not be
    // reset, so the object's other components are searched for one in group 0.
    if (IsLive(tween) && tween->group != 0)
    {
        tween = nullptr;
        // An array of the member's own class: its elements are read as references.
        Tarnix::Array* all = gameObject->GetComponentsInternal(klass->GetTypeObject(), true, false, true, false, nullptr);
        for (int32_t i = 0; all != nullptr && i < all->GetLength(); ++i)
            if (auto* candidate = static_cast<UITweener*>(*static_cast<Tarnix::Object**>(all->GetElementAddress(i, sizeof(Tarnix::Object*))));
                IsLive(candidate) && candidate->group == 0)
            {
                tween = candidate;
                break;
            }
    }
    if (!IsLive(tween))
    {
        tween = static_cast<UITweener*>(gameObject->AddComponent(klass->GetTypeObject()));
        if (!IsLive(tween))
        {
            const std::string text = std::string("Unable to add ") + klass->GetName() + " to " +
                                     Tarnix::Utf8Of(OxbelTools::GetHierarchyPath(gameObject));
            TE::Debug::LogError(Tarnix::String::New(text.c_str()), gameObject);
            return nullptr;
        }
    }
    // A reused tweener loses its old timing, style, curve and listeners, but keeps easing,
    // steeper, timeScale and its choice of clock.
    tween->started = false;
    tween->factor = 0.0f;
    tween->duration = duration;
    // Set together with stepPerSecond, so GetStepPerSecond sees no change and the forward rate
    // below stands.
    tween->cachedDuration = duration;
    tween->delay = delay;
    tween->stepPerSecond = duration > 0.0f ? std::fabs(1.0f / duration) : 1000.0f;
    tween->style = int32_t(Style::Once);
    Collector::StoreReference(&tween->curve, NewDefaultTweenCurve());
    Collector::StoreReference(&tween->finishReceiver, static_cast<TE::GameObject*>(nullptr));
    Collector::StoreReference(&tween->finishMessage, static_cast<Tarnix::String*>(nullptr));
    if (tween->onFinished != nullptr)
        tween->onFinished->Clear();
    else
        Collector::StoreReference(&tween->onFinished, NewEntryList());
    // When Begin is called from this tweener's own finish callback, emptying the running list
    // stops RunFinish from putting the old listeners back.
    if (tween->finishingList != nullptr)
        tween->finishingList->Clear();
    tween->SetEnabled(true);
    return tween;
}

void UITweener::EndAtOnceIfInstant(float duration)
{
    // The second test catches NaN, for which the first is false.
    if (duration <= 0.0f || duration != duration)
    {
        Sample(1.0f, true);
        if (IsLive(this))
            SetEnabled(false);
    }
}

void RegisterUITweener(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UITweener;
    // Marks state of the current run, which is not saved with the component.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<PlayDirection>(game, "", "PlayDirection");
    // Play is registered twice: the form without a parameter is PlayOld, marked obsolete, and the
    // other takes the direction.
    ClassBuilder<Self>(game, "", "UITweener")
        .StaticField("current", &Self::current)
        .Field("easing", &Self::easing)
        .Field("style", &Self::style)
        .Field("curve", &Self::curve)
        .Field("useUnscaledTime", &Self::useUnscaledTime)
        .Field("delay", &Self::delay)
        .Field("duration", &Self::duration)
        .Field("steeper", &Self::steeper)
        .Field("group", &Self::group)
        .Field("useFixedUpdate", &Self::useFixedUpdate)
        .Field("onFinished", &Self::onFinished)
        .Field("finishReceiver", &Self::finishReceiver)
        .Field("finishMessage", &Self::finishMessage)
        .Field("timeScale", &Self::timeScale, kRunTime)
        .Field("started", &Self::started, kRunTime)
        .Field("startTime", &Self::startTime, kRunTime)
        .Field("cachedDuration", &Self::cachedDuration, kRunTime)
        .Field("stepPerSecond", &Self::stepPerSecond, kRunTime)
        .Field("factor", &Self::factor, kRunTime)
        .Field("finishingList", &Self::finishingList, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_stepPerSecond", &Self::GetStepPerSecond, RH::kAccessor)
        .Method("get_factor", &Self::GetFactor, RH::kAccessor)
        .Method("set_factor", &Self::SetFactor, RH::kAccessor)
        .Method("get_direction", &Self::GetDirection, RH::kAccessor)
        .Method("Reset", &Self::Reset, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private)
        .Method("FixedUpdate", &Self::FixedUpdate, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("SetOnFinished", RH::Member<Self, void(EventDelegate*)>(&Self::SetOnFinished))
        .Method("AddOnFinished", RH::Member<Self, void(EventDelegate*)>(&Self::AddOnFinished))
        .Method("RemoveOnFinished", &Self::RemoveOnFinished)
        .Method("Finish", &Self::Finish)
        .Method("Sample", &Self::Sample)
        .Method("Bounce", &Self::Bounce)
        .Method("Play", &Self::PlayOld)
        .MemberAttribute([] { return ObsoleteAttribute::New("Use PlayForward() instead"); })
        .Method("PlayForward", &Self::PlayForward)
        .Method("PlayReverse", &Self::PlayReverse)
        .Method("Play", &Self::Play)
        .Method("Rewind", &Self::Rewind)
        .Method("Toggle", &Self::Toggle);
}
} // namespace Oxbel
