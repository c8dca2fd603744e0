/*
 * Gives the blend trees of a state to the mixers' playables, weighs them and moves the state's
 * normalized time on. SetupStatePlayables hands over the clips. UpdateStateTime then has
 * EvaluateStateMotions set the weights and return a length in seconds, turns length and speed into
 * a time step and passes the times to the playables. The isCurrent flag selects the current or the
 * next state's playables and, in UpdateStateTime, its fields in the shared memory and output.
 * ResetStateMixers has the mixers swap after a transition.
 */
#include "Modules/Animation/orvane/StateMachineStates.h"

#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Modules/Animation/orvane/BlendTree.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/StateMachineEvaluation.h"
#include "Modules/Animation/orvane/StateMachineTransitions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane
{
namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

const ControllerClipTable& ClipTable(const StateMachineInput& input)
{
    // One shared empty table lets callers take a reference without testing for null.
    static const ControllerClipTable none;
    return input.m_ClipTable != nullptr ? *input.m_ClipTable : none;
}

// The parameter's slot when the state names one of that type; -1 otherwise.
int32_t ParameterSlot(const StateMachineWorkspace& workspace, uint32_t id, uint32_t type)
{
    if (id == 0)
        return -1;
    const int32_t index = FindValueIndex(workspace.m_Values, id);
    // The type test matters because the slot returned indexes the array of that type; a float's
    // slot used on m_BoolValues would read an unrelated value.
    if (index < 0 || workspace.m_Values->m_ValueArray[index].m_Type != type)
        return -1;
    return int32_t(workspace.m_Values->m_ValueArray[index].m_Index);
}

uint32_t MotionSetCount(const StateConstant& state, const StateMachineMemory& memory)
{
    // The lower count keeps the index valid for both the state's trees and the memory's motion
    // sets.
    return std::min(state.m_SynchronizedLayerCount, memory.m_SynchronizedLayerCount);
}

float MotionSetWeight(const StateMachineInput& input, uint32_t motionSet)
{
    if (input.m_MotionSetWeights != nullptr)
        return input.m_MotionSetWeights[motionSet];
    // Without a weight table only motion set 0 counts, at full weight.
    return motionSet == 0 ? 1.0f : 0.0f;
}
} // namespace

const StateConstant* GetState(const StateMachineConstant& constant, uint32_t index)
{
    return index < constant.m_StateConstantCount ? constant.m_StateConstantArray[index].Get() : nullptr;
}

AnimationStateMachineMixerPlayable* GetMixer(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet)
{
    if (output.m_Mixers == nullptr || motionSet >= memory.m_SynchronizedLayerCount)
        return nullptr;
    return output.m_Mixers[motionSet];
}

AnimationBlendTreePlayable* GetStatePlayable(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet, bool isCurrent)
{
    AnimationStateMachineMixerPlayable* mixer = GetMixer(output, memory, motionSet);
    return mixer != nullptr ? PlayableAs<AnimationBlendTreePlayable>(mixer->GetStatePlayable(isCurrent)) : nullptr;
}

uint32_t CountActiveInputs(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet, bool isCurrent)
{
    // A held interrupted pose stands in for the current state and counts as one input, whatever
    // weights its playable has.
    if (isCurrent && memory.m_InterruptedPoseHeld)
        return 1;
    AnimationStateMachineMixerPlayable* mixer = GetMixer(output, memory, motionSet);
    const Playable* playable = mixer != nullptr ? mixer->GetStatePlayable(isCurrent) : nullptr;
    if (playable == nullptr)
        return 0;
    uint32_t count = 0;
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
        count += playable->GetInputWeight(i) != 0.0f ? 1 : 0;
    return count;
}

void SetupStatePlayables(const StateConstant& state, const StateMachineInput& input, const StateMachineOutput& output, const StateMachineMemory& memory,
                         bool isCurrent)
{
    for (uint32_t i = 0; i < MotionSetCount(state, memory); ++i)
    {
        const BlendTreeConstant* tree = GetBlendTree(state, i);
        AnimationBlendTreePlayable* playable = GetStatePlayable(output, memory, i, isCurrent);
        if (tree != nullptr && playable != nullptr)
            playable->SetClips(*tree, state, ClipTable(input));
    }
}

void ResetStateMixers(const StateMachineOutput& output, StateMachineMemory& memory)
{
    for (uint32_t i = 0; i < memory.m_SynchronizedLayerCount; ++i)
        if (AnimationStateMachineMixerPlayable* mixer = GetMixer(output, memory, i))
            mixer->SwapAfterTransition();
    memory.m_ResetMixers = false;
    // From here CountActiveInputs goes by the current state's real input weights again.
    memory.m_InterruptedPoseHeld = false;
}

