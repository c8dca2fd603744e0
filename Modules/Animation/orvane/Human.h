#pragma once
// A humanoid avatar's human constant: its bones mapped to skeleton nodes, their masses, the body
// frame and scale, the limb twist and stretch factors and the optional hands; the mass adjustment
// for missing bones, the centre of mass, the goal frames, and the twist pass that moves each limb
// bone's twist to the bone below it.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"

#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
enum HumanBone : int32_t
{
    kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot, kSpine, kChest, kUpperChest, kNeck, kHead,
    kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand, kRightHand, kLeftToes, kRightToes,
    kLeftEye, kRightEye, kJaw
};

struct AxesSetup;
struct Hand;
struct Skeleton;
struct SkeletonPose;

struct alignas(16) Human
{
    // The defaults of HumanReset.
    Human();
    xform m_DefaultBodyX;
    OffsetPtr<Skeleton> m_HumanSkeleton;
    OffsetPtr<SkeletonPose> m_HumanSkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    int32_t m_BoneNode[kHumanBoneCount];
    float m_BoneMass[kHumanBoneCount];
    float m_HumanScale;
    float m_UpperArmTwist;
    float m_LowerArmTwist;
    float m_UpperLegTwist;
    float m_LowerLegTwist;
    float m_ArmStretch;
    float m_LegStretch;
    float m_ExtraLimbParam;
    uint8_t m_HasLeftHand;
    uint8_t m_HasRightHand;
    uint8_t m_UsesTranslationDoF;
    static const char* GetTypeString() { return "Human"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(Human) == 320);

// Every default: bones unmapped, masses the bone table's divided by their sum, scale 1, twists 0.5,
// stretches 0.05.
void HumanReset(Human& human);
// A reset human holding skeleton and its local reference pose (both then the human's); null when
// the allocation fails.
Human* CreateHuman(Skeleton* skeleton, SkeletonPose* pose, RuntimeBaseAllocator& allocator);
// The skeleton, its pose, the hands and the human; null accepted.
void DestroyHuman(Human* human, RuntimeBaseAllocator& allocator);

// Each missing bone's mass to its neighbour, in an order that passes received masses on.
void HumanAdjustMassForMissingBones(Human& human);
// The mass-weighted mean of each mapped bone's point in the global pose.
float4 HumanComputeCenterOfMass(const Human& human, const SkeletonPose& global);
// The body's frame from the upper legs and arms (right along +x, up along +y is the identity),
// relative to the default pose's.
float4 HumanComputeBodyOrientation(const Human& human, const SkeletonPose& global);
// The default body frame and scale, the local reference pose and every mapped bone's axes from a
// global pose of the human skeleton.
void HumanSetupDefaultPose(Human& human, const SkeletonPose& global);
// Bone 0-24's axes set-up of the default pose.
const AxesSetup& GetHumanDefaultAxesSetup(int32_t bone);

// Muscle m of bone's axis (0 x, 1 y, 2 z), or -1 when that axis has none.
int32_t GetHumanBoneMuscle(int32_t bone, int32_t axis);
// Bones 1-24's local rotations from the pose's muscles, then the fingers of each hand present.
void HumanMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local);
// The muscles of missing neck, upper chest, chest and shoulders moved to the bones that stand in
// for them (half of the upper chest's; the rest is dropped).
void HumanFixMissingBoneMuscles(const Human& human, HumanPose& pose);
// q turned into (or back out of) the node's axes frame.
float4 HumanNodeAxesRotation(const Human& human, int32_t node, const float4& q);
float4 HumanNodeAxesRotationInverse(const Human& human, int32_t node, const float4& q);
// Goal 0-3's fixed frame rotation.
float4 GetGoalAxesRotation(int32_t goal);
// The goal's middle bone; for the feet moved back a quarter of the human scale along the foot's up.
float4 HumanGoalHintPosition(const Human& human, const SkeletonPose& global, int32_t goal);

// Bone's twist muscle scaled by *factor; the child bone keeps its orientation in space, taking the
// twist removed. Nothing when either bone is unmapped.
void ScaleBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t bone, int32_t childBone, const float* factor);
// Lower then upper arm, left then right, then the legs the same way.
void DistributeLimbTwists(const Human& human, SkeletonPose& local, SkeletonPose& global);
} // namespace orvane
