/*
 * Manages a state whose buffers all come from the caller's allocator, so the same allocator has to
 * be passed when the state is destroyed. Creation tries every buffer before acting on a failure
 * and leaves the clean-up of a partial state to the destroy function. The copies work on buffer
 * contents and leave the destination's pointers and valid flags as they were; the resets clear
 * contents and drop the matching flag.
 */
#include "Modules/Animation/orvane/AnimationNodeState.h"

#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <new>

namespace orvane
{
AnimationNodeState* CreateAnimationNodeState(const ValueArrayConstant& constant, bool human, bool singlePose, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AnimationNodeState), alignof(AnimationNodeState));
    if (memory == nullptr)
        return nullptr;
    // The member initialisers make every pointer null and both flags false, so a state that fails
    // part way holds no stray pointers when it is destroyed.
    AnimationNodeState* state = new (memory) AnimationNodeState();
    state->m_Values = CreateValueArray(constant, allocator);
    state->m_ValueMask = CreateValueArrayMask(constant, allocator);
    state->m_MotionOutput = CreateMotionOutput(allocator);
    bool failed = state->m_Values == nullptr || state->m_ValueMask == nullptr || state->m_MotionOutput == nullptr;
    if (human)
    {
        state->m_HumanPose = CreateHumanPose(allocator);
        failed = failed || state->m_HumanPose == nullptr;
        // A single-pose state leaves m_HumanPoseBase null without counting as failed; later code
        // tells the two kinds apart by that null.
        if (!singlePose)
        {
            state->m_HumanPoseBase = CreateHumanPose(allocator);
            failed = failed || state->m_HumanPoseBase == nullptr;
        }
    }
    if (failed)
    {
        DestroyAnimationNodeState(state, allocator);
        return nullptr;
    }
    return state;
}

void DestroyAnimationNodeState(AnimationNodeState* state, RuntimeBaseAllocator& allocator)
{
    if (state == nullptr)
        return;
    DestroyHumanPose(state->m_HumanPoseBase, allocator);
    DestroyHumanPose(state->m_HumanPose, allocator);
    DestroyMotionOutput(state->m_MotionOutput, allocator);
    DestroyValueArrayMask(state->m_ValueMask, allocator);
    DestroyValueArray(state->m_Values, allocator);
    // Freed last, because the calls above read its members. It holds just raw pointers and flags,
    // so no destructor has to run.
    allocator.Deallocate(state);
}

void CopyNodeMotionOutput(const AnimationNodeState& source, AnimationNodeState& destination, bool human, const HumanPoseMask& mask)
{
    MotionOutputCopy(*destination.m_MotionOutput, *source.m_MotionOutput, human, mask);
}

void CopyNodeHumanPoses(const AnimationNodeState& source, AnimationNodeState& destination, const HumanPoseMask& mask)
{
    // The first pose is not tested for null: both states must have been created with human set.
    HumanPoseCopyMasked(*destination.m_HumanPose, *source.m_HumanPose, mask);
    if (destination.m_HumanPoseBase != nullptr && source.m_HumanPoseBase != nullptr)
        HumanPoseCopyMasked(*destination.m_HumanPoseBase, *source.m_HumanPoseBase, mask);
}

void CopyAnimationNodeState(const AnimationNodeState& source, AnimationNodeState& destination, bool human, const HumanPoseMask& mask)
{
    CopyValueArray(*source.m_Values, *destination.m_Values);
    CopyValueArrayMask(*source.m_ValueMask, *destination.m_ValueMask);
    CopyNodeMotionOutput(source, destination, human, mask);
    if (human)
        CopyNodeHumanPoses(source, destination, mask);
}

void ResetNodeMotionOutput(AnimationNodeState& state)
{
    MotionOutputReset(*state.m_MotionOutput);
    state.m_MotionValid = false;
}

void ResetNodeHumanPoses(AnimationNodeState& state)
{
    // Unlike the copy, this accepts a state without human poses.
    if (state.m_HumanPose != nullptr)
        HumanPoseClear(*state.m_HumanPose);
    if (state.m_HumanPoseBase != nullptr)
        HumanPoseClear(*state.m_HumanPoseBase);
    state.m_HumanPoseValid = false;
}
} // namespace orvane
