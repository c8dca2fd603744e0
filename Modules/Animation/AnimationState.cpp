#include "Modules/Animation/AnimationState.h"

#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cmath>
#include <cstddef>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/Animation/AnimationState"

namespace
{
int Sign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}
} // namespace

AnimationState::AnimationState()
    : m_Name(kMemAnimation)
    , m_ParentName(kMemAnimation)
{
    m_ClipLink.previous = m_ClipLink.next = nullptr;
    m_ClipLink.owner = this;
}

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_Curves = nullptr;
    UnlinkFromClip();
    if (ScriptingObjectPtr wrapper = m_ScriptHandle.GetTarget())
        *reinterpret_cast<AnimationState**>(reinterpret_cast<char*>(wrapper) + Scripting::kWrapperNativePtrOffset) = nullptr;
    m_ScriptHandle.ReleaseAndClear();
}

// --- Life ---------------------------------------------------------------------------------------

void AnimationState::LinkToClip(AnimationClip& clip)
{
    UnlinkFromClip();
    AnimationClip::LegacyStateList& head = clip.GetLegacyStates();
    m_ClipLink.previous = &head;
    m_ClipLink.next = head.next;
    head.next->previous = &m_ClipLink;
    head.next = &m_ClipLink;
}

void AnimationState::UnlinkFromClip()
{
    if (m_ClipLink.next == nullptr)
        return;
    m_ClipLink.previous->next = m_ClipLink.next;
    m_ClipLink.next->previous = m_ClipLink.previous;
    m_ClipLink.previous = m_ClipLink.next = nullptr;
}

void AnimationState::ReadClip()
{
    const std::pair<float, float> range = m_Clip->GetRange();
    m_ClipStart = range.first;
    m_ClipStop = range.second;
    if (m_Clip->GetEvents().empty())
        m_Flags &= uint16_t(~kHasEvents);
    else
        m_Flags |= kHasEvents;
}

void AnimationState::Init(const char* name, AnimationClip* clip, int32_t wrapMode, bool isClone, double globalTime)
{
    m_Flags = uint16_t(isClone ? (m_Flags | kQueuedClone) : (m_Flags & ~kQueuedClone));
    m_Flags &= uint16_t(~kHasEvents);
    m_Clip = clip;
    if (clip != nullptr)
    {
        LinkToClip(*clip);
        m_Name = name;
        ReadClip();
    }
    m_BlendMode = 0;
    m_FadeLength = 0.0f;
    m_Weight = 0.0f;
    m_WrappedTime = 0.0f;
    m_Time = 0.0;
    m_EventIndex = -1;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = m_EffectiveSpeed = 1.0f;
    m_Flags &= uint16_t(~(kFadeRunning | kEnabled | kStopWhenFaded | kDestroyWhenStopped | kAutoFadeStarted | kPendingDestruction | kNoEventFound));
    m_Flags |= kRefindCursor;
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f);
    m_DirtyMask = kRebuildCurves | kResortStates;
}

void AnimationState::NotifyClipChanged(AnimationClip* clip, AnimationClip::LegacyStateList& states)
{
    for (AnimationClip::LegacyStateList* link = states.next; link != &states;)
    {
        AnimationClip::LegacyStateList* next = link->next;
        // Every node but the head is a state's link.
        AnimationState& state = *static_cast<ClipLink*>(link)->owner;
        if (clip != nullptr)
        {
            state.ReadClip();
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_Flags &= uint16_t(~kHasEvents);
            link->previous = link->next = nullptr;
        }
        state.m_DirtyMask |= kRebuildCurves;
        link = next;
    }
    if (clip == nullptr)
        states.previous = states.next = &states;
}

ScriptingObjectPtr AnimationState::GetScriptObject()
{
    if (ScriptingObjectPtr wrapper = m_ScriptHandle.GetTarget())
        return wrapper;
    ScriptingClassPtr klass = AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimationState);
    ScriptingObjectPtr wrapper = klass != nullptr ? Scripting::InstantiateObject(klass) : nullptr;
    if (wrapper == nullptr)
        return nullptr;
    *reinterpret_cast<AnimationState**>(reinterpret_cast<char*>(wrapper) + Scripting::kWrapperNativePtrOffset) = this;
    m_ScriptHandle.AcquireStrong(wrapper);
    return wrapper;
}

// --- Clock --------------------------------------------------------------------------------------

float AnimationState::WrapTime(float start, float stop, int32_t mode, float t)
{
    if (start <= t && t < stop)
        return t;
    const float a = t - start;
    const float length = stop - start;
    switch (mode)
    {
        case kWrapOnce:
        case kWrapClampForever:
            return t < start ? start : stop;
        case kWrapLoop:
            return start + (a - length * std::floor(a / length));
        case kWrapPingPong:
        {
            const float b = a - 2.0f * length * std::floor(a / (2.0f * length)) - length;
            return start + (length - std::fabs(b));
        }
        default:
            return t;
    }
}

