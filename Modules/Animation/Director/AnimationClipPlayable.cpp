/*
 * Plays one clip: local times become clip seconds, the curves are sampled there, and values, root
 * motion and a human pose go to the stream. Allocate finds the clip's maps in the animation set
 * and makes the sampling memory; without them the passes write no values. ProcessRootMotion takes
 * the samples and ProcessAnimation reuses them, running the root-motion pass itself when
 * m_MotionSampled is 0. CollectAnimationEvents builds an event window from the same local times
 * unless one was set from outside. A callback from the clip drops the sampling data, which a later
 * Allocate makes again.
 */
#include "Modules/Animation/Director/AnimationClipPlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/ClipSampling.h"
#include "Modules/Animation/orvane/ClipValues.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/ValueArrayBlend.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cmath>
#include <new>

namespace
{
// How far an activation moves the event window's start back, so an event exactly at the
// start fires.
constexpr float kActivationNudge = 1e-6f;

// Null means that no values are to be written, and both passes test for it. The input's own
// defaults come before the context's.
const orvane::ValueArray* ChooseDefaults(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input)
{
    if (input.leaveOutDefaults)
        return nullptr;
    return input.defaultValues != nullptr ? input.defaultValues : context.defaultValues;
}
// A clip the set left out has no maps, whatever slots the other clips gave the set.
bool HasSlotMaps(const orvane::AnimationSetClip& entry, const orvane::AnimationSet& set)
{
    const bool anyMap = entry.m_PositionMap != nullptr || entry.m_QuaternionMap != nullptr || entry.m_ScaleMap != nullptr ||
                        entry.m_FloatMap != nullptr || entry.m_IntMap != nullptr;
    // In a set without any slots no clip can have maps, so the entry still counts. With slots but
    // no maps the clip is refused, and Allocate leaves m_Maps null.
    return anyMap || set.m_Constant == nullptr || set.m_Constant->m_Count == 0;
}
} // namespace

AnimationClipPlayable::AnimationClipPlayable(int32_t kind) : AnimationPlayable(kind)
{
}

AnimationClipPlayable::~AnimationClipPlayable()
{
    Deallocate();
}

ScriptingClassPtr AnimationClipPlayable::GetScriptingClass() const
{
    return AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimationClipPlayable);
}

Object* AnimationClipPlayable::GetAsset() const
{
    return m_Clip;
}

// The old time must be read before the base stores the new one. Two calls in one frame leave the
// first call's time as the previous time.
void AnimationClipPlayable::SetTime(double time)
{
    m_PreviousLocalTime = static_cast<float>(GetTime());
    AnimationPlayable::SetTime(time);
}

// When the time was set this frame, SetTime has already recorded the previous time; recording
// again would put the new time in its place and lose the step between them.
void AnimationClipPlayable::UpdateTime(double dt)
{
    if (!HasFlag(kFlagTimeSet))
        m_PreviousLocalTime = static_cast<float>(GetTime());
    AnimationPlayable::UpdateTime(dt);
}

// Setting the same clip again returns early, which keeps the sampling data. The handle ties this
// playable to the new clip, so OnClipChanged hears of its changes.
void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    if (clip == m_Clip)
        return;
    m_Clip = clip;
    m_ClipHandle.Assign(CallbackHandle(clip != nullptr ? &clip->GetCallbackHandleList() : nullptr, this, &OnClipChanged));
    MarkForReallocation();
}

// Deallocate comes first, since m_Constant points into the clip's data. A destroyed clip is then
// forgotten, so the next Allocate returns early instead of reading it.
void AnimationClipPlayable::OnClipChanged(void* userData, int32_t code)
{
    AnimationClipPlayable& playable = *static_cast<AnimationClipPlayable*>(userData);
    playable.Deallocate();
    if (code == kCallbackTargetDestroyed)
        playable.m_Clip = nullptr;
    playable.MarkForReallocation();
}

void AnimationClipPlayable::SetEventWindow(float from, float to)
{
    m_EventFromTime = from;
    m_EventToTime = to;
}

void AnimationClipPlayable::OverrideLoopTime(bool loop)
{
    m_LoopTimeOverridden = 1;
    m_LoopTimeOverride = loop ? 1 : 0;
}

void AnimationClipPlayable::GatherAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::GatherAnimationClips(clips);
}

