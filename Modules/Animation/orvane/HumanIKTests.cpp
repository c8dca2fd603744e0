// The human IK pass on the rig and on a bare three-node limb: the eyes alone, the head's look and
// its cone, goals reached (or a limb straightened and aimed when out of reach, or straight to begin
// with), the stretch ramp, the hint's dead zone and ramp, goal rotations and the twist moved to
// the middle bone.

#include "Modules/Animation/orvane/HumanIK.h"
#include "Modules/Animation/orvane/HumanRigTestSupport.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace orvane;

bool Finite(const xform& x)
{
    for (float v : { x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w })
        if (!std::isfinite(v))
            return false;
    return true;
}

float AngleBetween(const float4& a, const float4& b)
{
    return std::acos(std::clamp(Dot3(a, b) / (Length3(a) * Length3(b)), -1.0f, 1.0f));
}

// The rig at its reference pose, with its globals and a scratch pose.
class HumanIKTests : public ::testing::Test
{
protected:
    HumanIKTests()
    {
        m_Local = CreateSkeletonPose(*m_Rig.skeleton, m_Rig.allocator);
        m_Global = CreateSkeletonPose(*m_Rig.skeleton, m_Rig.allocator);
        m_Scratch = CreateSkeletonPose(*m_Rig.skeleton, m_Rig.allocator);
        CopySkeletonPose(m_Rig.Reference(), *m_Local);
        SkeletonPoseLocalToGlobal(*m_Rig.skeleton, *m_Local, *m_Global);
    }
    ~HumanIKTests() override
    {
        DestroySkeletonPose(m_Scratch, m_Rig.allocator);
        DestroySkeletonPose(m_Global, m_Rig.allocator);
        DestroySkeletonPose(m_Local, m_Rig.allocator);
    }
    void Solve(const HumanPose& pose)
    {
        SolveHumanIK(*m_Rig.human, pose, *m_Local, *m_Global, *m_Scratch);
        SkeletonPoseLocalToGlobal(*m_Rig.skeleton, *m_Local, *m_Global);
    }
    float4 At(int32_t bone) const { return ToFloat4(m_Global->m_X[size_t(HumanRig::BoneNode(bone))].t); }
    float4 AxesQ(int32_t bone) const
    {
        const int32_t node = HumanRig::BoneNode(bone);
        return QuaternionNormalize(QuaternionMultiply(m_Global->m_X[size_t(node)].q, m_Rig.NodeAxes(node).m_PostQ));
    }
    // The head's look direction (-y of its axes frame).
    float4 HeadLook() const { return QuaternionRotate(AxesQ(kHead), float4{ 0, -1, 0, 0 }); }
    // Midway between the eyes, where the head looks from.
    float4 Eyes() const { return (At(kLeftEye) + At(kRightEye)) * 0.5f; }

    HumanRig m_Rig;
    SkeletonPose* m_Local = nullptr;
    SkeletonPose* m_Global = nullptr;
    SkeletonPose* m_Scratch = nullptr;
};

TEST_F(HumanIKTests, TheEyesAloneTurnOnlyTheEyesOntoTheTarget)
{
    std::vector<xform> before(m_Local->m_X.Get(), m_Local->m_X.Get() + m_Local->m_Count);
    HumanPose pose;
    pose.m_LookAtPosition = float3{ 0.3f, 1.8f, 1.5f, 0 };
    pose.m_LookAtWeight = float4{ 0, 0, 0, 1 };
    Solve(pose);
    for (uint32_t n = 0; n < m_Local->m_Count; ++n)
    {
        const bool eye = int32_t(n) == HumanRig::BoneNode(kLeftEye) || int32_t(n) == HumanRig::BoneNode(kRightEye);
        EXPECT_EQ(!eye, before[n] == m_Local->m_X[n]) << n;
    }
    for (int32_t eye : { kLeftEye, kRightEye })
    {
        const float4 look = QuaternionRotate(AxesQ(eye), float4{ 1, 0, 0, 0 });
        EXPECT_LT(AngleBetween(look, ToFloat4(pose.m_LookAtPosition) - At(eye)), 1e-3f) << GetHumanBoneName(eye);
    }
}