void AnimationState::UpdateStopTime()
{
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = m_Speed >= 0.0f ? m_ClipStop : m_ClipStart;
    else
        m_StopTime = m_Speed >= 0.0f ? INFINITY : -INFINITY;
}

void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time);
    RefindCursorLater();
}

void AnimationState::SetSpeed(float speed)
{
    if (CursorPaused() && speed != 0.0f)
    {
        int direction = speed > 0.0f ? 1 : -1;
        if (m_WrapMode == kWrapPingPong && m_ClipStop > m_ClipStart)
        {
            const double leg = std::floor((m_Time - m_ClipStart) / double(m_ClipStop - m_ClipStart));
            if (std::fmod(std::fabs(leg), 2.0) == 1.0)
                direction = -direction;
        }
        ClearCursorBits();
        m_EventIndex += direction;
    }
    else if (Sign(speed) != Sign(m_Speed))
    {
        RefindCursorLater();
    }
    m_Speed = m_EffectiveSpeed = speed;
    UpdateStopTime();
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time));
    UpdateStopTime();
}

// --- Playing ------------------------------------------------------------------------------------

void AnimationState::SetEnabled(bool enabled)
{
    if (enabled && !IsEnabled())
        m_LastGlobalTime = GetTimeSource().GetCurTime();
    if (enabled)
        m_Flags |= kEnabled;
    else
        m_Flags &= uint16_t(~kEnabled);
}

void AnimationState::Stop()
{
    if ((m_Flags & (kEnabled | kDestroyWhenStopped)) == (kEnabled | kDestroyWhenStopped))
        m_Flags |= kPendingDestruction;
    m_Flags &= uint16_t(~(kEnabled | kFadeRunning | kStopWhenFaded));
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f);
    RefindCursorLater();
}

void AnimationState::SetupFade(bool stopWhenFaded, float target, float length)
{
    const float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    const bool keepRunning = (m_Flags & kFadeRunning) != 0 && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keepRunning)
        m_FadeSpeed = speed;
    if (std::fabs(m_FadeSpeed) <= 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    m_Flags &= uint16_t(~(kFadeRunning | kStopWhenFaded | kAutoFadeStarted));
    m_Flags |= kFadeRunning;
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
}

// --- Frame --------------------------------------------------------------------------------------

AnimationState::UpdateResult AnimationState::UpdateAnimationState(double globalTime, Trelm::Component& owner)
{
    const float dt = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = m_EffectiveSpeed * dt;
    if (delta != 0.0f)
    {
        const double timeBefore = m_Time;
        m_Time += delta;
        const float w0 = m_WrappedTime;
        const float w = w0 + delta;
        const double start = m_ClipStart;
        const double stop = m_ClipStop;
        const double length = stop - start;
        float W = w;
        bool known = true;
        switch (m_WrapMode)
        {
            case kWrapDefault:
                break;
            case kWrapOnce:
            case kWrapClampForever:
                W = float(m_Time < start ? start : (m_Time > stop ? stop : m_Time));
                break;
            case kWrapLoop:
                if (!(m_ClipStart <= w && w < m_ClipStop))
                    W = float(start + (m_Time - start) - length * std::floor((m_Time - start) / length));
                break;
            case kWrapPingPong:
                W = WrapTime(float(m_Time));
                break;
            default:
                TRELM_ERROR("Unknown wrapMode");
                known = false;
                break;
        }
        if (known && (m_Flags & kHasEvents) != 0)
        {
            const EventPass pass{owner, owner.GetInstanceID(), w0, delta >= 0.0f ? 1.0 : -1.0};
            if (FireWindow(pass, timeBefore, w, W) == kGone)
                return kOwnerDestroyed;
        }
        if (m_WrappedTime == w0)
            m_WrappedTime = W;
    }
    return UpdateFading(dt) ? kFadeStopped : kUpdated;
}

