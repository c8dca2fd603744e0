#pragma once
// What one playable's evaluation hands to the one above it: values with their mask, the motion
// record and, for a human avatar, its human poses; with their creation, resets and masked copies.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

class RuntimeBaseAllocator;

namespace orvane
{
struct HumanPoseMask;
struct MotionOutput;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

struct AnimationNodeState
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    bool m_MotionValid = false;
    HumanPose* m_HumanPose = nullptr;
    HumanPose* m_HumanPoseBase = nullptr; // null for a single-pose state
    bool m_HumanPoseValid = false;
};
static_assert(sizeof(AnimationNodeState) == 56);

// Null when an allocation fails (nothing is kept then).
AnimationNodeState* CreateAnimationNodeState(const ValueArrayConstant& constant, bool human, bool singlePose, RuntimeBaseAllocator& allocator);
void DestroyAnimationNodeState(AnimationNodeState* state, RuntimeBaseAllocator& allocator);

void CopyNodeMotionOutput(const AnimationNodeState& source, AnimationNodeState& destination, bool human, const HumanPoseMask& mask);
// The second pose only when both states have one.
void CopyNodeHumanPoses(const AnimationNodeState& source, AnimationNodeState& destination, const HumanPoseMask& mask);
// Values, mask and motion; the human poses when human is set.
void CopyAnimationNodeState(const AnimationNodeState& source, AnimationNodeState& destination, bool human, const HumanPoseMask& mask);
void ResetNodeMotionOutput(AnimationNodeState& state);
void ResetNodeHumanPoses(AnimationNodeState& state);
} // namespace orvane
