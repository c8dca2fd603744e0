/*
 * Plays a legacy animation or an animator state forward or in reverse on the kit's unscaled clock,
 * then reports the end and may deactivate the object. The static Play overloads activate the
 * object if asked, find or add the component through Prepare, store the target and call the member
 * Play, which sets the direction and enables the component. Update then advances the target each
 * frame until it reaches its end, and RunFinished disables the component, runs the callbacks and
 * applies the deactivation rule. Most steps can run other scripts, so liveness is checked again
 * after them.
 */
#include "Scripts/Kits/Oxbel/tweens/ActiveAnimation.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Compares contents, not references. Null equals only null, so null and an empty string differ;
// PlayAnimator replaces a null name for that reason.
bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->EqualsUtf16(b->GetChars(), b->GetLength());
}

// Toggle turns the last direction round; any other number counts by its sign (stored fields and
// scripts may pass any).
PlayDirection Resolve(PlayDirection direction, int32_t lastDirection)
{
    if (int32_t(direction) > 0)
        return PlayDirection::Forward;
    if (int32_t(direction) < 0)
        return PlayDirection::Reverse;
    // Any last direction other than Forward, such as that of a component which has not played yet,
    // toggles to Forward.
    return lastDirection == int32_t(PlayDirection::Forward) ? PlayDirection::Reverse : PlayDirection::Forward;
}

// Panels of an object just activated lay out at once, before the first sample moves them.
void RefreshPanels(TE::GameObject* gameObject)
{
    // Each panel is checked as its turn comes, since refreshing an earlier one may have destroyed
    // it.
    Tarnix::ArrayOf<UIPanel*>* panels = gameObject->GetComponentsInChildren<UIPanel>();
    for (int32_t i = 0; panels != nullptr && i < panels->GetLength(); ++i)
        if (IsLive((*panels)[i]))
            (*panels)[i]->ForceRefresh();
}
} // namespace

void ActiveAnimation::Ctor()
{
    // Prepare clears this list without a null check, so it has to exist from construction.
    Collector::StoreReference(&onFinished, EventDelegate::EntryList::New());
    Collector::StoreReference(&stateName, Tarnix::String::New(""));
}

// Reads layer 0 of the animator only; without a live animator the result is 0. A time of 1.3 from
// a state that ran past its end gives 1, and -0.2 gives 0.
float ActiveAnimation::GetPlaybackTime()
{
    if (!IsLive(animator))
        return 0.0f;
    const float time = animator->GetAnimatorStateInfo(0).GetNormalizedTime();
    // NaN counts as the start.
    return time > 1.0f ? 1.0f : (time > 0.0f ? time : 0.0f);
}

// Playing means that the end in the current direction has not been reached: 1 or the clip's length
// going forward, 0 in reverse.
bool ActiveAnimation::GetIsPlaying()
{
    if (!IsLive(legacyAnimation))
    {
        if (!IsLive(animator))
            return false;
        const float time = GetPlaybackTime();
        // Exact comparison is sound because GetPlaybackTime clamps: a forward play at 1.02 reads
        // as exactly 1 and is finished, while a reverse play at 1 still has its whole way to go.
        return lastDirection == int32_t(PlayDirection::Reverse) ? time != 0.0f : time != 1.0f;
    }
    const int32_t count = legacyAnimation->GetStateCount();
    for (int32_t i = 0; i < count; ++i)
    {
        TE::AnimationState* state = legacyAnimation->GetStateAtIndex(i);
        if (!legacyAnimation->IsPlaying(state->GetName()))
            continue;
        // One state short of its end is enough. With a last direction that is neither Forward nor
        // Reverse, any state the animation reports as playing counts.
        if (lastDirection == int32_t(PlayDirection::Forward))
        {
            if (state->GetTime() < state->GetLength())
                return true;
        }
        else if (lastDirection == int32_t(PlayDirection::Reverse))
        {
            if (state->GetTime() > 0.0f)
                return true;
        }
        else
            return true;
    }
    return false;
}

// Jumps to the end in the last direction. No callbacks run from here; Update reports the end when
// it next finds it reached.
void ActiveAnimation::Finish()
{
    if (IsLive(legacyAnimation))
    {
        const int32_t count = legacyAnimation->GetStateCount();
        // Every state is moved, whether it is playing or not.
        for (int32_t i = 0; i < count; ++i)
        {
            TE::AnimationState* state = legacyAnimation->GetStateAtIndex(i);
            if (lastDirection == int32_t(PlayDirection::Forward))
                state->SetTime(state->GetLength());
            else if (lastDirection == int32_t(PlayDirection::Reverse))
                state->SetTime(0.0f);
        }
        // New times show only once sampled, and the engine's own update is off while this
        // component drives the animation.
        legacyAnimation->Sample();
    }
    else if (IsLive(animator))
        animator->Play(stateName, 0, lastDirection == int32_t(PlayDirection::Forward) ? 1.0f : 0.0f);
}

