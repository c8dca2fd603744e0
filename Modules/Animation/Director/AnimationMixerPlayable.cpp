/*
 * Mixes the inputs of a playable by weight into the caller's stream. Both passes run through Mix,
 * which gathers the inputs that count, evaluates them one after another into a single shared
 * workspace stream, and accumulates each result before the next overwrites it. What the inputs
 * leave open is then completed from default values. The workspace comes from Allocate; without it,
 * only a lone input at full weight gets through, since that one writes directly to the caller's
 * stream.
 */
#include "Modules/Animation/Director/AnimationMixerPlayable.h"

#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/HumanPoseBlend.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/ValueArrayBlend.h"

namespace
{
// The defaults completing a blend: none when the input leaves them out, else its own, else the
// context's.
const orvane::ValueArray* ChooseDefaults(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input)
{
    // Tested first, so leaving the defaults out wins even over defaults supplied by the input
    // itself. The fallback may be null too, if the context has none.
    if (input.leaveOutDefaults)
        return nullptr;
    return input.defaultValues != nullptr ? input.defaultValues : context.defaultValues;
}

// Calls the function for whichever of the two poses the state holds: none, one or both.
template<class F>
void ForEachHumanPose(orvane::AnimationNodeState& state, F&& function)
{
    if (state.m_HumanPose != nullptr)
        function(*state.m_HumanPose);
    if (state.m_HumanPoseBase != nullptr)
        function(*state.m_HumanPoseBase);
}

// A pose is accumulated only where both states have it, so streams made with different pose
// layouts can still be mixed.
void AccumulateHumanPoses(const orvane::AnimationNodeState& source, orvane::AnimationNodeState& destination, float w)
{
    if (source.m_HumanPose != nullptr && destination.m_HumanPose != nullptr)
        orvane::HumanPoseAccumulate(*destination.m_HumanPose, *source.m_HumanPose, w);
    if (source.m_HumanPoseBase != nullptr && destination.m_HumanPoseBase != nullptr)
        orvane::HumanPoseAccumulate(*destination.m_HumanPoseBase, *source.m_HumanPoseBase, w);
}
} // namespace

AnimationMixerPlayable::AnimationMixerPlayable(int32_t kind)
    : AnimationPlayable(kind), m_Active(kMemAnimation)
{
    // The playable never moves, so the list may point into it.
    m_Active.assign_external(m_InlineActive, m_InlineActive + kInlineActiveInputs);
    // Starts with no entries, while the inline storage stays available for the first ones.
    m_Active.resize_uninitialized(0);
}

AnimationMixerPlayable::~AnimationMixerPlayable()
{
    // In a destructor this resolves to the version in this class, which frees the workspace and
    // then calls the base version.
    Deallocate();
}

ScriptingClassPtr AnimationMixerPlayable::GetScriptingClass() const
{
    return AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimationMixerPlayable);
}

bool AnimationMixerPlayable::ConnectInput(Playable* source, int32_t inputPort, int32_t sourceOutputPort)
{
    if (!AnimationPlayable::ConnectInput(source, inputPort, sourceOutputPort))
        return false;
    // Comes after the base call, so the new input is already counted. An input adds at most one
    // active entry, so this room spares the passes from growing the list.
    m_Active.reserve(GetInputCount());
    return true;
}

void AnimationMixerPlayable::Allocate(const AnimationPlayableBindingContext& context)
{
    // Keeps a second call from replacing, and so leaking, a live workspace. With no value constant
    // the workspace pointers stay null, a case Mix checks for.
    if (!IsAllocated() && context.valueConstant != nullptr)
    {
        m_WorkspaceWeights = orvane::CreateValueArrayWeight(*context.valueConstant, m_Allocator);
        m_WorkspaceMask = orvane::CreateValueArrayMask(*context.valueConstant, m_Allocator);
        m_WorkspaceState = orvane::CreateAnimationNodeState(*context.valueConstant, context.isHuman, context.singleHumanPose, m_Allocator);
    }
    AnimationPlayable::Allocate(context);
}