void AnimationClipPlayable::GatherClipPlayables(dynamic_array<AnimationClipPlayable*>& playables)
{
    playables.push_back(this);
    AnimationPlayable::GatherClipPlayables(playables);
}

// --- Allocation ----------------------------------------------------------------------------------

void AnimationClipPlayable::Allocate(const AnimationPlayableBindingContext& context)
{
    m_MotionSampled = 0;
    if (IsAllocated() || m_Clip == nullptr)
        return;
    const orvane::AnimationSet* set = context.animationSet;
    // The search ends at the first entry that fits and runs only while m_Maps is null, which is
    // why Deallocate clears it.
    for (uint32_t i = 0; set != nullptr && m_Maps == nullptr && i < set->m_ClipCount; ++i)
    {
        const orvane::AnimationSetClip& entry = set->m_Clips[i];
        if (entry.m_Clip == m_Clip && m_Clip->GetRuntimeAsset() != nullptr && HasSlotMaps(entry, *set))
            m_Maps = &entry;
    }
    m_LoopTime = m_LoopTimeOverridden ? m_LoopTimeOverride : uint8_t(m_Clip->IsLooping());
    // Without maps or a value constant m_Constant stays null, which is how the passes know there
    // is nothing to sample.
    if (m_Maps != nullptr && context.valueConstant != nullptr)
    {
        m_Constant = m_Clip->GetRuntimeAsset();
        m_IsHuman = m_Clip->IsHumanMotion() ? 1 : 0;
        m_HasRootMotionCurves = m_Clip->HasMotionFloatCurves() ? 1 : 0;
        m_MovesRoot = m_Clip->HasGenericRootTransform() ? 1 : 0;
        const orvane::Clip& clip = *m_Constant->m_Clip.Get();
        // The previous sample is needed only for root motion.
        const int32_t pairs = m_HasRootMotionCurves || m_MovesRoot || (m_IsHuman && context.isHuman) ? 2 : 1;
        // Pair 0 is the current time and pair 1 the previous. Pair 1's memory stays null for a
        // clip without root motion, and ProcessRootMotion tests for that.
        for (int32_t pair = 0; pair < pairs; ++pair)
        {
            m_Samples[pair].memory = orvane::CreateClipMemory(clip, m_Allocator);
            m_Samples[pair].output = orvane::CreateClipOutput(clip, m_Allocator);
        }
        m_RootState = new (m_Allocator.Allocate(sizeof(orvane::RootMotionState), 16)) orvane::RootMotionState();

        // The additive reference does not change with time: take it once.
        m_ReferenceValues = orvane::CreateValueArray(*context.valueConstant, m_Allocator);
        orvane::ValueArray* start = orvane::CreateValueArray(*context.valueConstant, m_Allocator);
        orvane::ValueArray* stop = orvane::CreateValueArray(*context.valueConstant, m_Allocator);
        orvane::ValueArrayMask* all = orvane::CreateValueArrayMask(*context.valueConstant, m_Allocator);
        // Slots that DeltasFromClip leaves alone then keep the defaults as their reference. start
        // and stop are only scratch for that call.
        if (context.defaultValues != nullptr)
            orvane::CopyValueArray(*context.defaultValues, *m_ReferenceValues);
        orvane::SetValueArrayMask(*all, true);
        orvane::DeltasFromClip(*m_Constant, *m_Maps, *all, *start, *stop, *m_ReferenceValues);
        orvane::DestroyValueArrayMask(all, m_Allocator);
        orvane::DestroyValueArray(stop, m_Allocator);
        orvane::DestroyValueArray(start, m_Allocator);
    }
    AnimationPlayable::Allocate(context);
}

// Runs from the destructor and the clip callback too, possibly with nothing allocated, so the data
// pointers are reset and a second call finds only nulls.
void AnimationClipPlayable::Deallocate()
{
    for (SamplePair& pair : m_Samples)
    {
        orvane::DestroyClipMemory(pair.memory, m_Allocator);
        orvane::DestroyClipOutput(pair.output, m_Allocator);
        pair = SamplePair();
    }
    if (m_RootState != nullptr)
    {
        m_RootState->~RootMotionState();
        m_Allocator.Deallocate(m_RootState);
    }
    orvane::DestroyValueArray(m_ReferenceValues, m_Allocator);
    m_RootState = nullptr;
    m_ReferenceValues = nullptr;
    m_Constant = nullptr;
    m_Maps = nullptr;
    AnimationPlayable::Deallocate();
}