// The opposite of Finish: for a clip of length 2 last played forward, Finish sets the time to 2
// and Rewind to 0; in reverse the two change places.
void ActiveAnimation::Rewind()
{
    if (IsLive(legacyAnimation))
    {
        const int32_t count = legacyAnimation->GetStateCount();
        for (int32_t i = 0; i < count; ++i)
        {
            TE::AnimationState* state = legacyAnimation->GetStateAtIndex(i);
            if (lastDirection == int32_t(PlayDirection::Forward))
                state->SetTime(0.0f);
            else if (lastDirection == int32_t(PlayDirection::Reverse))
                state->SetTime(state->GetLength());
        }
    }
    else if (IsLive(animator))
        animator->Play(stateName, 0, lastDirection == int32_t(PlayDirection::Reverse) ? 1.0f : 0.0f);
}

void ActiveAnimation::Start()
{
    // RunFinished serves both the event list and the receiver, so the receiver and its message are
    // dropped when the list has a valid entry. Otherwise both would be told.
    if (IsLive(finishReceiver) && EventDelegate::IsValid(onFinished))
    {
        Collector::StoreReference(&finishReceiver, static_cast<TE::GameObject*>(nullptr));
        Collector::StoreReference(&finishMessage, static_cast<Tarnix::String*>(nullptr));
    }
}

void ActiveAnimation::Update()
{
    const float dt = UnscaledClock::GetDeltaTime();
    // No time has passed, so nothing can move or finish.
    if (dt == 0.0f)
        return;
    if (IsLive(animator))
    {
        // The clock's step is positive, so playing in reverse means handing the animator a
        // negative one.
        animator->Update(lastDirection == int32_t(PlayDirection::Reverse) ? -dt : dt);
        if (!IsLive(this))
            return;
        if (GetIsPlaying())
            return;
        if (IsLive(animator))
            animator->SetEnabled(false);
        if (!IsLive(this))
            return;
    }
    else if (IsLive(legacyAnimation))
    {
        if (!StepLegacy(dt) || !IsLive(this))
            return;
    }
    else
    {
        // Neither target is alive any more, so the component stops its own updates and reports no
        // end.
        SetEnabled(false);
        return;
    }
    RunFinished();
}

// Moves each playing state by its speed and returns true once none has time left, which includes
// the case where no state was playing at all.
bool ActiveAnimation::StepLegacy(float dt)
{
    bool playing = false;
    const int32_t count = legacyAnimation->GetStateCount();
    for (int32_t i = 0; i < count; ++i)
    {
        TE::AnimationState* state = legacyAnimation->GetStateAtIndex(i);
        if (!legacyAnimation->IsPlaying(state->GetName()))
            continue;
        const float movement = state->GetSpeed() * dt;
        float time = state->GetTime() + movement;
        // The sign of the speed, set by PlayLegacy, gives the direction here, not lastDirection. A
        // speed of 0 takes the forward branch and keeps playing while the time is below the
        // length.
        if (movement < 0.0f)
        {
            if (time > 0.0f)
                playing = true;
            else
                time = 0.0f;
        }
        else
        {
            const float length = state->GetLength();
            // With length 1, time 0.95, speed 1 and a step of 0.1, the sum 1.05 is cut to 1 and
            // the state no longer counts as playing. In reverse, 0.05 - 0.1 is cut to 0 in the
            // same way.
            if (time < length)
                playing = true;
            else
                time = length;
        }
        state->SetTime(time);
    }
    // Sampled once after all the times are set, so the pose takes in every state's new time.
    legacyAnimation->Sample();
    return !playing;
}

void ActiveAnimation::RunFinished()
{
    // Disabled before the callbacks run: one that starts a new play enables the component again,
    // and disabling it afterwards would stop that play.
    SetEnabled(false);
    if (!IsLive(this))
        return;
    if (notifyPending)
    {
        // Cleared before the callbacks for the same reason, since a play started by one of them
        // sets it again for its own end.
        notifyPending = false;
        if (current == nullptr)
        {
            // Lets callbacks see which component has finished. While it is set, another component
            // that reaches its end does not run its own callbacks.
            Collector::StoreReference(&current, this);
            EventDelegate::Execute(onFinished);
            // A callback may have destroyed this component or its receiver.
            if (IsLive(this) && IsLive(finishReceiver) && !Tarnix::IsNullOrEmpty(finishMessage))
                finishReceiver->SendMessage(finishMessage, TE::SendMessageOptions::DontRequireReceiver);
            Collector::StoreReference(&current, static_cast<ActiveAnimation*>(nullptr));
            if (!IsLive(this))
                return;
        }
    }
    // Rule and direction are compared by number, and a rule of 0 never deactivates. The test comes
    // after the callbacks, so one that has started a play the other way has changed lastDirection
    // and the object stays active.
    if (deactivationRule != 0 && deactivationRule == lastDirection)
        OxbelTools::SetActive(GetGameObject(), false);
}