TEST_F(HumanIKTests, TheHeadLooksAtTheTargetInsideItsCone)
{
    // Head weight 1 (with the body at rest) brings the look onto the target; a clamp weight of 0
    // skips the cone, and a target inside the cone is left where it is.
    const float4 target{ 0.5f, 1.9f, 1.2f, 0 };
    HumanPose pose;
    pose.m_LookAtPosition = ToFloat3(target);
    const float before = AngleBetween(HeadLook(), target - Eyes());
    const struct
    {
        float clamp;
        float maximumAngle;
    } rows[] = { { 0, 0.1f * before }, { 0.5f, 0.1f * before } };
    std::vector<std::vector<xform>> results;
    for (const auto& row : rows)
    {
        CopySkeletonPose(m_Rig.Reference(), *m_Local);
        SkeletonPoseLocalToGlobal(*m_Rig.skeleton, *m_Local, *m_Global);
        pose.m_LookAtWeight = float4{ row.clamp, 0, 1, 0 };
        Solve(pose);
        EXPECT_LT(AngleBetween(HeadLook(), target - Eyes()), row.maximumAngle) << row.clamp;
        results.emplace_back(m_Local->m_X.Get(), m_Local->m_X.Get() + m_Local->m_Count);
    }
    for (uint32_t n = 0; n < m_Local->m_Count; ++n)
        EXPECT_NEAR(1.0f, std::fabs(Dot4(results[0][n].q, results[1][n].q)), 1e-6f) << n;

    // Behind the head, outside a cone of clamp weight 0.9, the target is pulled toward the look:
    // the head turns far less than toward the target itself.
    const float4 behind = At(kHead) - HeadLook() * 2.0f + float4{ 0.3f, 0, 0, 0 };
    pose.m_LookAtPosition = ToFloat3(behind);
    for (float clamp : { 0.0f, 0.9f })
    {
        CopySkeletonPose(m_Rig.Reference(), *m_Local);
        SkeletonPoseLocalToGlobal(*m_Rig.skeleton, *m_Local, *m_Global);
        const float4 lookBefore = HeadLook();
        pose.m_LookAtWeight = float4{ clamp, 0, 1, 0 };
        Solve(pose);
        const float turned = AngleBetween(lookBefore, HeadLook());
        if (clamp == 0)
            EXPECT_GT(turned, 1.5f);
        else
            EXPECT_LT(turned, 0.5f);
    }
}

TEST_F(HumanIKTests, TheBodyTurnsTowardTheTarget)
{
    const float4 target{ 1.5f, 1.6f, 0.5f, 0 };
    HumanPose pose;
    pose.m_LookAtPosition = ToFloat3(target);
    pose.m_LookAtWeight = float4{ 0, 1, 0, 0 };
    const float before = AngleBetween(HeadLook(), target - At(kHead));
    Solve(pose);
    EXPECT_LT(AngleBetween(HeadLook(), target - At(kHead)), 0.5f * before);
    EXPECT_EQ(m_Rig.Reference().m_X[size_t(HumanRig::BoneNode(kHead))].q, m_Local->m_X[size_t(HumanRig::BoneNode(kHead))].q) << "the head is not the body's";
}

