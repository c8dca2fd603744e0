/*
 * Creates, resets and releases the human record, and derives whole-body quantities from a global
 * skeleton pose: mass centre, body orientation and the hint points of the limb goals. It also
 * moves part of each limb bone's twist on to its child. Bones are reached through m_BoneNode,
 * where a negative entry means the avatar lacks the bone, so most of the work here starts with
 * that test. The mass centre depends on m_BoneMass, which the reset scales to a sum of 1 and
 * HumanAdjustMassForMissingBones then redistributes once the bones are mapped.
 */
#include "Modules/Animation/orvane/Human.h"

#include "Modules/Animation/orvane/Hand.h"
#include "Modules/Animation/orvane/MuscleSpace.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace orvane
{
namespace
{
// The bone's node position in the global pose; the origin for a bone the avatar lacks (the body's
// required bones are always mapped).
struct BonePositions
{
    // Both members are references, so this view must not outlive the human and the pose it reads.
    const Human& human;
    const SkeletonPose& global;
    bool Has(int32_t bone) const { return human.m_BoneNode[bone] >= 0; }
    float4 operator[](int32_t bone) const { return Has(bone) ? ToFloat4(global.m_X[size_t(human.m_BoneNode[bone])].t) : float4(); }
};

// The point at which a bone's mass is taken to act, mostly halfway to the next joint. Where
// optional bones are missing it falls back to others, because a missing bone reads as the origin
// and would drag the mean towards it.
float4 BonePoint(const BonePositions& T, int32_t bone)
{
    const float kThird = 0.33333334f;
    switch (bone)
    {
        case kHips: return (T[kLeftUpperLeg] + T[kRightUpperLeg] + T[kSpine]) * kThird;
        case kLeftUpperLeg: return (T[kLeftUpperLeg] + T[kLeftLowerLeg]) * 0.5f;
        case kRightUpperLeg: return (T[kRightUpperLeg] + T[kRightLowerLeg]) * 0.5f;
        case kLeftLowerLeg: return (T[kLeftLowerLeg] + T[kLeftFoot]) * 0.5f;
        case kRightLowerLeg: return (T[kRightLowerLeg] + T[kRightFoot]) * 0.5f;
        // The weights sum to 1 in both forms: without a chest, 0.1 for the spine and 0.45 for each
        // upper arm.
        case kSpine: return T.Has(kChest) ? (T[kSpine] + T[kChest]) * 0.5f : T[kSpine] * 0.1f + (T[kLeftUpperArm] + T[kRightUpperArm]) * 0.45f;
        case kChest:
            if (T.Has(kUpperChest))
                return (T[kChest] + T[kUpperChest]) * 0.5f;
            // All three must be present; with even one missing, the mean of four would take in the
            // origin.
            if (T.Has(kNeck) && T.Has(kLeftShoulder) && T.Has(kRightShoulder))
                return (T[kChest] + T[kNeck] + T[kLeftShoulder] + T[kRightShoulder]) * 0.25f;
            return (T[kChest] + T[kLeftUpperArm] + T[kRightUpperArm]) * kThird;
        case kUpperChest:
            if (T.Has(kNeck) && T.Has(kLeftShoulder) && T.Has(kRightShoulder))
                return (T[kUpperChest] + T[kNeck] + T[kLeftShoulder] + T[kRightShoulder]) * 0.25f;
            return (T[kUpperChest] + T[kLeftUpperArm] + T[kRightUpperArm]) * kThird;
        case kNeck: return (T[kNeck] + T[kHead]) * 0.5f;
        case kLeftShoulder: return (T[kLeftShoulder] + T[kLeftUpperArm]) * 0.5f;
        case kRightShoulder: return (T[kRightShoulder] + T[kRightUpperArm]) * 0.5f;
        case kLeftUpperArm: return (T[kLeftUpperArm] + T[kLeftLowerArm]) * 0.5f;
        case kRightUpperArm: return (T[kRightUpperArm] + T[kRightLowerArm]) * 0.5f;
        // The upper arm and the hand, as the table has it.
        case kLeftLowerArm: return (T[kLeftUpperArm] + T[kLeftHand]) * 0.5f;
        case kRightLowerArm: return (T[kRightLowerArm] + T[kRightHand]) * 0.5f;
        // Bones with no case of their own, such as the head and the hands, have their mass at the
        // joint itself.
        default: return T[bone];
    }
}

// Divides by the length, so the vector must not be zero.
float4 Normalized3(const float4& v)
{
    return v * (1.0f / Length3(v));
}

// The unit quaternion of the rotation whose matrix columns are x, y and z, from the trace or,
// when that is not positive, the largest diagonal element.
float4 RotationMatrixToQuaternion(const float4& x, const float4& y, const float4& z)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    const float trace = m00 + m11 + m22;
    float4 q;
    // Here s is four times w: the identity has trace 3, so s is 4 and w is 1.
    if (trace > 0.0f)
    {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        q = float4{ (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s };
    }
    else if (m00 > m11 && m00 > m22)
    {
        // Near a half turn w approaches 0 and dividing by it would lose precision, so the largest
        // component is found first. A half turn about x has diagonal 1, -1, -1, which gives s = 4
        // and x = 1.
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q = float4{ 0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s };
    }
    else if (m11 > m22)
    {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q = float4{ (m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s };
    }
    else
    {
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q = float4{ (m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s };
    }
    return QuaternionNormalize(q);
}

// Null when there is no skeleton, when the node is outside it or when the node has no axes. The
// callers take null to mean that the rotation stays as it is.
const Axes* NodeAxes(const Human& human, int32_t node)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    if (skeleton == nullptr || node < 0 || uint32_t(node) >= skeleton->m_Count)
        return nullptr;
    const int32_t index = skeleton->m_Node[size_t(node)].m_AxesId;
    return index < 0 ? nullptr : &skeleton->m_AxesArray[size_t(index)];
}
} // namespace

Human::Human()
{
    HumanReset(*this);
}

// Clears the pointers without releasing what they point at; that is DestroyHuman's task, so a
// human that already owns records must not be reset.
void HumanReset(Human& human)
{
    human.m_DefaultBodyX = xform();
    human.m_HumanSkeleton.Set(nullptr);
    human.m_HumanSkeletonPose.Set(nullptr);
    human.m_LeftHand.Set(nullptr);
    human.m_RightHand.Set(nullptr);
    std::fill(human.m_BoneNode, human.m_BoneNode + kHumanBoneCount, -1);
    float total = 0;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        total += GetHumanBoneMass(bone);
    // Dividing by the total makes the masses fractions that sum to 1.
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        human.m_BoneMass[bone] = GetHumanBoneMass(bone) / total;
    human.m_HumanScale = 1;
    human.m_UpperArmTwist = human.m_LowerArmTwist = human.m_UpperLegTwist = human.m_LowerLegTwist = 0.5f;
    human.m_ArmStretch = human.m_LegStretch = 0.05f;
    human.m_ExtraLimbParam = 0;
    human.m_HasLeftHand = human.m_HasRightHand = human.m_UsesTranslationDoF = 0;
}

// On success the human takes over the skeleton and the pose, which DestroyHuman releases. On null
// they remain the caller's.
Human* CreateHuman(Skeleton* skeleton, SkeletonPose* pose, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Human), alignof(Human));
    if (memory == nullptr)
        return nullptr;
    Human* human = new (memory) Human;
    human->m_HumanSkeleton.Set(skeleton);
    human->m_HumanSkeletonPose.Set(pose);
    return human;
}