float EvaluateStateMotions(const StateConstant& state, const StateMachineInput& input, const StateMachineOutput& output, const StateMachineMemory& memory,
                           StateMachineWorkspace& workspace, bool isCurrent)
{
    bool mirror = state.m_Mirror;
    // A bool parameter named by the state overrides its constant flag; a slot of -1 keeps the
    // constant.
    if (const int32_t slot = ParameterSlot(workspace, state.m_MirrorParamID, kBoolType); slot >= 0)
        mirror = input.m_Values->m_BoolValues[slot];
    float cycleOffset = state.m_CycleOffset;
    if (const int32_t slot = ParameterSlot(workspace, state.m_CycleOffsetParamID, kFloatType); slot >= 0)
        cycleOffset = input.m_Values->m_FloatValues[slot];
    cycleOffset = std::clamp(cycleOffset, 0.0f, 1.0f);

    const uint32_t count = MotionSetCount(state, memory);
    BlendTreeWorkspaceSet* set = workspace.m_BlendTrees;
    float duration = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        AnimationBlendTreePlayable* playable = GetStatePlayable(output, memory, i, isCurrent);
        if (playable == nullptr)
            continue;
        // Done before the tree is looked up, so a motion set without a tree keeps no weight from
        // an earlier evaluation.
        for (int32_t k = 0; k < playable->GetInputCount(); ++k)
            playable->SetInputWeight(k, 0.0f);
        const BlendTreeConstant* tree = GetBlendTree(state, i);
        if (tree == nullptr || set == nullptr || set->m_Count == 0)
            continue;
        // The workspace keeps one scratch set for every motion set: each tree is weighed and
        // read before the next one is.
        const uint32_t scratch = i < set->m_Count ? i : 0;
        BlendTreeInput& treeInput = *set->m_Inputs[scratch];
        BlendTreeOutput& treeOutput = *set->m_Outputs[scratch];
        treeInput.m_Values = workspace.m_Values;
        treeInput.m_Parameters = input.m_Values;
        playable->UpdateWeights(*tree, treeInput, treeOutput, *set->m_Workspaces[scratch], ClipTable(input), mirror, cycleOffset);
        // What the higher motion sets with a motion cover of this one.
        float w = 1.0f;
        for (uint32_t j = i + 1; j < count; ++j)
            if (GetBlendTree(state, j) != nullptr)
                w -= w * MotionSetWeight(input, j);
        // Lengths of 2 s on set 0 (weight 1) and 4 s on set 1 (weight 0.25) give 0.75 * 2 + 0.25 *
        // 4 = 2.5 s, as set 1 covers a quarter of set 0.
        duration += w * (treeOutput.m_Duration * MotionSetWeight(input, i));
    }
    return duration;
}

void UpdateStateTime(const StateConstant& state, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                     StateMachineWorkspace& workspace, bool isCurrent, bool startFromNextTime)
{
    float d = EvaluateStateMotions(state, input, output, memory, workspace, isCurrent);
    // A state without any weighed motion returns 0. One second replaces it, so the divisions below
    // stay defined and its time still advances.
    if (d == 0.0f)
        d = 1.0f;
    if (!isCurrent)
        memory.m_NextStateRawDuration = d;
    const float s = GetStateSpeed(*workspace.m_Values, *input.m_Values, state, input.m_Speed, memory, isCurrent);
    float& duration = isCurrent ? memory.m_CurrentStateDuration : memory.m_NextStateDuration;
    // At speed 0 the infinite duration turns a fixed time offset divided by it into 0.
    duration = s == 0.0f ? kInfinity : d / std::fabs(s);
    // Keeps the sign of the speed, so negative speed runs time backwards. With s = 2, a 0.1 s
    // frame and d = 4 the step is 0.05, which is 0.1 s of a 2 s duration.
    const float delta = s * input.m_DeltaTime / d;

    float& stored = isCurrent ? memory.m_CurrentStateTime : memory.m_NextStateTime;
    LayerRequest* request = input.m_Request;
    float t;
    if (memory.m_PendingStartTime && request != nullptr && request->m_StateID == 0)
    {
        // A normalized time of 0.25 plus 0.5 s of a 2 s duration starts at 0.5; at negative speed
        // the 0.5 s is subtracted and gives 0.
        t = request->m_NormalizedTime + std::copysign(request->m_FixedTime, s) / duration;
        // Set one step back so that previousTime below spans an ordinary frame, not a jump from
        // the old time. Clearing the flag and the fixed time makes the request count once.
        stored = t - delta;
        memory.m_PendingStartTime = false;
        request->m_FixedTime = 0.0f;
    }
    else if (startFromNextTime)
    {
        // Continues from the next state's time in place of the stored one, so a state that was
        // playing as the next one does not restart.
        t = memory.m_NextStateTime + (request != nullptr ? request->m_FixedTime : 0.0f) / duration;
        stored = t - delta;
        if (request != nullptr)
            request->m_FixedTime = 0.0f;
    }
    else
        t = stored + delta;

    const int32_t timeSlot = ParameterSlot(workspace, state.m_TimeParamID, kFloatType);
    BlendTreeChildTimes times;
    // A time parameter replaces only the time the motions are sampled at; stateTime and the stored
    // time keep running on t.
    times.time = timeSlot >= 0 ? input.m_Values->m_FloatValues[timeSlot] : t;
    times.stateTime = t;
    times.previousTime = stored;
    times.duration = duration;
    times.speedMultiplier = isCurrent ? memory.m_CurrentStateSpeed : memory.m_NextStateSpeed;
    times.timeParameter = timeSlot >= 0;
    for (uint32_t i = 0; i < memory.m_SynchronizedLayerCount; ++i)
    {
        AnimationBlendTreePlayable* playable = GetStatePlayable(output, memory, i, isCurrent);
        if (playable == nullptr)
            continue;
        // SetChildTimes stands on the left so that it also runs for states with m_EmptyPose; the
        // other way round, && would skip it.
        const bool poseInput = !playable->SetChildTimes(times) && !state.m_EmptyPose;
        playable->SetPoseInputActive(poseInput);
        output.m_PoseInputOn = poseInput;
    }
    int32_t& messages = isCurrent ? output.m_CurrentStateMessages : output.m_NextStateMessages;
    // Messages already chosen for this state are kept; only the none value is replaced.
    if (messages == kStateMessageNone)
        messages = input.m_ControllerState == 1 ? kEnterMessages : kUpdateMessages;
    // Written last because previousTime above has to read the old value.
    stored = t;
    output.m_IKOnFeet = output.m_IKOnFeet || state.m_IKOnFeet;
}
} // namespace orvane
