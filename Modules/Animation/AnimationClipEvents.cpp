// The events a clip crosses in one evaluation step of an animator, cycle by cycle for a looping
// clip, fired into the animated game object's behaviours.

#include "Modules/Animation/AnimationClip.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Logging/LogTiers.h"

#include <cmath>

#define TRELM_LOG_SOURCE "Modules/Animation/AnimationClip"

namespace
{
// A step may cross more cycles than this (a near-zero length): only the last ones fire.
constexpr double kMaxCyclesPerWindow = 1000.0;
} // namespace

void AnimationClip::FireAnimationEvents(const ClipEventWindow& window, Component& target)
{
    AnimationClip* const clip = window.clip;
    const float current = window.currentTime, previous = window.previousTime;
    const bool forward = current > previous && !std::signbit(window.speed);
    const bool backward = current < previous;
    if (clip == nullptr || (!forward && !backward) || clip->m_Events.empty())
        return;
    const float length = clip->GetDuration();
    double cycles = 1.0;
    if (current >= length && length != 0.0f && clip->IsLooping())
        cycles = std::floor(double(current) / double(length)) + 1.0;
    if (!(cycles >= 1.0) || !std::isfinite(cycles))
        return;
    double first = 0.0;
    if (cycles > kMaxCyclesPerWindow)
    {
        first = cycles - kMaxCyclesPerWindow;
        TRELM_WARNING_OBJECT(clip->GetInstanceID(),
            "The animation clip '%s' crossed %.0f cycles in one step; only the events of the last %.0f are fired.", clip->GetName(), cycles,
            kMaxCyclesPerWindow);
    }
    const int count = int(cycles - first);
    const int32_t clipID = clip->GetInstanceID(), targetID = target.GetInstanceID();
    const dynamic_array<AnimationEvent>& events = clip->m_Events;
    const size_t eventCount = events.size();
    // Each firing may destroy the clip or the target, or change the events: the walk ends there.
    auto fire = [&](size_t index) {
        AnimationEvent::FireEvent(events[index], target, nullptr, &window.stateInfo, &window.clipInfo);
        return Object::StillExists(clipID, clip) && Object::StillExists(targetID, &target) && clip->m_Events.size() == eventCount;
    };
    for (int n = 0; n < count; ++n)
    {
        const float offset = length * float(first + n);
        const bool skipCycleStart = n == count - 1 && cycles > 1.0 && window.includeCycleStart == 0;
        if (forward)
        {
            for (size_t i = 0; i < eventCount; ++i)
            {
                if (skipCycleStart && events[i].time == 0.0f)
                    continue;
                const float time = offset + events[i].time;
                if (previous < time && time <= current && !fire(i))
                    return;
                if (time > current)
                    break;
            }
        }
        else
        {
            for (size_t i = eventCount; i-- > 0;)
            {
                const float time = events[i].time - offset;
                if (current <= time && time < previous && !fire(i))
                    return;
                if (time <= current)
                    break;
            }
        }
    }
}