void DestroyHuman(Human* human, RuntimeBaseAllocator& allocator)
{
    if (human == nullptr)
        return;
    // The parts go first, because their pointers are read from the human's own memory.
    DestroySkeleton(human->m_HumanSkeleton.Get(), allocator);
    DestroySkeletonPose(human->m_HumanSkeletonPose.Get(), allocator);
    DestroyHand(human->m_LeftHand.Get(), allocator);
    DestroyHand(human->m_RightHand.Get(), allocator);
    allocator.Deallocate(human);
}

void HumanAdjustMassForMissingBones(Human& human)
{
    // The order matters: a bone that receives mass is itself tested later. If neck, upper chest
    // and chest are all missing, the neck's share passes through both chests and ends in the
    // spine.
    static const int32_t kMoves[][2] = { { kNeck, kUpperChest }, { kLeftShoulder, kUpperChest }, { kRightShoulder, kUpperChest }, { kUpperChest, kChest },
                                         { kChest, kSpine },     { kLeftToes, kLeftFoot },      { kRightToes, kRightFoot } };
    for (const auto& move : kMoves)
    {
        if (human.m_BoneNode[move[0]] >= 0)
            continue;
        human.m_BoneMass[move[1]] += human.m_BoneMass[move[0]];
        // Clearing the source keeps the total unchanged and makes a second call add nothing.
        human.m_BoneMass[move[0]] = 0;
    }
}