TEST_F(HumanIKTests, AReachableGoalPutsTheEndBoneOnIt)
{
    const struct
    {
        int32_t goal;
        float4 offset; // from the end bone's reference position
    } rows[] = {
        { 0, float4{ 0.05f, 0.15f, 0.1f, 0 } },
        { 1, float4{ 0.1f, 0.2f, -0.05f, 0 } },
        { 2, float4{ 0.15f, -0.1f, 0.2f, 0 } },
        { 3, float4{ -0.2f, 0.1f, 0.1f, 0 } },
    };
    for (const auto& row : rows)
    {
        CopySkeletonPose(m_Rig.Reference(), *m_Local);
        SkeletonPoseLocalToGlobal(*m_Rig.skeleton, *m_Local, *m_Global);
        const int32_t end = kGoalBones[row.goal][3];
        HumanPose pose;
        HumanGoal& goal = pose.m_GoalArray[row.goal];
        goal.m_X.t = ToFloat3(At(end) + row.offset);
        goal.m_WeightT = 1;
        Solve(pose);
        const float4 miss = At(end) - ToFloat4(goal.m_X.t);
        EXPECT_LT(Length3(miss), 1e-4f) << GetHumanBoneName(end);
    }
}

TEST_F(HumanIKTests, AnUnreachableGoalStraightensAndAimsTheLimb)
{
    m_Rig.human->m_ArmStretch = 0;
    HumanPose pose;
    HumanGoal& goal = pose.m_GoalArray[2];
    goal.m_X.t = ToFloat3(At(kLeftUpperArm) + float4{ -1.0f, 0.6f, 0.8f, 0 });
    goal.m_WeightT = 1;
    const float limb = Length3(At(kLeftLowerArm) - At(kLeftUpperArm)) + Length3(At(kLeftHand) - At(kLeftLowerArm));
    Solve(pose);
    const float4 reach = At(kLeftHand) - At(kLeftUpperArm);
    EXPECT_NEAR(limb, Length3(reach), 1e-4f) << "straight";
    EXPECT_LT(AngleBetween(reach, ToFloat4(goal.m_X.t) - At(kLeftUpperArm)), 1e-3f) << "aimed";
}

TEST_F(HumanIKTests, AGoalRotationTurnsTheEndBoneAndItsTwistMovesToTheMiddle)
{
    HumanPose pose;
    HumanGoal& goal = pose.m_GoalArray[3];
    const float4 wanted = QuaternionNormalize(QuaternionMultiply(float4{ 0.4f, 0.1f, 0, 1 }, AxesQ(kRightHand)));
    goal.m_X.q = wanted;
    goal.m_WeightR = 1;
    const float4 elbowAxisBefore = QuaternionRotate(AxesQ(kRightLowerArm), float4{ 1, 0, 0, 0 });
    Solve(pose);
    EXPECT_NEAR(1.0f, std::fabs(Dot4(wanted, AxesQ(kRightHand))), 1e-5f);
    // The lower arm took the twist about its own main axis, which stays put.
    const float4 elbowAxisAfter = QuaternionRotate(AxesQ(kRightLowerArm), float4{ 1, 0, 0, 0 });
    EXPECT_NEAR(1.0f, Dot3(elbowAxisBefore, elbowAxisAfter), 1e-5f);
    EXPECT_NE(m_Rig.Reference().m_X[size_t(HumanRig::BoneNode(kRightLowerArm))].q, m_Local->m_X[size_t(HumanRig::BoneNode(kRightLowerArm))].q);
}

