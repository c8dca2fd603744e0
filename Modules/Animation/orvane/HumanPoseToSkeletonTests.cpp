// A human pose turned into the rig's local pose: the root carries the body frame (the centre of
// mass and body orientation land on the placed root), zero muscles over the reference pose, the
// translation offsets in their ancestors' axes frames, a limb pose's share, and the foot goals
// moved back by the foot's length.

#include "Modules/Animation/orvane/HumanPoseToSkeleton.h"
#include "Modules/Animation/orvane/HumanRigTestSupport.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace orvane;

class HumanPoseToSkeletonTests : public ::testing::Test
{
protected:
    HumanPoseToSkeletonTests()
    {
        m_Local = CreateSkeletonPose(*m_Rig.skeleton, m_Rig.allocator);
        m_Global = CreateSkeletonPose(*m_Rig.skeleton, m_Rig.allocator);
        m_Check = CreateSkeletonPose(*m_Rig.skeleton, m_Rig.allocator);
    }
    ~HumanPoseToSkeletonTests() override
    {
        DestroySkeletonPose(m_Check, m_Rig.allocator);
        DestroySkeletonPose(m_Global, m_Rig.allocator);
        DestroySkeletonPose(m_Local, m_Rig.allocator);
    }
    static HumanPose RandomPose(uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        HumanPose pose;
        for (float& m : pose.m_DoFArray)
            m = u(random);
        for (float& m : pose.m_LeftHandPose.m_DoFArray)
            m = u(random);
        pose.m_RootX.t = float3{ u(random), 0.9f + 0.1f * u(random), u(random), 0 };
        pose.m_RootX.q = QuaternionNormalize(float4{ u(random), u(random), u(random), 2 });
        for (HumanGoal& goal : pose.m_GoalArray)
        {
            goal.m_X.t = float3{ u(random), u(random), u(random), 0 };
            goal.m_X.q = QuaternionNormalize(float4{ u(random), u(random), u(random), 1 });
        }
        return pose;
    }
    // The local pose's globals, in m_Check.
    const SkeletonPose& Globals()
    {
        SkeletonPoseLocalToGlobal(*m_Rig.skeleton, *m_Local, *m_Check);
        return *m_Check;
    }
    void Convert(const HumanPose& body, const HumanPose* limb = nullptr, const xform& avatar = xform())
    {
        HumanPoseToSkeleton(*m_Rig.human, body, limb, avatar, m_Work, *m_Local, *m_Global);
    }
    float4 LocalQ(int32_t bone) const { return m_Local->m_X[size_t(HumanRig::BoneNode(bone))].q; }

    HumanRig m_Rig;
    SkeletonPose* m_Local = nullptr;
    SkeletonPose* m_Global = nullptr;
    SkeletonPose* m_Check = nullptr;
    HumanPose m_Work;
};

void ExpectNearXyz(const float4& expected, const float4& actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

TEST_F(HumanPoseToSkeletonTests, TheRootCarriesTheBodyFrame)
{
    // Whatever the muscles, the centre of mass and body orientation of the result are the root's,
    // placed by the avatar transform at the human's scale.
    m_Rig.human->m_HumanScale = 1.3f;
    xform avatar;
    avatar.t = float3{ 2, 0, -1, 0 };
    avatar.q = QuaternionNormalize(float4{ 0, 0.6f, 0, 0.8f });
    for (uint32_t seed : { 1u, 2u, 3u })
    {
        const HumanPose body = RandomPose(seed);
        Convert(body, nullptr, avatar);
        xform expected = body.m_RootX;
        expected.t = ToFloat3(ToFloat4(expected.t) * 1.3f);
        expected = XformMul(avatar, expected);
        EXPECT_EQ(expected, m_Work.m_RootX);
        EXPECT_EQ(expected, m_Local->m_X[0]);
        const SkeletonPose& global = Globals();
        ExpectNearXyz(ToFloat4(expected.t), HumanComputeCenterOfMass(*m_Rig.human, global), 2e-5f, "centre of mass");
        EXPECT_NEAR(1.0f, std::fabs(Dot4(expected.q, HumanComputeBodyOrientation(*m_Rig.human, global))), 1e-5f);
    }
}

TEST_F(HumanPoseToSkeletonTests, ZeroMusclesTurnBonesToTheirRestOverTheReference)
{
    m_Local->m_X[5].t = float3{ 9, 9, 9, 0 };
    Convert(HumanPose());
    const SkeletonPose& reference = m_Rig.Reference();
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = HumanRig::BoneNode(bone);
        EXPECT_EQ(reference.m_X[size_t(node)].t, m_Local->m_X[size_t(node)].t) << GetHumanBoneName(bone);
        // A bone of no seed rests as the reference has it.
        const float4 seed = GetHumanDefaultAxesSetup(bone).m_Seed;
        if (seed == kIdentityQuaternion)
            EXPECT_NEAR(1.0f, std::fabs(Dot4(reference.m_X[size_t(node)].q, m_Local->m_X[size_t(node)].q)), 1e-6f) << GetHumanBoneName(bone);
    }
    for (int32_t node = HumanRig::kLeftFingerNode; node < int32_t(HumanRig::kNodeCount); ++node)
        EXPECT_EQ(reference.m_X[size_t(node)].t, m_Local->m_X[size_t(node)].t);
}