float4 HumanComputeCenterOfMass(const Human& human, const SkeletonPose& global)
{
    const BonePositions positions{ human, global };
    float4 sum;
    float mass = 0;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        if (!positions.Has(bone))
            continue;
        sum = sum + BonePoint(positions, bone) * human.m_BoneMass[bone];
        mass += human.m_BoneMass[bone];
    }
    // Divides by the mass actually gathered, so a missing bone whose mass was not moved does not
    // pull the result towards the origin. With no mass at all the result is a default float4.
    return mass > 0.0f ? sum * (1.0f / mass) : float4();
}

float4 HumanComputeBodyOrientation(const Human& human, const SkeletonPose& global)
{
    const BonePositions T{ human, global };
    // Up runs from the middle of the hips to the middle of the shoulders; right adds the hip and
    // shoulder widths, so a twist between them is averaged.
    const float4 up = Normalized3((T[kLeftUpperArm] + T[kRightUpperArm]) * 0.5f - (T[kLeftUpperLeg] + T[kRightUpperLeg]) * 0.5f);
    const float4 right = Normalized3((T[kRightUpperLeg] - T[kLeftUpperLeg]) + (T[kRightUpperArm] - T[kLeftUpperArm]));
    // Unit, so the three columns are a rotation when right and up are not quite perpendicular.
    const float4 forward = Normalized3(Cross3(right, up));
    // The right column is computed anew from up and forward, which makes it perpendicular to both.
    // Up is kept exactly as measured; any skew goes into right.
    const float4 q = RotationMatrixToQuaternion(Cross3(up, forward), up, forward);
    // Measured against the default body rotation: a pose whose own rotation equals the default
    // gives the identity.
    return QuaternionNormalize(QuaternionMultiply(q, QuaternionConjugate(human.m_DefaultBodyX.q)));
}

float4 HumanNodeAxesRotation(const Human& human, int32_t node, const float4& q)
{
    const Axes* axes = NodeAxes(human, node);
    // Applies the node's post rotation on the right, that is, in the node's own frame.
    return axes == nullptr ? q : QuaternionNormalize(QuaternionMultiply(q, axes->m_PostQ));
}

float4 HumanNodeAxesRotationInverse(const Human& human, int32_t node, const float4& q)
{
    const Axes* axes = NodeAxes(human, node);
    // Undoes HumanNodeAxesRotation. The conjugate is the inverse only for a unit quaternion, so
    // m_PostQ must be one.
    return axes == nullptr ? q : QuaternionNormalize(QuaternionMultiply(q, QuaternionConjugate(axes->m_PostQ)));
}

// A constant rotation per goal; goals 0 and 1, the feet, share one, and any goal past 2 gets the
// last.
float4 GetGoalAxesRotation(int32_t goal)
{
    const float kHalfRoot = 0.707107f;
    switch (goal)
    {
        case 0:
        case 1: return float4{ 0.5f, -0.5f, 0.5f, 0.5f };
        case 2: return float4{ kHalfRoot, 0, kHalfRoot, 0 };
        default: return float4{ 0, kHalfRoot, 0, kHalfRoot };
    }
}