void AnimationMixerPlayable::Deallocate()
{
    orvane::DestroyValueArrayWeight(m_WorkspaceWeights, m_Allocator);
    orvane::DestroyValueArrayMask(m_WorkspaceMask, m_Allocator);
    orvane::DestroyAnimationNodeState(m_WorkspaceState, m_Allocator);
    // The destructor may run this again after an explicit call, so the pointers must not keep
    // naming freed memory. Mix also reads a null state as having nowhere to blend.
    m_WorkspaceWeights = nullptr;
    m_WorkspaceMask = nullptr;
    m_WorkspaceState = nullptr;
    AnimationPlayable::Deallocate();
}

void AnimationMixerPlayable::CollectActiveInputs()
{
    m_Active.clear();
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float weight = GetInputWeight(i);
        // Written as a negation so that a NaN weight is dropped along with zero and negative ones.
        if (!(weight > 0.0f))
            continue;
        AnimationPlayable* input = GetEffectiveInput(i);
        // A delayed input is left out entirely, and the other weights are not rescaled to make up
        // for it: of 0.5 and 0.5 with one delayed, a single 0.5 remains.
        if (input == nullptr || input->GetDelay() > 0.0)
            continue;
        m_Active.push_back(ActiveInput{ input, weight });
    }
}

void AnimationMixerPlayable::ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream)
{
    Mix(kRootMotionPass, context, input, stream);
}

void AnimationMixerPlayable::ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream)
{
    Mix(kPosePass, context, input, stream);
}

