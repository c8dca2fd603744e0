/*
 * Reorders the three inputs of a layer's mixer when a transition is interrupted or completes,
 * without creating or destroying playables. Interrupt brings the active pose to input 0 and
 * SwapAfterTransition brings the incoming state there, both through Rewire. The mode tells which
 * input is active and so decides which permutation applies. Both operations do no rewiring until
 * all three inputs exist.
 */
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"

#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Director/Core/PlayableGraph.h"

AnimationStateMachineMixerPlayable::AnimationStateMachineMixerPlayable(int32_t kind) : AnimationMixerPlayable(kind)
{
}

void AnimationStateMachineMixerPlayable::SetMode(int32_t mode)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 2, while 4 gives 1.
    m_Mode = ((mode % kInputCount) + kInputCount) % kInputCount;
}

Playable* AnimationStateMachineMixerPlayable::SourceAt(int32_t index) const
{
    // Guards the upper end only, so index must not be negative.
    return index < GetInputCount() ? GetInput(index).source : nullptr;
}

Playable* AnimationStateMachineMixerPlayable::GetStatePlayable(bool current) const
{
    return SourceAt(current ? 0 : 1);
}

Playable* AnimationStateMachineMixerPlayable::GetActivePlayable() const
{
    return SourceAt(m_Mode);
}

void AnimationStateMachineMixerPlayable::Rewire(std::initializer_list<Playable*> sources)
{
    const int32_t count = static_cast<int32_t>(sources.size());
    for (int32_t index = 0; index < count; ++index)
    {
        // All listed inputs are freed before any is connected, because a source often moves from
        // one listed input to another. Callers must therefore read their sources before calling.
        if (SourceAt(index) != nullptr)
            DisconnectInput(index);
    }
    int32_t index = 0;
    for (Playable* source : sources)
    {
        // A null source leaves its input empty but still uses up the index. The kind test comes
        // before the cast, which is valid for animation playables alone.
        if (source != nullptr && PlayableGraph::Connect(source, 0, this, index) && source->GetKind() == 0)
            static_cast<AnimationPlayable*>(source)->ClearInputsChanged();
        ++index;
    }
    // The state machine rewires whenever a transition starts or ends; the animator need not
    // re-bind for it.
    ClearInputsChanged();
}

void AnimationStateMachineMixerPlayable::Interrupt(bool ikOnFeet, bool currentSlotEmpty)
{
    // Recorded ahead of the input check, so it holds even when the mixer is still incomplete.
    m_Interrupt = currentSlotEmpty ? 1 : 0;
    if (GetInputCount() < kInputCount)
        return;
    Playable* held = SourceAt(m_Mode);
    if (AnimationPosePlayable* pose = PlayableAs<AnimationPosePlayable>(held))
        pose->SetIKOnFeet(ikOnFeet);
    // In mode 0 the held pose already plays at input 0.
    if (m_Mode != 0)
    {
        // With inputs {A, B, P} in mode 2, the result is {P, B, A}: the pose plays, B is still
        // being blended in, and A's tree is parked at input 2.
        Playable* current = SourceAt(0);
        Playable* next = SourceAt(1);
        Rewire({ held, next, current });
    }
    SetInputWeight(2, 0.0f);
    m_Mode = 0;
}

void AnimationStateMachineMixerPlayable::SwapAfterTransition()
{
    if (GetInputCount() < kInputCount)
        return;
    // Taken before Rewire disconnects them; afterwards SourceAt would no longer return the old
    // order.
    Playable* first = SourceAt(0);
    Playable* second = SourceAt(1);
    Playable* third = SourceAt(2);
    if (m_Mode != 0)
    {
        // {A, B, P} becomes {B, A, P}. Input 2 is not in the list and keeps the pose.
        Rewire({ second, first });
        // The tree that played before gives up its clips; its last input is its pose.
        if (first != nullptr)
        {
            // Stops one short of the end: with four inputs it clears 0 to 2 and leaves the pose at
            // 3.
            for (int32_t i = 0; i + 1 < first->GetInputCount(); ++i)
            {
                first->SetInputWeight(i, 0.0f);
                if (AnimationClipPlayable* clip = PlayableAs<AnimationClipPlayable>(first->GetInput(i).source))
                    clip->SetClip(nullptr);
            }
        }
    }
    else
    {
        // Undoes the order Interrupt left: {P, B, A} becomes {B, A, P}, so the pose is back at
        // input 2, which mode 2 names.
        Rewire({ second, third, first });
        m_Mode = 2;
        if (AnimationPosePlayable* pose = PlayableAs<AnimationPosePlayable>(first))
            pose->SetIKOnFeet(false);
    }
    SetInputWeight(1, 0.0f);
    SetInputWeight(2, 0.0f);
}