// --- Sampling ------------------------------------------------------------------------------------

float AnimationClipPlayable::ClipLength() const
{
    // A missing or zero-length clip counts as one second, so callers can divide by the result;
    // normalised time then equals seconds.
    const float length = m_Clip != nullptr ? m_Clip->GetDuration() : 0.0f;
    return length != 0.0f ? length : 1.0f;
}

// The node's cycle offset and the clip's own add up: 0.25 and 0.5 shift by 0.75 of a cycle.
// Without sampling data the range is 0 to ClipLength.
float AnimationClipPlayable::ClipSeconds(float normalizedTime, float& normalizedOut, float& cyclesOut) const
{
    const float start = m_Constant != nullptr ? m_Constant->m_StartTime : 0.0f;
    const float stop = m_Constant != nullptr ? m_Constant->m_StopTime : ClipLength();
    const float cycleOffset = m_CycleOffset + (m_Constant != nullptr ? m_Constant->m_CycleOffset : 0.0f);
    return orvane::ComputeClipTime(m_LoopTime != 0, normalizedOut, cyclesOut, normalizedTime < 0, normalizedTime, start, stop, cycleOffset, m_TimeScale, 0.0f);
}

orvane::ClipInput AnimationClipPlayable::MakeClipInput() const
{
    orvane::ClipInput input;
    // Whole cycles stay in: a 2 s clip at local time 3 gives 1.5.
    input.m_NormalizedTime = static_cast<float>(GetTime()) / ClipLength();
    input.m_PrevNormalizedTime = m_PreviousLocalTime / ClipLength();
    input.m_Speed = m_TimeScale;
    input.m_IsMirrored = m_Mirror;
    input.m_CycleOffset = m_CycleOffset;
    return input;
}

void AnimationClipPlayable::Sample(int32_t pair, float normalizedTime)
{
    float normalized, cycles;
    const float seconds = ClipSeconds(normalizedTime, normalized, cycles);
    // Only the current sample sets the reported time; the previous one, sampled second, would
    // overwrite it.
    if (pair == 0)
        m_NormalizedTime = normalized;
    orvane::EvaluateClip(*m_Constant->m_Clip.Get(), seconds, *m_Samples[pair].memory, *m_Samples[pair].output);
}

void AnimationClipPlayable::ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& record)
{
    orvane::AnimationNodeState& stream = record.node;
    if (m_Constant == nullptr)
    {
        // With nothing to sample, the cleared mask and flags mark that this node gives no values,
        // motion or pose.
        orvane::ClearValueArrayMask(*stream.m_ValueMask);
        stream.m_MotionValid = false;
        stream.m_HumanPoseValid = false;
        AnimationPlayable::ProcessRootMotion(context, input, record);
        return;
    }
    const orvane::ClipInput clipInput = MakeClipInput();
    Sample(0, clipInput.m_NormalizedTime);
    const bool human = m_IsHuman && context.isHuman;
    // A human clip goes through here even when no motion is asked for, because ProcessAnimation
    // reads m_RootState for the human pose.
    if (m_Samples[1].memory != nullptr && (input.motionRequested || human))
    {
        Sample(1, clipInput.m_PrevNormalizedTime);
        const float* previous = m_Samples[1].output->m_Values;
        const float* current = m_Samples[0].output->m_Values;
        orvane::RootTransformValues root;
        const bool generic = m_MovesRoot && context.hasRootTransformValues && !context.isHuman;
        if (generic)
            orvane::RootTransformFromClip(int32_t(context.rootIndex.m_TIndex), int32_t(context.rootIndex.m_QIndex), *m_Constant, previous, current, *m_Maps, root);
        const uint32_t flags = m_LoopTime != 0 ? 1u << orvane::kRootMotionLoopShift : 0u;
        orvane::EvaluateClipRootMotion(*m_Constant, clipInput, previous, current, generic ? &root : nullptr, *stream.m_MotionOutput, *m_RootState, human, flags);
        stream.m_MotionValid = true;
    }
    // Only float values are written this early; the pose pass writes the rest.
    if (input.valuesPresent)
    {
        const orvane::ValueArray* defaults = ChooseDefaults(context, input);
        if (defaults != nullptr)
            orvane::FloatValuesFromClip(*defaults, m_Samples[0].output->m_Values, *m_Maps, *stream.m_Values, *stream.m_ValueMask, false, nullptr);
    }
    m_MotionSampled = 1;
    AnimationPlayable::ProcessRootMotion(context, input, record);
}