void AnimationMixerPlayable::Mix(Pass pass, const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& record)
{
    // Rebuilt for each pass, so the list reflects the weights and delays of this moment.
    CollectActiveInputs();
    orvane::AnimationNodeState& stream = record.node;
    const orvane::HumanPoseMask fullMask = orvane::HumanPoseFullMask();
    const orvane::TQSIndex& root = context.rootIndex;
    const size_t count = m_Active.size();
    // Without a workspace (never allocated) there is nothing to blend into.
    if (count == 0 || (!(count == 1 && m_Active[0].weight == 1.0f) && m_WorkspaceState == nullptr))
    {
        // Nothing to output, so the stream is marked as unwritten. The root-motion pass touches
        // only its own share, the root transform, the floats and the motion; the pose pass
        // switches off the whole mask and resets the human poses.
        if (pass == kRootMotionPass)
        {
            if (context.hasRootTransformValues)
                orvane::BindingMaskSet(root, *stream.m_ValueMask, false);
            if (input.valuesPresent)
                orvane::SetFloatMask(*stream.m_ValueMask, false);
            orvane::ResetNodeMotionOutput(stream);
        }
        else
        {
            orvane::SetValueArrayMask(*stream.m_ValueMask, false);
            orvane::ResetNodeHumanPoses(stream);
        }
        return;
    }
    // A lone input at exactly 1 needs no blending and gets the caller's record itself. A lone
    // input at 0.5 goes the long way, because the defaults have to be brought in.
    if (count == 1 && m_Active[0].weight == 1.0f)
    {
        if (pass == kRootMotionPass)
            m_Active[0].playable->ProcessRootMotion(context, input, record);
        else
            m_Active[0].playable->ProcessAnimation(context, input, record);
        return;
    }

    // Prepare.
    if (pass == kRootMotionPass)
    {
        // The stream still holds earlier results, so what is about to be summed must start
        // cleared. The same conditions guard the accumulation and the finish below; the three
        // places have to stay in step.
        if (input.motionRequested)
            orvane::MotionOutputClearForAccumulation(*stream.m_MotionOutput, context.isHuman);
        if (context.hasRootTransformValues)
            orvane::BindingMaskClear(root, *stream.m_ValueMask);
        if (input.valuesPresent)
            orvane::ClearFloatMask(*stream.m_ValueMask);
    }
    else
    {
        // Saves the float marks already in the stream, for instance from the root-motion pass,
        // before the next step clears the whole mask. They are ORed back at the end; without this,
        // a float marked earlier would lose its mark if no input wrote it in this pass.
        if (input.valuesPresent)
            orvane::CopyFloatMask(*stream.m_ValueMask, *m_WorkspaceMask);
        orvane::ClearValueArrayMask(*stream.m_ValueMask);
        if (context.isHuman)
            ForEachHumanPose(stream, [](orvane::HumanPose& pose) { orvane::HumanPoseClearForAccumulation(pose); });
    }
    // Both passes share this workspace, so sums and marks from the previous pass must go before
    // the first input is added.
    orvane::ClearValueArrayWeight(*m_WorkspaceWeights);
    orvane::ClearValueArrayMask(*m_WorkspaceState->m_ValueMask);

    // The inputs' passes run no script code: the collected list stays valid through the loop.
    orvane::AnimationNodeState& workspace = *m_WorkspaceState;
    // One record serves all inputs in turn, so a result has to be accumulated before the next
    // input runs.
    AnimationPlayableStream workspaceRecord{ workspace };
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const float w = m_Active[i].weight;
        if (pass == kRootMotionPass)
        {
            m_Active[i].playable->ProcessRootMotion(context, input, workspaceRecord);
            // ORed, so a single input with valid motion is enough to mark the mix as valid.
            stream.m_MotionValid |= workspace.m_MotionValid;
            if (input.motionRequested)
                orvane::MotionOutputAccumulate(*stream.m_MotionOutput, *workspace.m_MotionOutput, context.isHuman, fullMask, w);
            if (context.hasRootTransformValues)
                orvane::BindingAccumulate(root, *workspace.m_Values, *workspace.m_ValueMask, *stream.m_Values, *stream.m_ValueMask, *m_WorkspaceWeights, w);
            if (input.valuesPresent)
                orvane::ValueArrayAccumulateFloats(*workspace.m_Values, *workspace.m_ValueMask, *stream.m_Values, *stream.m_ValueMask, *m_WorkspaceWeights, w);
        }
        else
        {
            // Without the reset an input would start with the flags its predecessor raised.
            workspaceRecord.outputFlags[0] = workspaceRecord.outputFlags[1] = 0;
            m_Active[i].playable->ProcessAnimation(context, input, workspaceRecord);
            // Weight is tracked per value, because inputs may write different values. With inputs
            // at 0.25 and 0.5, a value written only by the first gathers 0.25, although the
            // overall sum is 0.75.
            orvane::ValueArrayAccumulate(*workspace.m_Values, *workspace.m_ValueMask, *stream.m_Values, *stream.m_ValueMask, *m_WorkspaceWeights, w);
            if (context.isHuman)
            {
                stream.m_HumanPoseValid |= workspace.m_HumanPoseValid;
                record.outputFlags[0] |= workspaceRecord.outputFlags[0];
                record.outputFlags[1] |= workspaceRecord.outputFlags[1];
                AccumulateHumanPoses(workspace, stream, w);
            }
        }
        // Total weight of the active inputs, needed to finish the motion and the human poses,
        // which have no weights per value. It need not be 1.
        sum += w;
    }

    // Finish.
    const orvane::ValueArray* defaults = ChooseDefaults(context, input);
    // The finish has to follow the whole loop, because only then is it known how much weight each
    // value received.
    if (pass == kRootMotionPass)
    {
        if (context.hasRootTransformValues)
            orvane::BindingCompleteWithDefault(root, defaults, *stream.m_ValueMask, *m_WorkspaceWeights, *stream.m_Values);
        if (input.valuesPresent)
            orvane::ValueArrayCompleteFloatsWithDefault(defaults, *stream.m_ValueMask, *m_WorkspaceWeights, *stream.m_Values);
        if (input.motionRequested)
            orvane::MotionOutputFinishAccumulation(*stream.m_MotionOutput, context.isHuman, fullMask, sum);
    }
    else
    {
        orvane::ValueArrayCompleteWithDefault(defaults, *stream.m_ValueMask, *m_WorkspaceWeights, *stream.m_Values);
        // Must come after the defaults are filled in: the restored floats were not accumulated in
        // this pass, and marking them earlier would present them to that step as if they had been.
        if (input.valuesPresent)
            orvane::OrFloatMask(*m_WorkspaceMask, *stream.m_ValueMask);
        if (context.isHuman)
            ForEachHumanPose(stream, [sum](orvane::HumanPose& pose) { orvane::HumanPoseFinishAccumulation(pose, sum); });
    }
}