TEST_F(HumanPoseToSkeletonTests, TranslationOffsetsMoveBonesInTheirAncestorsFrame)
{
    HumanPose body;
    body.m_TDoFArray[5] = float3{ 0.02f, -0.01f, 0.03f, 0 };  // LeftUpperLeg, below the hips
    body.m_TDoFArray[13] = float3{ 0.01f, 0.02f, 0, 0 };      // LeftShoulder, below the upper chest
    m_Rig.human->m_HumanScale = 2;

    // Not used: the reference positions.
    Convert(body);
    const SkeletonPose& reference = m_Rig.Reference();
    EXPECT_EQ(reference.m_X[size_t(HumanRig::BoneNode(kLeftUpperLeg))].t, m_Local->m_X[size_t(HumanRig::BoneNode(kLeftUpperLeg))].t);

    m_Rig.human->m_UsesTranslationDoF = 1;
    auto moved = [&](int32_t bone, int32_t ancestor, const float3& offset) {
        // The offset's move in space: the ancestor's axes frame, at the human's scale.
        const SkeletonPose& global = Globals();
        const int32_t node = HumanRig::BoneNode(bone);
        const float4 frame = QuaternionMultiply(global.m_X[size_t(HumanRig::BoneNode(ancestor))].q, m_Rig.NodeAxes(HumanRig::BoneNode(ancestor)).m_PostQ);
        const float4 unmoved = ToFloat4(global.m_X[size_t(HumanRig::BoneNode(GetHumanBoneParent(bone)))].t) +
            QuaternionRotate(global.m_X[size_t(HumanRig::BoneNode(GetHumanBoneParent(bone)))].q, ToFloat4(reference.m_X[size_t(node)].t));
        ExpectNearXyz(QuaternionRotate(QuaternionNormalize(frame), ToFloat4(offset) * 2.0f), ToFloat4(global.m_X[size_t(node)].t) - unmoved, 1e-5f,
                   GetHumanBoneName(bone));
    };
    Convert(body);
    moved(kLeftUpperLeg, kHips, body.m_TDoFArray[5]);
    moved(kLeftShoulder, kUpperChest, body.m_TDoFArray[13]);
    // Without the upper chest the shoulder's offset is taken in the chest's frame.
    m_Rig.human->m_BoneNode[kUpperChest] = -1;
    Convert(body);
    moved(kLeftShoulder, kChest, body.m_TDoFArray[13]);

    // Offsets of zero put each bone back at its reference position, whatever the local held.
    m_Local->m_X[size_t(HumanRig::BoneNode(kLeftUpperLeg))].t = float3{ 5, 5, 5, 0 };
    ApplyTranslationDoFs(*m_Rig.human, HumanPose(), reference, *m_Local, *m_Global);
    EXPECT_EQ(reference.m_X[size_t(HumanRig::BoneNode(kLeftUpperLeg))].t, m_Local->m_X[size_t(HumanRig::BoneNode(kLeftUpperLeg))].t);
}

