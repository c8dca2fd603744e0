/*
 * Keeps a private node state and writes it into the streams of the root motion pass and the
 * animation pass. Allocate creates that state, CaptureOutput fills it once per requested hold, and
 * Deallocate frees it. The root motion pass handles the root binding and the animation pass then
 * masks it out, so the two passes share one stream without overwriting each other. Without a
 * state, neither pass writes any pose values.
 */
#include "Modules/Animation/Director/AnimationPosePlayable.h"

#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/ValueArrayBlend.h"

AnimationPosePlayable::AnimationPosePlayable(int32_t kind) : AnimationPlayable(kind)
{
}

AnimationPosePlayable::~AnimationPosePlayable()
{
    // During destruction this call runs this class's version, which frees the state; the base
    // destructor could no longer reach it.
    Deallocate();
}

ScriptingClassPtr AnimationPosePlayable::GetScriptingClass() const
{
    return AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimationPosePlayable);
}

void AnimationPosePlayable::Allocate(const AnimationPlayableBindingContext& context)
{
    // The check keeps a second Allocate from replacing a live pointer and losing its block. It has
    // to precede the base call, after which IsAllocated is true. Without a value constant the
    // state stays null and the passes have nothing to replay.
    if (!IsAllocated() && context.valueConstant != nullptr)
        m_Stream = orvane::CreateAnimationNodeState(*context.valueConstant, context.isHuman, context.singleHumanPose, m_Allocator);
    AnimationPlayable::Allocate(context);
}

void AnimationPosePlayable::Deallocate()
{
    orvane::DestroyAnimationNodeState(m_Stream, m_Allocator);
    // The destructor deallocates once more, so the pointer must not keep naming the freed block.
    m_Stream = nullptr;
    AnimationPlayable::Deallocate();
}

void AnimationPosePlayable::CaptureOutput(const AnimationPlayableBindingContext& context, orvane::AnimationNodeState* stream)
{
    // If the stream or the state is missing, the hold stays pending and a later capture can still
    // fulfil it.
    if (m_HoldPose != 0 && stream != nullptr && m_Stream != nullptr)
    {
        // Uses the full human mask whatever body mask the passes use, so that a later replay can
        // pick any part.
        orvane::CopyAnimationNodeState(*stream, *m_Stream, context.isHuman, orvane::HumanPoseFullMask());
        // Marks the root binding as present in the stored mask. ProcessRootMotion hands that mask
        // entry on with the value.
        if (context.hasRootMotionCurves)
            orvane::BindingMaskSet(context.rootIndex, *m_Stream->m_ValueMask, true);
        // One capture per request: later streams must not replace the held pose.
        m_HoldPose = 0;
    }
    AnimationPlayable::CaptureOutput(context, stream);
}

void AnimationPosePlayable::ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& record)
{
    orvane::AnimationNodeState& stream = record.node;
    if (m_Stream != nullptr)
    {
        const orvane::ValueArray& values = *m_Stream->m_Values;
        if (input.motionRequested)
            orvane::CopyNodeMotionOutput(*m_Stream, stream, context.isHuman, input.bodyMask);
        // The mask entry travels with the value, so the receiver sees the root binding exactly as
        // present as the stored pose has it.
        if (context.hasRootMotionCurves)
        {
            orvane::BindingMaskCopy(context.rootIndex, *m_Stream->m_ValueMask, *stream.m_ValueMask);
            orvane::BindingCopy(context.rootIndex, values, *stream.m_Values);
        }
        if (input.valuesPresent)
        {
            // The stream's mask gains the pose's float entries, while the copy below goes by the
            // pose's own mask, so floats the pose lacks keep the value already in the stream.
            orvane::OrFloatMask(*m_Stream->m_ValueMask, *stream.m_ValueMask);
            orvane::CopyFloatValuesMasked(values, *stream.m_Values, *m_Stream->m_ValueMask);
        }
    }
    // Stands outside the null check, so the flag follows the request even when there is no state
    // to replay.
    stream.m_MotionValid = input.motionRequested;
}

void AnimationPosePlayable::ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& record)
{
    orvane::AnimationNodeState& stream = record.node;
    if (m_Stream == nullptr)
        return;
    orvane::OrValueArrayMask(*m_Stream->m_ValueMask, *stream.m_ValueMask);
    // The root binding belongs to ProcessRootMotion. It must be cleared after the merge, which may
    // set it, and before the copy, which goes by this mask.
    if (context.hasRootMotionCurves)
        orvane::BindingMaskClear(context.rootIndex, *stream.m_ValueMask);
    orvane::CopyValueArrayMasked(*m_Stream->m_Values, *stream.m_Values, *stream.m_ValueMask);
    if (context.isHuman)
    {
        orvane::CopyNodeHumanPoses(*m_Stream, stream, input.bodyMask);
        stream.m_HumanPoseValid = true;
        // The flag set by SetIKOnFeet travels beside the pose and is written for human rigs only.
        record.outputFlags[0] = m_IKOnFeet;
    }
}
