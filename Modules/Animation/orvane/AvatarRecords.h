#pragma once
// The records an animator evaluates its avatar with, beside the constant: the per-evaluation
// input, the memory kept from frame to frame, the scratch workspace and the output of the human
// passes; their creation from a constant and their destruction. Every creation takes the
// allocator last and gives null when an allocation fails; every destruction accepts null.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
struct AvatarConstant;
struct AvatarMemory;
struct MotionOutput;
struct SkeletonMatrixPose;
struct SkeletonPose;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

// Filled by the animator before each evaluation.
struct AvatarInput
{
    float m_DeltaTime = 0;
    int32_t m_TargetIndex = -1; // -1: no target-matching request
    float m_TargetTime = 1;
    float m_PivotCorrectionWeight = 1; // how much of the pivot drift the root delta corrects
    uint8_t m_LimitFootSpeed = 0;      // the foot goals' rate limits apply
    uint8_t m_DirectIK = 0;            // the evaluated pose is the IK pose (no layered limb pose)
    uint8_t m_IKFlag = 0;
    uint8_t m_StabilizeFeet = 0; // the foot goals are stabilised before the IK
    uint8_t m_Reserved = 0;
};
static_assert(sizeof(AvatarInput) == 24 && alignof(AvatarInput) == 4);

struct alignas(16) AvatarOutput
{
    // Poses of the human skeleton: the local pose, its globals and a scratch pose (null for a
    // generic avatar).
    SkeletonPose* m_SkeletonPoseOutput[3] = { nullptr, nullptr, nullptr };
    xform m_RootX;
    uint8_t m_IKHints = 0;   // the goals' hints are recomputed from the pose before the IK
    uint8_t m_IKPass = 0;    // a layer asked for the IK pass
    uint8_t m_NeedsWrite = 0; // the evaluated pose is still to be written
};
static_assert(sizeof(AvatarOutput) == 96);

struct AvatarWorkspace
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    SkeletonPose* m_SkeletonPose = nullptr;              // of the avatar skeleton
    SkeletonMatrixPose* m_SkeletonMatrixPose = nullptr;  // of the avatar skeleton
    MotionOutput* m_MotionOutput = nullptr;
    HumanPose* m_HumanPose[3] = { nullptr, nullptr, nullptr }; // evaluated, layered limbs, IK
};
static_assert(sizeof(AvatarWorkspace) == 64);

// A human whose skeleton has nodes.
bool AvatarIsHuman(const AvatarConstant& constant);

AvatarInput* CreateAvatarInput(RuntimeBaseAllocator& allocator);
void DestroyAvatarInput(AvatarInput* input, RuntimeBaseAllocator& allocator);
AvatarMemory* CreateAvatarMemory(RuntimeBaseAllocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, RuntimeBaseAllocator& allocator);

// Three poses of the human skeleton when the constant has a skeleton and a human with nodes.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, RuntimeBaseAllocator& allocator);

// Without the hierarchy flag a skeleton of nodes gets its pose and matrix pose; with it only a
// human avatar gets the pose (the transforms hold the rest). A human gets three human poses.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, bool hierarchy, RuntimeBaseAllocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, RuntimeBaseAllocator& allocator);
// The values, their mask and a motion output for a binding set's values; false when an
// allocation failed (what was made stays, for the release).
bool InitAvatarWorkspaceValues(AvatarWorkspace& workspace, const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator);
void ReleaseAvatarWorkspaceValues(AvatarWorkspace& workspace, RuntimeBaseAllocator& allocator);

// A motion output at its creation values, and a human pose constructed in place.
MotionOutput* CreateMotionOutput(RuntimeBaseAllocator& allocator);
void DestroyMotionOutput(MotionOutput* output, RuntimeBaseAllocator& allocator);
HumanPose* CreateHumanPose(RuntimeBaseAllocator& allocator);
void DestroyHumanPose(HumanPose* pose, RuntimeBaseAllocator& allocator);
} // namespace orvane