TEST_F(HumanPoseToSkeletonTests, ALimbPoseGivesGoalsAndMusclesWhileTheBodyPlacesRootAndHips)
{
    m_Rig.human->m_UsesTranslationDoF = 1;
    const HumanPose body = RandomPose(4);
    HumanPose limb = RandomPose(5);
    limb.m_TDoFArray[7] = float3{ 0.01f, 0, 0, 0 };
    Convert(body, &limb);
    const HumanPose work = m_Work;
    SkeletonPose* first = CreateSkeletonPose(*m_Rig.skeleton, m_Rig.allocator);
    CopySkeletonPose(*m_Local, *first);

    // Against the limb pose converted alone: the root and hips differ (they are the body's); every
    // other bone's rotation, the goals, the offsets and the muscles are the limb's.
    HumanPoseToSkeleton(*m_Rig.human, limb, nullptr, xform(), m_Work, *m_Local, *m_Global);
    // (An offset's bone is made local again under its ancestor, which rounds differently.)
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
        EXPECT_NEAR(1.0f, std::fabs(Dot4(QuaternionNormalize(LocalQ(bone)), QuaternionNormalize(first->m_X[size_t(HumanRig::BoneNode(bone))].q))), 1e-6f)
            << GetHumanBoneName(bone);
    ExpectNearXyz(ToFloat4(m_Local->m_X[size_t(HumanRig::BoneNode(kLeftFoot))].t), ToFloat4(first->m_X[size_t(HumanRig::BoneNode(kLeftFoot))].t), 1e-6f,
               "the limb's offset");
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
        EXPECT_EQ(m_Work.m_GoalArray[goal].m_X, work.m_GoalArray[goal].m_X) << goal;
    EXPECT_NE(m_Local->m_X[0], first->m_X[0]);
    EXPECT_EQ(m_Work.m_DoFArray[20], work.m_DoFArray[20]);

    // The limb pose's root plays no part.
    limb.m_RootX.t = float3{ 7, 7, 7, 0 };
    Convert(body, &limb);
    for (uint32_t n = 0; n < m_Local->m_Count; ++n)
        ASSERT_EQ(first->m_X[n], m_Local->m_X[n]) << n;
    EXPECT_EQ(work.m_RootX, m_Work.m_RootX);
    DestroySkeletonPose(first, m_Rig.allocator);
}

TEST_F(HumanPoseToSkeletonTests, FootGoalsMoveBackByTheFootLength)
{
    m_Rig.human->m_HumanScale = 1;
    HumanPose body;
    body.m_GoalArray[0].m_X.t = float3{ 0.1f, 0.2f, 0.3f, 0 };
    body.m_GoalArray[0].m_X.q = QuaternionNormalize(float4{ 0, 0, 0.5f, 1 });
    body.m_GoalArray[0].m_X.s = float3{ 2, 1, 1, 0 };
    body.m_GoalArray[2].m_X.t = float3{ 0.4f, 0.5f, 0.6f, 0 };
    Axes& foot = m_Rig.skeleton->m_AxesArray[size_t(m_Rig.skeleton->m_Node[size_t(HumanRig::BoneNode(kLeftFoot))].m_AxesId)];
    const struct
    {
        float length;
        float4 expected;
    } rows[] = {
        { 0, float4{ 0.1f, 0.2f, 0.3f, 0 } },
        // Back along the goal's x (turned 53.13 degrees about z) by x scale 2.
        { 1, float4{ 0.1f - 2 * 0.6f, 0.2f - 2 * 0.8f, 0.3f, 0 } },
    };
    for (const auto& row : rows)
    {
        foot.m_Length = row.length;
        Convert(body);
        ExpectNearXyz(row.expected, ToFloat4(m_Work.m_GoalArray[0].m_X.t), 1e-6f, "left foot goal");
        ExpectNearXyz(float4{ 0.4f, 0.5f, 0.6f, 0 }, ToFloat4(m_Work.m_GoalArray[2].m_X.t), 0, "a hand goal stays");
    }
}
} // namespace
