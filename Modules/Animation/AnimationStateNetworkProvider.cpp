/*
 * Copies the enabled flag, weight and time of an Animation's states into caller-supplied records
 * and back, matched by index alone. GetStates and SetStates both go through AnimationFor, so an
 * object of another type, or a count that is zero, negative or above the number of states, leaves
 * records and states untouched. GetStateCount gives callers the largest count that is accepted.
 */
#include "Modules/Animation/AnimationStateNetworkProvider.h"

#include "Modules/Animation/Animation.h"

#include <cstring>

namespace
{
// The component, or null when object is none (or count is more than its states).
Animation* AnimationFor(Object& object, int count)
{
    if (!object.GetType()->IsDerivedFrom(Animation::GetTypeStatic()))
        return nullptr;
    Animation& animation = static_cast<Animation&>(object);
    return count > 0 && count <= animation.GetStateCount() ? &animation : nullptr;
}
} // namespace

int AnimationStateNetworkProvider::GetStateCount(Object& animation)
{
    return animation.GetType()->IsDerivedFrom(Animation::GetTypeStatic()) ? static_cast<Animation&>(animation).GetStateCount() : 0;
}

void AnimationStateNetworkProvider::GetStates(Object& object, AnimationStateRecord* records, int count)
{
    Animation* animation = AnimationFor(object, count);
    if (animation == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const AnimationState& state = *animation->GetStateAtIndex(i);
        AnimationStateRecord& record = records[i];
        // Gives every byte of the record a defined value, including any the three fields do not
        // cover.
        std::memset(&record, 0, sizeof(record));
        record.enabled = state.IsEnabled() ? 1 : 0;
        // The weight travels as raw bits, so it returns without rounding.
        std::memcpy(&record.weightBits, &state.m_Weight, sizeof(float));
        record.time = float(state.m_Time);
    }
}

void AnimationStateNetworkProvider::SetStates(Object& object, const AnimationStateRecord* records, int count)
{
    Animation* animation = AnimationFor(object, count);
    if (animation == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        AnimationState& state = *animation->GetStateAtIndex(i);
        const AnimationStateRecord& record = records[i];
        state.SetEnabled(record.enabled != 0);
        std::memcpy(&state.m_Weight, &record.weightBits, sizeof(float));
        state.SetTime(record.time);
    }
}