void ActiveAnimation::Play(Tarnix::String* clipName, PlayDirection direction)
{
    // Resolved first, so the two methods below only ever receive Forward or Reverse.
    direction = Resolve(direction, lastDirection);
    if (IsLive(legacyAnimation))
        PlayLegacy(clipName, direction);
    else if (IsLive(animator))
        PlayAnimator(clipName, direction);
}

void ActiveAnimation::PlayLegacy(Tarnix::String* clipName, PlayDirection direction)
{
    SetEnabled(true);
    // This component advances the clip; the engine must not.
    legacyAnimation->SetEnabled(false);
    // Without a name the default clip is started if nothing is playing, and the loop below then
    // applies the direction to every state.
    const bool anyName = Tarnix::IsNullOrEmpty(clipName);
    if (anyName)
    {
        if (!legacyAnimation->GetIsPlaying())
            legacyAnimation->Play();
    }
    else if (!legacyAnimation->IsPlaying(clipName))
        legacyAnimation->Play(clipName);
    const int32_t count = legacyAnimation->GetStateCount();
    for (int32_t i = 0; i < count; ++i)
    {
        TE::AnimationState* state = legacyAnimation->GetStateAtIndex(i);
        if (!anyName && !SameText(state->GetName(), clipName))
            continue;
        // The magnitude is taken first, so a speed left negative by an earlier reverse play does
        // not turn the new direction round.
        state->SetSpeed(std::fabs(state->GetSpeed()) * float(int32_t(direction)));
        // Only a state resting at the end it would run towards is moved to the other end. With
        // length 1, a reverse play from 0 starts at 1, while one from 0.4 runs back from 0.4.
        if (direction == PlayDirection::Reverse && state->GetTime() == 0.0f)
            state->SetTime(state->GetLength());
        else if (direction == PlayDirection::Forward && state->GetTime() == state->GetLength())
            state->SetTime(0.0f);
    }
    lastDirection = int32_t(direction);
    notifyPending = true;
    // Shows the starting pose at once instead of at the next Update.
    legacyAnimation->Sample();
}

void ActiveAnimation::PlayAnimator(Tarnix::String* clipName, PlayDirection direction)
{
    if (clipName == nullptr)
        clipName = Tarnix::String::New("");
    // The component must be enabled too: RunFinished disables it, so a finished state played again
    // starts over below.
    if (GetEnabled() && GetIsPlaying() && SameText(clipName, stateName))
    {
        // A running play turns round where it is.
        lastDirection = int32_t(direction);
        return;
    }
    SetEnabled(true);
    notifyPending = true;
    lastDirection = int32_t(direction);
    Collector::StoreReference(&stateName, clipName);
    // Normalized time: forward starts at 0 and reverse at 1, the end that GetIsPlaying does not
    // take as finished.
    animator->Play(stateName, 0, direction == PlayDirection::Forward ? 0.0f : 1.0f);
}

// Reuses the object's component, so one object carries a single play at a time, and a new play
// replaces the rule of the last.
ActiveAnimation* ActiveAnimation::Prepare(TE::GameObject* gameObject, DeactivationRule disableCondition)
{
    auto* animation = gameObject->GetComponent<ActiveAnimation>();
    if (!IsLive(animation))
        animation = gameObject->AddComponent<ActiveAnimation>();
    if (!IsLive(animation))
        return nullptr;
    animation->deactivationRule = int32_t(disableCondition);
    // Callbacks added for an earlier play must not run at the end of this one. Those meant for the
    // new play are added after Play returns.
    animation->onFinished->Clear();
    return animation;
}

// Returns null when the animation is dead, when its object is inactive and the rule does not
// activate it, or when activation destroys what was to be played.
ActiveAnimation* ActiveAnimation::Play(TE::Animation* animation, Tarnix::String* clipName, PlayDirection direction, ActivationRule enableBeforePlay,
                                       DeactivationRule disableCondition)
{
    if (!IsLive(animation))
        return nullptr;
    TE::GameObject* gameObject = animation->GetGameObject();
    if (!gameObject->GetActiveInHierarchy())
    {
        if (enableBeforePlay != ActivationRule::ActivateThenPlay)
            return nullptr;
        OxbelTools::SetActive(gameObject, true);
        // Enabling runs the object's scripts, which may remove what is played.
        if (!IsLive(animation) || !IsLive(gameObject))
            return nullptr;
        RefreshPanels(gameObject);
        // Refreshing panels can also run scripts, so the animation is checked once more.
        if (!IsLive(animation))
            return nullptr;
    }
    ActiveAnimation* active = Prepare(gameObject, disableCondition);
    if (active == nullptr)
        return nullptr;
    // Stored before the member Play, which picks its path by the live target.
    Collector::StoreReference(&active->legacyAnimation, animation);
    active->Play(clipName, direction);
    // Applies the first pose now; the target is read back from the component because it may have
    // died during the call.
    if (IsLive(active->legacyAnimation))
        active->legacyAnimation->Sample();
    return active;
}