float4 HumanGoalHintPosition(const Human& human, const SkeletonPose& global, int32_t goal)
{
    const BonePositions positions{ human, global };
    const float4 middle = positions[kGoalBones[goal][2]];
    // Goals from 2 up use the limb's middle joint directly; the feet below shift the knee point.
    if (goal >= 2)
        return middle;
    const int32_t foot = human.m_BoneNode[kGoalBones[goal][0]];
    if (foot < 0)
        return middle;
    const float4 r = HumanNodeAxesRotation(human, foot, global.m_X[size_t(foot)].q);
    // Moves the point against the y axis of the foot's axes frame by a quarter of the human scale,
    // 0.25 units at scale 1.
    return middle - QuaternionRotate(r, float4{ 0, 1, 0, 0 }) * (0.25f * human.m_HumanScale);
}

// Scales a bone's twist and lets the child's local rotation take up the difference, so the child
// keeps its overall rotation.
void ScaleBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t bone, int32_t childBone, const float* factor)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    const int32_t a = human.m_BoneNode[bone], b = human.m_BoneNode[childBone];
    if (skeleton == nullptr || a < 0 || b < 0)
        return;
    const int32_t parent = skeleton->m_Node[size_t(a)].m_ParentId;
    // With the parent at identity, the rotations below are relative to it, which is enough here.
    // It also overwrites the parent's entry, so the global pose's rotations are working values
    // after this call.
    if (parent >= 0)
        global.m_X[size_t(parent)].q = kIdentityQuaternion;
    SkeletonRotationLocalToGlobal(*skeleton, local, global, b, a);
    const float4 childGlobal = global.m_X[size_t(b)].q;
    const float4 before = local.m_X[size_t(a)].q;
    float4 muscles = BoneRotationToMuscles(*skeleton, local, a);
    // The x muscle is the twist: with a factor of 0.5, a value of 0.6 becomes 0.3, while y and z
    // stay.
    muscles.x *= *factor;
    MusclesToBoneRotation(*skeleton, local, muscles, a);
    local.m_X[size_t(a)].q = KeepBoneMainAxis(*skeleton, before, local.m_X[size_t(a)].q, a);
    // The chain is evaluated again because the child's new local rotation must be taken relative
    // to the bone as it now stands. The child's saved rotation then replaces the computed one
    // before it is converted back.
    SkeletonRotationLocalToGlobal(*skeleton, local, global, b, a);
    global.m_X[size_t(b)].q = childGlobal;
    SkeletonRotationGlobalToLocal(*skeleton, global, local, b, b);
}

void DistributeLimbTwists(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    const struct
    {
        int32_t bone, child;
        const float* factor;
    } steps[] = {
        { kLeftLowerArm, kLeftHand, &human.m_LowerArmTwist },     { kLeftUpperArm, kLeftLowerArm, &human.m_UpperArmTwist },
        { kRightLowerArm, kRightHand, &human.m_LowerArmTwist },   { kRightUpperArm, kRightLowerArm, &human.m_UpperArmTwist },
        { kLeftLowerLeg, kLeftFoot, &human.m_LowerLegTwist },     { kLeftUpperLeg, kLeftLowerLeg, &human.m_UpperLegTwist },
        { kRightLowerLeg, kRightFoot, &human.m_LowerLegTwist },   { kRightUpperLeg, kRightLowerLeg, &human.m_UpperLegTwist },
    };
    // The lower bone of each limb goes before the upper. The upper arm's step pushes its removed
    // twist into the lower arm, so in the reverse order the lower arm would scale that share too
    // and pass part of it on to the hand.
    for (const auto& step : steps)
        ScaleBoneTwist(human, local, global, step.bone, step.child, step.factor);
}
} // namespace orvane
