/*
 * Plays the leaves of a blend tree as clip inputs of a mixer. SetClips gives clips to the inputs
 * in node order, UpdateWeights evaluates the tree and finds each leaf's input by its ordinal, and
 * SetChildTimes then moves the weighted clips to the state's time. The last input is left out of
 * the clip range, and SetPoseInputActive switches it.
 */
#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/orvane/BlendTree.h"
#include "Runtime/Director/Core/PlayableGraph.h"

namespace
{
AnimationClipPlayable* ClipInput(const Playable& tree, int32_t index)
{
    // Callers test the result for null before using it.
    return PlayableAs<AnimationClipPlayable>(tree.GetInput(index).source);
}
} // namespace

AnimationBlendTreePlayable::AnimationBlendTreePlayable(int32_t kind) : AnimationMixerPlayable(kind)
{
}

int32_t AnimationBlendTreePlayable::ClipInputCount() const
{
    // Four inputs give three clip inputs; no inputs give 0, not -1.
    return GetInputCount() > 0 ? GetInputCount() - 1 : 0;
}

void AnimationBlendTreePlayable::CreateClipInputs(PlayableGraph& graph, int32_t count)
{
    SetInputCount(count);
    for (int32_t i = 0; i < count; ++i)
    {
        AnimationClipPlayable* clip = graph.CreatePlayable<AnimationClipPlayable>(0);
        clip->SetNodeKind(AnimationClipPlayable::kBlendTreeClipNode);
        PlayableGraph::Connect(clip, 0, this, i);
        // A new clip adds nothing to the mix until UpdateWeights gives it a weight.
        SetInputWeight(i, 0.0f);
    }
}

void AnimationBlendTreePlayable::SetClips(const orvane::BlendTreeConstant& tree, const orvane::StateConstant& state, const orvane::ControllerClipTable& clips)
{
    // Kept for UpdateWeights, which multiplies it into each clip's time scale.
    m_StateSpeed = state.m_Speed;
    m_StateInfo = AnimatorStateInfo{};
    m_StateInfo.name = int32_t(state.m_FullPathID);
    m_StateInfo.path = int32_t(state.m_PathID);
    m_StateInfo.fullPath = int32_t(state.m_NameID);
    m_StateInfo.speed = state.m_Speed;
    m_StateInfo.tag = int32_t(state.m_TagID);
    m_StateInfo.loop = state.m_Loop ? 1 : 0;

    const int32_t inputs = ClipInputCount();
    int32_t assigned = 0;
    for (uint32_t n = 0; n < tree.m_NodeCount && assigned < inputs; ++n)
    {
        const uint32_t clipIndex = tree.m_NodeArray[n]->m_ClipIndex;
        if (clipIndex == orvane::kBlendTreeInnerNode)
            continue;
        if (AnimationClipPlayable* clip = ClipInput(*this, assigned))
        {
            // An index beyond the clip table clears the clip, yet the leaf still takes up its
            // input.
            clip->SetClip(clipIndex < clips.m_Constants.m_Count ? clips.m_Clips[clipIndex] : nullptr);
            clip->SetApplyFootIK(state.m_IKOnFeet);
            clip->SetEventStateInfo(m_StateInfo);
        }
        // Counted even when the input holds no clip playable, so input numbers keep matching leaf
        // ordinals. Nodes in the order inner, leaf, inner, leaf fill inputs 0 and 1.
        ++assigned;
    }
    m_ActiveClipCount = assigned;
    // With five clip inputs and three leaves, inputs 3 and 4 drop the clips of an earlier tree.
    for (int32_t i = assigned; i < inputs; ++i)
        if (AnimationClipPlayable* clip = ClipInput(*this, i))
            clip->SetClip(nullptr);
}

void AnimationBlendTreePlayable::UpdateWeights(const orvane::BlendTreeConstant& tree, const orvane::BlendTreeInput& input, orvane::BlendTreeOutput& output,
                                               orvane::BlendTreeNodeWorkspace& workspace, const orvane::ControllerClipTable& clips, bool mirror,
                                               float cycleOffset)
{
    orvane::EvaluateBlendTree(tree, input, output, workspace, clips.m_Constants);
    const uint32_t limit = uint32_t(m_ActiveClipCount);
    for (uint32_t e = 0; e < output.m_Capacity && e < limit; ++e)
    {
        const orvane::BlendTreeLeaf& leaf = output.m_Leaves[e];
        // The first leaf with clip index -1 ends the list.
        if (leaf.m_ClipIndex == -1)
            break;
        // The leaf's ordinal is the input SetClips gave its clip.
        if (leaf.m_LeafOrdinal >= limit)
            continue;
        const int32_t index = int32_t(leaf.m_LeafOrdinal);
        SetInputWeight(index, leaf.m_Weight);
        if (AnimationClipPlayable* clip = ClipInput(*this, index))
        {
            clip->SetTimeScale(m_StateSpeed * leaf.m_InverseDuration);
            // Two mirrors cancel out: the clip is mirrored when exactly one of the leaf and the
            // argument asks for it.
            clip->SetMirror(leaf.m_Mirror != mirror);
            // The mirror argument shifts the clip by half a cycle: offsets 0.1 and 0.2 give 0.8
            // with it and 0.3 without.
            clip->SetCycleOffset(leaf.m_CycleOffset + cycleOffset + (mirror ? 0.5f : 0.0f));
        }
    }
}

bool AnimationBlendTreePlayable::SetChildTimes(const BlendTreeChildTimes& times)
{
    m_StateInfo.normalizedTime = times.stateTime;
    m_StateInfo.length = times.duration;
    m_StateInfo.speedMultiplier = times.speedMultiplier;
    bool weighted = false;
    for (int32_t i = 0; i < ClipInputCount(); ++i)
    {
        // Relies on weights already set by UpdateWeights; a clip at zero keeps its old time.
        if (GetInputWeight(i) == 0.0f)
            continue;
        // Counted before the clip test, so a positive input without a clip makes the result true.
        // A negative weight does not.
        weighted = weighted || GetInputWeight(i) > 0.0f;
        AnimationClipPlayable* clip = ClipInput(*this, i);
        if (clip == nullptr || clip->GetClip() == nullptr)
            continue;
        // With a time parameter, the old end of the event window becomes its start and times.time
        // its end. Otherwise the end stays and the start becomes -1.
        if (times.timeParameter)
            clip->SetEventWindow(clip->GetEventToTime(), times.time);
        else
            clip->SetEventWindow(-1.0f, clip->GetEventToTime());
        // Times are fractions of a clip, scaled by each clip's own duration: 0.25 on a duration of
        // 2 gives 0.5.
        const float length = clip->GetClip()->GetDuration();
        clip->SetTime(double(times.time * length));
        clip->SetPreviousLocalTime(times.previousTime * length);
        clip->SetEventStateInfo(m_StateInfo);
    }
    return weighted;
}

void AnimationBlendTreePlayable::SetPoseInputActive(bool active)
{
    const int32_t last = GetInputCount() - 1;
    if (last < 0)
        return;
    // Switching off changes only the weight; the pose's hold setting stays as it was.
    SetInputWeight(last, active ? 1.0f : 0.0f);
    if (active)
        if (AnimationPosePlayable* pose = PlayableAs<AnimationPosePlayable>(GetInput(last).source))
            pose->SetHoldPose(true);
}