// The events crossed by one advance, by wrap mode: at most one wrap or bounce.
AnimationState::FireResult AnimationState::FireWindow(const EventPass& pass, double timeBefore, float w, float W)
{
    const bool forward = m_EffectiveSpeed >= 0.0f;
    const float start = m_ClipStart;
    const float stop = m_ClipStop;
    const float c = pass.cursorTime;
    switch (m_WrapMode)
    {
        case kWrapOnce:
        case kWrapClampForever:
            return FireEvents(pass, forward, float(m_Time), timeBefore, c);
        case kWrapLoop:
        {
            if (start <= w && w < stop)
                return FireEvents(pass, forward, w, timeBefore, c);
            const bool pastStop = w >= stop;
            FireResult result = FireEvents(pass, pastStop, pastStop ? stop : start, timeBefore, c);
            if (result != kContinue)
                return result;
            m_EventIndex = pastStop ? 0 : EventCount() - 1;
            ClearCursorBits();
            const double wrapTime = timeBefore + pass.timeDirection * std::fabs(double(pastStop ? stop - c : c - start));
            return FireEvents(pass, pastStop, W, wrapTime, pastStop ? start : stop);
        }
        case kWrapPingPong:
        {
            const double length = double(stop) - double(start);
            const double legBefore = std::floor((timeBefore - start) / length);
            const double leg = std::floor((m_Time - start) / length);
            const bool even = std::fmod(std::fabs(leg), 2.0) == 0.0;
            const bool legForward = (even && m_EffectiveSpeed >= 0.0f) || (!even && m_EffectiveSpeed < 0.0f);
            if (leg == legBefore)
                return FireEvents(pass, legForward, W, timeBefore, c);
            // A leg running forward begins with a bounce at the start, a backward one at the stop.
            FireResult result = FireEvents(pass, !legForward, legForward ? start : stop, timeBefore, c);
            if (result != kContinue)
                return result;
            const dynamic_array<AnimationEvent>& events = m_Clip->GetEvents();
            if (legForward)
                m_EventIndex = !events.empty() && events[0].time == start ? 1 : 0;
            else
                m_EventIndex = !events.empty() && events[events.size() - 1].time == stop ? EventCount() - 2 : EventCount() - 1;
            ClearCursorBits();
            const double bounceTime = timeBefore + pass.timeDirection * std::fabs(double(legForward ? c - start : stop - c));
            return FireEvents(pass, legForward, W, bounceTime, legForward ? start : stop);
        }
        default:
            return FireEvents(pass, forward, W, timeBefore, c);
    }
}

int32_t AnimationState::EventCount() const
{
    return m_Clip != nullptr ? int32_t(m_Clip->GetEvents().size()) : 0;
}

// Fires from the cursor up to `to`; (refTime, refWrapped) is a point of this advance, from
// which the local time at which an event was passed follows.
AnimationState::FireResult AnimationState::FireEvents(const EventPass& pass, bool forward, float to, double refTime, float refWrapped)
{
    if (m_Clip == nullptr)
        return kTakenOver;
    const float c = pass.cursorTime;
    if ((m_Flags & (kRefindCursor | kNoEventFound)) == kRefindCursor)
    {
        const dynamic_array<AnimationEvent>& events = m_Clip->GetEvents();
        int32_t found = -1;
        if (forward)
        {
            for (int32_t i = 0; i < int32_t(events.size()) && found < 0; ++i)
                if (events[i].time >= c)
                    found = i;
        }
        else
        {
            for (int32_t i = int32_t(events.size()) - 1; i >= 0 && found < 0; --i)
                if (events[i].time <= c)
                    found = i;
        }
        m_EventIndex = found;
        if (found >= 0)
            ClearCursorBits();
        else
            m_Flags = uint16_t((m_Flags & ~kRefindCursor) | kNoEventFound);
    }
    if (m_EventIndex < 0)
        return kContinue;
    const int oldSign = Sign(m_EffectiveSpeed);
    while (m_EventIndex < EventCount())
    {
        // Handlers may change the clip's events: the event is copied before it fires.
        const AnimationEvent event = m_Clip->GetEvents()[m_EventIndex];
        const float t = event.time;
        if (forward ? t > to : t < to)
            break;
        AnimationEvent::FireEvent(event, pass.owner, this, nullptr, nullptr);
        if (Object::IDToPointer(pass.ownerID) != &pass.owner)
            return kGone;
        if (m_Clip == nullptr)
            return kTakenOver;
        if ((m_Flags & (kRefindCursor | kNoEventFound)) == kRefindCursor)
        {
            if (Sign(m_EffectiveSpeed) != oldSign && m_WrappedTime == c)
            {
                m_Time = refTime + pass.timeDirection * std::fabs(double(t) - double(refWrapped));
                m_WrappedTime = t;
                if (m_EffectiveSpeed == 0.0f)
                {
                    m_Flags |= kRefindCursor | kNoEventFound;
                }
                else
                {
                    m_EventIndex += forward ? -1 : 1;
                    ClearCursorBits();
                }
            }
            return kTakenOver;
        }
        m_EventIndex += forward ? 1 : -1;
        if (m_EventIndex < 0)
            return kContinue;
    }
    return kContinue;
}

bool AnimationState::UpdateFading(float dt)
{
    if ((m_Flags & kAutoFadeStarted) == 0 && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        const double overshoot = m_Speed >= 0.0f ? m_Time - (double(m_StopTime) - m_FadeLength) : (double(m_StopTime) + m_FadeLength) - m_Time;
        if (overshoot > 0.0)
        {
            SetupFade(true, 0.0f, m_FadeLength);
            m_Flags |= kAutoFadeStarted;
            return UpdateFadeWeight(m_FadeLength == 0.0f, float(overshoot));
        }
    }
    return (m_Flags & kFadeRunning) != 0 ? UpdateFadeWeight(false, dt) : false;
}

bool AnimationState::UpdateFadeWeight(bool instant, float dt)
{
    m_Weight += m_FadeSpeed * dt;
    const bool complete = instant || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!complete)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags &= uint16_t(~(kFadeRunning | kAutoFadeStarted));
    if ((m_Flags & kStopWhenFaded) == 0)
        return false;
    m_SavedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}