ActiveAnimation* ActiveAnimation::Play(TE::Animation* animation, Tarnix::String* clipName, PlayDirection direction)
{
    return Play(animation, clipName, direction, ActivationRule::DoNothing, DeactivationRule::DoNotDeactivate);
}

// A null name plays the default clip. As with the named overload above, DoNothing means an
// inactive object gives null.
ActiveAnimation* ActiveAnimation::Play(TE::Animation* animation, PlayDirection direction)
{
    return Play(animation, nullptr, direction, ActivationRule::DoNothing, DeactivationRule::DoNotDeactivate);
}

ActiveAnimation* ActiveAnimation::Play(TE::Animator* animator, Tarnix::String* clipName, PlayDirection direction, ActivationRule enableBeforePlay,
                                       DeactivationRule disableCondition)
{
    if (!IsLive(animator))
        return nullptr;
    TE::GameObject* gameObject = animator->GetGameObject();
    // IgnoreInactive goes on with an inactive object and leaves it inactive; the other rules need
    // it active or activate it.
    if (enableBeforePlay != ActivationRule::IgnoreInactive && !gameObject->GetActiveInHierarchy())
    {
        if (enableBeforePlay != ActivationRule::ActivateThenPlay)
            return nullptr;
        OxbelTools::SetActive(gameObject, true);
        if (!IsLive(animator) || !IsLive(gameObject))
            return nullptr;
        RefreshPanels(gameObject);
        if (!IsLive(animator))
            return nullptr;
    }
    ActiveAnimation* active = Prepare(gameObject, disableCondition);
    if (active == nullptr)
        return nullptr;
    Collector::StoreReference(&active->animator, animator);
    active->Play(clipName, direction);
    // A step of zero time applies the state and position just set without moving on from them.
    if (IsLive(active->animator))
        active->animator->Update(0.0f);
    return active;
}

void RegisterActiveAnimation(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = ActiveAnimation;
    // The state of a running play is kept out of serialized data; onFinished, finishReceiver and
    // finishMessage are registered without these flags.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<ActivationRule>(game, "", "ActivationRule");
    ClassBuilder<DeactivationRule>(game, "", "DeactivationRule");
    using LegacyFull = Self* (*)(TE::Animation*, Tarnix::String*, PlayDirection, ActivationRule, DeactivationRule);
    using LegacyNamed = Self* (*)(TE::Animation*, Tarnix::String*, PlayDirection);
    using LegacyDefault = Self* (*)(TE::Animation*, PlayDirection);
    using AnimatorFull = Self* (*)(TE::Animator*, Tarnix::String*, PlayDirection, ActivationRule, DeactivationRule);
    // Play is overloaded, so each registration names the exact signature it means. Start and
    // Update are private but registered by name like the rest.
    ClassBuilder<Self>(game, "", "ActiveAnimation")
        .StaticField("current", &Self::current)
        .Field("onFinished", &Self::onFinished)
        .Field("finishReceiver", &Self::finishReceiver)
        .Field("finishMessage", &Self::finishMessage)
        .Field("legacyAnimation", &Self::legacyAnimation, kRunTime)
        .Field("lastDirection", &Self::lastDirection, kRunTime)
        .Field("deactivationRule", &Self::deactivationRule, kRunTime)
        .Field("notifyPending", &Self::notifyPending, kRunTime)
        .Field("animator", &Self::animator, kRunTime)
        .Field("stateName", &Self::stateName, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_playbackTime", &Self::GetPlaybackTime, RH::kAccessor)
        .Method("get_isPlaying", &Self::GetIsPlaying, RH::kAccessor)
        .Method("Finish", &Self::Finish)
        .Method("Rewind", &Self::Rewind)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private)
        .Method("Play", RH::Member<Self, void(Tarnix::String*, PlayDirection)>(&Self::Play))
        .Method("Play", static_cast<LegacyFull>(&Self::Play))
        .Method("Play", static_cast<LegacyNamed>(&Self::Play))
        .Method("Play", static_cast<LegacyDefault>(&Self::Play))
        .Method("Play", static_cast<AnimatorFull>(&Self::Play));
}
} // namespace Oxbel