TEST_F(HumanIKTests, ATwistBelowTheThresholdIsLeftAlone)
{
    const int32_t hand = HumanRig::BoneNode(kLeftHand), forearm = HumanRig::BoneNode(kLeftLowerArm);
    for (float degrees : { 0.04f, 10.0f })
    {
        CopySkeletonPose(m_Rig.Reference(), *m_Local);
        // The hand twisted about its axes' x by the given angle, from rest.
        const Axes& axes = m_Rig.NodeAxes(hand);
        const float half = 0.5f * degrees * 0.017453292f;
        const float4 twist{ std::sin(half), 0, 0, std::cos(half) };
        m_Local->m_X[size_t(hand)].q =
            QuaternionNormalize(QuaternionMultiply(QuaternionMultiply(axes.m_PreQ, twist), QuaternionConjugate(axes.m_PostQ)));
        const xform handBefore = m_Local->m_X[size_t(hand)], forearmBefore = m_Local->m_X[size_t(forearm)];
        SkeletonRotationLocalToGlobal(*m_Rig.skeleton, *m_Local, *m_Global, hand, 0);
        const float4 handGlobal = m_Global->m_X[size_t(hand)].q;
        MoveEndTwistToMiddle(*m_Rig.human, *m_Local, *m_Scratch, kLeftLowerArm, kLeftHand, 1, 0.05f);
        SkeletonRotationLocalToGlobal(*m_Rig.skeleton, *m_Local, *m_Global, hand, 0);
        if (degrees < 0.05f)
        {
            EXPECT_EQ(handBefore, m_Local->m_X[size_t(hand)]);
            EXPECT_EQ(forearmBefore, m_Local->m_X[size_t(forearm)]);
        }
        else
        {
            EXPECT_NE(forearmBefore.q, m_Local->m_X[size_t(forearm)].q);
            EXPECT_NEAR(1.0f, std::fabs(Dot4(handGlobal, m_Global->m_X[size_t(hand)].q)), 1e-5f) << "the hand keeps its orientation";
        }
    }
}