void AnimationClipPlayable::ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& record)
{
    orvane::AnimationNodeState& stream = record.node;
    // Everything below reads pair 0 and m_RootState, which the root-motion pass fills. Clearing
    // the flag afterwards makes the next update sample anew.
    if (m_MotionSampled == 0)
        ProcessRootMotion(context, input, record);
    m_MotionSampled = 0;
    const orvane::ValueArray* defaults = ChooseDefaults(context, input);
    if (m_Constant != nullptr && defaults != nullptr)
    {
        orvane::ValuesFromClip(*defaults, m_Samples[0].output->m_Values, *m_Maps, sizeof(PPtr<Object>), *stream.m_Values, *stream.m_ValueMask, false, nullptr);
        // Only the value array becomes a difference: a float of 2.0 with reference 0.5 leaves 1.5.
        // The human pose below is computed from the raw samples and is not changed by this.
        if (input.additive)
            orvane::ValueArraySubtractReference(*m_ReferenceValues, *stream.m_ValueMask, *stream.m_Values);
        if (m_IsHuman && context.isHuman && stream.m_HumanPose != nullptr)
        {
            orvane::EvaluateClipHumanPose(*m_Constant, MakeClipInput(), m_Samples[0].output->m_Values, *m_RootState, *stream.m_HumanPose, m_LoopTime != 0);
            // The second pose is the body's pose the IK starts from: a clip's is its own.
            if (stream.m_HumanPoseBase != nullptr)
                orvane::HumanPoseCopy(*stream.m_HumanPoseBase, *stream.m_HumanPose, false);
            stream.m_HumanPoseValid = true;
            // Read by the animator as its foot-goal speed limit for the IK step.
            record.outputFlags[0] = m_ApplyFootIK;
        }
    }
    AnimationPlayable::ProcessAnimation(context, input, record);
}

// --- Events --------------------------------------------------------------------------------------

void AnimationClipPlayable::CollectAnimationEvents(dynamic_array<ClipEventWindow>& events, float weight)
{
    if (m_Clip != nullptr && m_Clip->HasRuntimeAsset() && !m_Clip->GetEvents().empty())
    {
        // Both compare with the weight last stored, so they must come before the new one is
        // stored. Going from 0 to 0.4 is an activation; 0.4 to 0 still reports one last window,
        // with weight 0; 0 to 0 reports none.
        const bool becameActive = weight > 0.0f && m_LastEventWeight == 0.0f;
        const bool becameInactive = weight == 0.0f && m_LastEventWeight > 0.0f;
        m_LastEventWeight = weight;
        if (weight > 0.0f || becameInactive)
        {
            const float length = ClipLength();
            // A start of exactly 0 counts as set from outside; the default of -1 does not.
            const bool outsideWindow = m_EventFromTime >= 0.0f;
            const float from = outsideWindow ? m_EventFromTime : m_PreviousLocalTime / length;
            const float to = outsideWindow ? m_EventToTime : static_cast<float>(GetTime()) / length;
            float normalized, fromCycles, toCycles;
            const float fromSeconds = ClipSeconds(from, normalized, fromCycles);
            float toSeconds = ClipSeconds(to, normalized, toCycles);
            // A window across a loop boundary runs on by whole lengths in the direction played.
            const float direction = std::signbit(m_TimeScale) ? -1.0f : 1.0f;
            // Both ends were wrapped separately. For a looping 2 s clip without offset, played
            // forward from 0.9 to 1.1, the ends are 1.8 s and 0.2 s with cycles 0 and 1, so the
            // end becomes 0.2 + 1 * 2 = 2.2 s and stays after the start.
            toSeconds += (toCycles - fromCycles) * length * direction;

            ClipEventWindow& window = events.emplace_back();
            window.clip = m_Clip;
            // The nudge follows the playing direction: forward from 0 the start becomes -0.000001,
            // while backward it moves up by as much.
            window.previousTime = becameActive ? fromSeconds - kActivationNudge * direction : fromSeconds;
            window.currentTime = toSeconds;
            window.stateInfo = m_EventStateInfo;
            window.clipInfo.clipInstanceID = m_Clip->GetInstanceID();
            window.clipInfo.weight = weight;
            window.speed = m_TimeScale;
            window.includeCycleStart = 1;
        }
    }
    AnimationPlayable::CollectAnimationEvents(events, weight);
}