// A bare limb: top at the origin, middle and end below it, no axes.
class LimbTests : public ::testing::Test
{
protected:
    LimbTests()
    {
        m_Skeleton = CreateSkeleton(3, 0, m_Allocator);
        m_Skeleton->m_Node[1].m_ParentId = 0;
        m_Skeleton->m_Node[2].m_ParentId = 1;
        m_Local = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        m_Global = CreateSkeletonPose(*m_Skeleton, m_Allocator);
    }
    ~LimbTests() override
    {
        DestroySkeletonPose(m_Global, m_Allocator);
        DestroySkeletonPose(m_Local, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
        EXPECT_EQ(0, m_Allocator.live);
    }
    // Middle at (0.5, bend, 0), end at (1, 0, 0).
    void Place(float bend)
    {
        m_Local->m_X[0] = xform();
        m_Local->m_X[1] = xform();
        m_Local->m_X[1].t = float3{ 0.5f, bend, 0, 0 };
        m_Local->m_X[2] = xform();
        m_Local->m_X[2].t = float3{ 0.5f, -bend, 0, 0 };
        SkeletonPoseLocalToGlobal(*m_Skeleton, *m_Local, *m_Global);
    }
    float Length() const { return 2.0f * Length3(ToFloat4(m_Local->m_X[1].t)); }

    RecordingAllocator m_Allocator;
    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Local = nullptr;
    SkeletonPose* m_Global = nullptr;
};

TEST_F(LimbTests, TheStretchRampsInFromOneLessItsAmount)
{
    const float h = 0.2f;
    const struct
    {
        float ratio;
        float scale;
    } rows[] = { { 0.7f, 1 }, { 0.8f, 1 }, { 1.0f, 1 + h / 4 }, { 1.2f, 1 + h }, { 2.0f, 1 + h } };
    for (const auto& row : rows)
    {
        Place(0.3f);
        const float4 target{ row.ratio * Length(), 0, 0, 0 };
        StretchLimb(*m_Skeleton, 0, 1, 2, target, float4{ h, 0, 0, 0 }, *m_Local, *m_Global);
        EXPECT_NEAR(row.scale * 0.5f, m_Local->m_X[1].t.x, 1e-6f) << row.ratio;
        EXPECT_NEAR(row.scale * 0.5f, m_Local->m_X[2].t.x, 1e-6f) << row.ratio;
    }
}

TEST_F(LimbTests, AHintActsOnlyOnABentLimb)
{
    // The middle's distance from the straight line, as a share of the limb's length: none up to 5 %,
    // then ramping to the full weight at 10 %. The hint lies a quarter turn about the limb away.
    const float weight = 0.8f;
    for (float share : { 0.04f, 0.06f, 0.075f, 0.09f, 0.2f })
    {
        // bend / (2 sqrt(0.25 + bend^2)) = share.
        const float bend = share / std::sqrt(1.0f - 4.0f * share * share);
        Place(bend);
        const float g = bend, l = 0.05f * Length();
        const float s = g > 2 * l ? weight : (g > l ? weight * (1 - (2 * l - g) / l) : 0.0f);
        ApplyLimbHint(*m_Skeleton, 0, 1, 2, float4{ 0.5f, 0, 1, 0 }, *m_Local, *m_Global, weight, 0.05f);
        const float angle = 2.0f * std::acos(std::min(1.0f, std::fabs(m_Local->m_X[0].q.w)));
        EXPECT_NEAR(2.0f * std::atan(s), angle, 1e-4f) << share;
    }
}

TEST_F(LimbTests, AStraightLimbIsAimedAtAGoalBesideIt)
{
    Place(0);
    xform goal;
    goal.t = float3{ 0.6f, 0.3f, 0, 0 };
    SolveTwoBoneIK(*m_Skeleton, 0, 1, 2, goal, *m_Local, *m_Global, 1);
    SkeletonPoseLocalToGlobal(*m_Skeleton, *m_Local, *m_Global);
    for (uint32_t n = 0; n < 3; ++n)
        EXPECT_TRUE(Finite(m_Local->m_X[n]) && Finite(m_Global->m_X[n])) << n;
    EXPECT_LT(AngleBetween(ToFloat4(m_Global->m_X[2].t), ToFloat4(goal.t)), 1e-4f);

    // A goal straight behind gives no axis to aim about: the limb stays as it is.
    Place(0);
    goal.t = float3{ -0.5f, 0, 0, 0 };
    SolveTwoBoneIK(*m_Skeleton, 0, 1, 2, goal, *m_Local, *m_Global, 1);
    for (uint32_t n = 0; n < 3; ++n)
        EXPECT_EQ(xform().q, m_Local->m_X[n].q) << n;
}

TEST_F(LimbTests, ABentLimbReachesItsGoalByWeight)
{
    // Weight 1 reaches the goal; weight 0 leaves the limb as it was.
    xform goal;
    goal.t = float3{ 0.5f, 0.2f, 0.4f, 0 };
    for (float weight : { 1.0f, 0.0f })
    {
        Place(0.3f);
        const xform endBefore = m_Global->m_X[2];
        SolveTwoBoneIK(*m_Skeleton, 0, 1, 2, goal, *m_Local, *m_Global, weight);
        SkeletonPoseLocalToGlobal(*m_Skeleton, *m_Local, *m_Global);
        const float4 end = ToFloat4(m_Global->m_X[2].t);
        if (weight == 1)
            EXPECT_LT(Length3(end - ToFloat4(goal.t)), 1e-4f);
        else
            EXPECT_LT(Length3(end - ToFloat4(endBefore.t)), 1e-5f);
    }
}

TEST(LookAtRotationTests, TheTurnBringsTheLookPointOntoTheTarget)
{
    // From the bone at the origin looking along -y of an unturned frame, toward +x at full weight
    // a quarter turn about z; half weight's vector part is halved.
    xform bone;
    const float4 eye{ 0, 0, 0, 0 }, target{ 2, 0, 0, 0 };
    const float4 full = LookAtRotation(bone, eye, kIdentityQuaternion, float4{ 0, 1, 0, 0 }, target, float4{ 1, 0, 0, 0 });
    EXPECT_NEAR(0.70710677f, full.z, 1e-6f);
    EXPECT_NEAR(0.70710677f, full.w, 1e-6f);
    const float4 half = LookAtRotation(bone, eye, kIdentityQuaternion, float4{ 0, 1, 0, 0 }, target, float4{ 0.5f, 0, 0, 0 });
    EXPECT_NEAR(std::atan(0.5f), std::atan2(half.z, half.w), 1e-6f);
}
} // namespace
