// The human constant on a full rig: the body orientation, the default pose's body frame, reference
// pose and bone axes (every default record's muscles round-trip), the bone muscle map, muscles to
// bone rotations with the fingers, the missing-bone muscle moves, and the finger axes set-up.

#include "Modules/Animation/orvane/HumanRigTestSupport.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace
{
using namespace orvane;

float4 Muscles(const HumanRig& rig, const SkeletonPose& local, int32_t node)
{
    return BoneRotationToMuscles(*rig.skeleton, local, node);
}

bool SameRotation(const float4& a, const float4& b, float tolerance)
{
    return std::fabs(std::fabs(Dot4(a, b)) - 1.0f) < tolerance;
}

TEST(HumanRigTests, TheBodyOrientationFollowsTheRig)
{
    HumanRig rig;
    Human& human = *rig.human;
    // Upright with the right side at +x: no turn.
    human.m_DefaultBodyX = xform();
    EXPECT_TRUE(SameRotation(kIdentityQuaternion, HumanComputeBodyOrientation(human, *rig.global), 1e-6f));

    // The whole rig turned turns the body with it; relative to a default frame of that turn it is
    // the identity again.
    const float4 turn = QuaternionNormalize(float4{ 0.2f, -0.5f, 0.1f, 0.8f });
    for (uint32_t n = 0; n < rig.global->m_Count; ++n)
        rig.global->m_X[n].t = ToFloat3(QuaternionRotate(turn, ToFloat4(rig.global->m_X[n].t)));
    EXPECT_TRUE(SameRotation(turn, HumanComputeBodyOrientation(human, *rig.global), 1e-5f));
    human.m_DefaultBodyX.q = turn;
    EXPECT_TRUE(SameRotation(kIdentityQuaternion, HumanComputeBodyOrientation(human, *rig.global), 1e-5f));

    // Leaning, turned, with the arms not above the legs: the quaternion numpy gives for the frame
    // of those axes (normalised, eigenvector method).
    human.m_DefaultBodyX = xform();
    const struct
    {
        int32_t bone;
        float3 position;
    } pose[] = { { kLeftUpperLeg, { -0.1f, 0.9f, 0.05f } }, { kRightUpperLeg, { 0.12f, 0.95f, -0.02f } },
                 { kLeftUpperArm, { -0.25f, 1.4f, 0.2f } }, { kRightUpperArm, { 0.15f, 1.5f, -0.1f } } };
    for (const auto& row : pose)
        rig.global->m_X[size_t(HumanRig::BoneNode(row.bone))].t = row.position;
    const float4 numpy{ 0.01684222f, 0.26512653f, 0.06353049f, 0.96197097f };
    const float4 q = QuaternionAlign(HumanComputeBodyOrientation(human, *rig.global), numpy);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((&numpy.x)[i], (&q.x)[i], 2e-6f) << i;
}

TEST(HumanRigTests, TheDefaultPoseSetsTheBodyFrameReferenceAndAxes)
{
    HumanRig rig;
    const Human& human = *rig.human;
    const float4 centre = HumanComputeCenterOfMass(human, *rig.global);
    EXPECT_EQ(centre.y, human.m_HumanScale);
    EXPECT_EQ(centre.x, human.m_DefaultBodyX.t.x);
    EXPECT_TRUE(SameRotation(kIdentityQuaternion, human.m_DefaultBodyX.q, 1e-6f));

    // The reference pose is the global pose made local.
    SkeletonPose* expected = CreateSkeletonPose(*rig.skeleton, rig.allocator);
    SkeletonPoseGlobalToLocal(*rig.skeleton, *rig.global, *expected);
    for (uint32_t n = 0; n < expected->m_Count; ++n)
        ASSERT_EQ(expected->m_X[n], rig.Reference().m_X[n]) << n;
    DestroySkeletonPose(expected, rig.allocator);

    // At the reference pose a bone of no seed has no muscle; a seeded one holds its seed's.
    for (int32_t bone : { kHips, kSpine, kNeck, kHead, kLeftFoot, kLeftHand, kLeftToes, kLeftEye })
        EXPECT_NEAR(0.0f, Length3(Muscles(rig, rig.Reference(), HumanRig::BoneNode(bone))), 1e-5f) << GetHumanBoneName(bone);
    EXPECT_GT(Length3(Muscles(rig, rig.Reference(), HumanRig::BoneNode(kLeftUpperArm))), 0.1f);

    // Lengths: the offset to the aim bone scaled by its weight, times the weight's size again; a
    // foot's is its height, the eyes' and jaw's 0.1.
    auto distance = [&](int32_t a, int32_t b) {
        return Length3(ToFloat4(HumanRig::BonePosition(a)) - ToFloat4(HumanRig::BonePosition(b)));
    };
    const struct
    {
        int32_t bone;
        float length;
    } lengths[] = {
        { kLeftUpperLeg, distance(kLeftUpperLeg, kLeftLowerLeg) },
        { kHead, distance(kHead, kNeck) },
        { kLeftHand, 0.25f * distance(kLeftHand, kLeftLowerArm) },
        { kRightToes, 0.25f * distance(kRightToes, kRightFoot) },
        { kLeftFoot, HumanRig::BonePosition(kLeftFoot).y },
        { kJaw, 0.1f },
    };
    for (const auto& row : lengths)
        EXPECT_NEAR(row.length, rig.NodeAxes(HumanRig::BoneNode(row.bone)).m_Length, 1e-6f) << GetHumanBoneName(row.bone);
}

TEST(HumanRigTests, TheHeadAimsAtTheNearestBoneBelowIt)
{
    // Without a neck the head aims back at the chest by -0.5.
    HumanRig rig;
    rig.human->m_BoneNode[kNeck] = -1;
    HumanSetupDefaultPose(*rig.human, *rig.global);
    const float4 offset = ToFloat4(HumanRig::BonePosition(kChest)) - ToFloat4(HumanRig::BonePosition(kHead));
    EXPECT_NEAR(0.25f * Length3(offset), rig.NodeAxes(HumanRig::BoneNode(kHead)).m_Length, 1e-6f);
}

TEST(HumanRigTests, EveryDefaultAxesRecordRoundTripsItsMuscles)
{
    HumanRig rig;
    SkeletonPose* local = CreateSkeletonPose(*rig.skeleton, rig.allocator);
    std::mt19937 random(23);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = HumanRig::BoneNode(bone);
        const AxesSetup& setup = GetHumanDefaultAxesSetup(bone);
        ASSERT_EQ(1, setup.m_Type);
        // An axis limited to 0 both ways has no muscle and reads 0.
        const float4 open{ setup.m_LimitMinDegrees.x != 0 || setup.m_LimitMaxDegrees.x != 0 ? 1.0f : 0.0f,
                           setup.m_LimitMinDegrees.y != 0 || setup.m_LimitMaxDegrees.y != 0 ? 1.0f : 0.0f,
                           setup.m_LimitMinDegrees.z != 0 || setup.m_LimitMaxDegrees.z != 0 ? 1.0f : 0.0f, 0 };
        for (int i = 0; i < 500; ++i)
        {
            const float4 muscles{ u(random), u(random), u(random), 0 };
            MusclesToBoneRotation(*rig.skeleton, *local, muscles, node);
            const float4 back = Muscles(rig, *local, node);
            const float4 expected = muscles * open;
            ASSERT_NEAR(expected.x, back.x, 1e-5f) << GetHumanBoneName(bone) << " " << i;
            ASSERT_NEAR(expected.y, back.y, 1e-5f) << GetHumanBoneName(bone) << " " << i;
            ASSERT_NEAR(expected.z, back.z, 1e-5f) << GetHumanBoneName(bone) << " " << i;
        }
    }
    DestroySkeletonPose(local, rig.allocator);
}

TEST(HumanRigTests, TheBoneMuscleMapCoversEachMuscleOnce)
{
    int32_t uses[kMuscleCount] = {};
    uint32_t xMask = 0, yMask = 0;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            const int32_t muscle = GetHumanBoneMuscle(bone, axis);
            if (muscle < 0)
                continue;
            ++uses[muscle];
            xMask |= axis == 0 ? 1u << bone : 0u;
            yMask |= axis == 1 ? 1u << bone : 0u;
        }
        EXPECT_EQ(bone != kHips, GetHumanBoneMuscle(bone, 2) >= 0) << "z exists for every bone but the hips";
    }
    for (int32_t muscle = 0; muscle < kMuscleCount; ++muscle)
        EXPECT_EQ(1, uses[muscle]) << GetMuscleName(muscle);
    EXPECT_EQ(0x3CF9Eu, xMask);
    EXPECT_EQ(0x1CCFFE6u, yMask);

    const struct
    {
        int32_t bone;
        const char* x;
        const char* y;
        const char* z;
    } rows[] = {
        { kNeck, "Neck Turn Left-Right", "Neck Tilt Left-Right", "Neck Nod Down-Up" },
        { kLeftUpperArm, "Left Arm Twist In-Out", "Left Arm Front-Back", "Left Arm Down-Up" },
        { kRightLowerLeg, "Right Lower Leg Twist In-Out", nullptr, "Right Lower Leg Stretch" },
        { kRightShoulder, nullptr, "Right Shoulder Front-Back", "Right Shoulder Down-Up" },
        { kJaw, nullptr, "Jaw Left-Right", "Jaw Close" },
        { kRightEye, nullptr, "Right Eye In-Out", "Right Eye Down-Up" },
    };
    for (const auto& row : rows)
    {
        const char* names[3] = { row.x, row.y, row.z };
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            const int32_t muscle = GetHumanBoneMuscle(row.bone, axis);
            EXPECT_STREQ(names[axis] == nullptr ? "" : names[axis], muscle < 0 ? "" : GetMuscleName(muscle)) << GetHumanBoneName(row.bone) << axis;
        }
    }
}

TEST(HumanRigTests, MusclesTurnEachBoneAboutItsAxes)
{
    HumanRig rig;
    SkeletonPose* local = CreateSkeletonPose(*rig.skeleton, rig.allocator);
    const float4 hipsBefore = local->m_X[size_t(HumanRig::BoneNode(kHips))].q;
    for (int32_t muscle = 0; muscle < kMuscleCount; ++muscle)
    {
        HumanPose pose;
        pose.m_DoFArray[muscle] = 0.3f;
        HumanMusclesToSkeleton(*rig.human, pose, *local);
        for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
        {
            const float4 m = Muscles(rig, *local, HumanRig::BoneNode(bone));
            for (int32_t axis = 0; axis < 3; ++axis)
                ASSERT_NEAR(GetHumanBoneMuscle(bone, axis) == muscle ? 0.3f : 0.0f, (&m.x)[axis], 1e-5f) << GetMuscleName(muscle) << " on " << bone;
        }
    }
    EXPECT_EQ(hipsBefore, local->m_X[size_t(HumanRig::BoneNode(kHips))].q) << "the hips have no muscles";

    // Fingers: the spread turns the first phalange about y, each stretch its phalange about z.
    HumanPose pose;
    pose.m_LeftHandPose.m_DoFArray[4 * 1 + 1] = 0.5f;  // index spread
    pose.m_LeftHandPose.m_DoFArray[4 * 1 + 3] = -0.4f; // index 3 stretched
    pose.m_RightHandPose.m_DoFArray[4 * 4 + 0] = 0.7f; // little 1 stretched
    HumanMusclesToSkeleton(*rig.human, pose, *local);
    const float4 proximal = Muscles(rig, *local, HumanRig::kLeftFingerNode + 3);
    EXPECT_NEAR(0.5f, proximal.y, 1e-5f);
    EXPECT_NEAR(0.0f, proximal.z, 1e-5f);
    EXPECT_NEAR(-0.4f, Muscles(rig, *local, HumanRig::kLeftFingerNode + 5).z, 1e-5f);
    EXPECT_NEAR(0.7f, Muscles(rig, *local, HumanRig::kRightFingerNode + 12).z, 1e-5f);

    // A hand the human does not have is left alone.
    rig.human->m_HasRightHand = 0;
    pose.m_RightHandPose.m_DoFArray[4 * 4 + 0] = -0.7f;
    HumanMusclesToSkeleton(*rig.human, pose, *local);
    EXPECT_NEAR(0.7f, Muscles(rig, *local, HumanRig::kRightFingerNode + 12).z, 1e-5f);
    DestroySkeletonPose(local, rig.allocator);
}

TEST(HumanRigTests, MissingBonesHandTheirMusclesOn)
{
    enum : int32_t
    {
        kSpineFrontBack = 0, kSpineTwist = 2, kChestFrontBack = 3, kChestTwist = 5, kUpperChestFrontBack = 6, kUpperChestTwist = 8,
        kNeckNod = 9, kNeckTurn = 11, kHeadNod = 12, kHeadTurn = 14, kLeftShoulderDownUp = 37, kLeftShoulderFrontBack = 38,
        kLeftArmDownUp = 39, kLeftArmFrontBack = 40, kRightShoulderDownUp = 46, kRightArmDownUp = 48
    };
    // Muscle m starts at 0.1 (m + 1); each case lists every muscle it changes.
    const struct
    {
        std::vector<int32_t> missing;
        std::vector<std::pair<int32_t, float>> changed;
    } cases[] = {
        { {}, {} },
        { { kNeck }, { { kHeadNod, 2.3f }, { kHeadNod + 1, 2.5f }, { kHeadTurn, 2.7f }, { kNeckNod, 0 }, { kNeckNod + 1, 0 }, { kNeckTurn, 0 } } },
        { { kUpperChest },
          { { kChestFrontBack, 0.75f }, { kChestFrontBack + 1, 0.9f }, { kChestTwist, 1.05f },
            { kUpperChestFrontBack, 0 }, { kUpperChestFrontBack + 1, 0 }, { kUpperChestTwist, 0 } } },
        // The chest passes on what it got from the upper chest: half of it.
        { { kUpperChest, kChest },
          { { kSpineFrontBack, 0.85f }, { kSpineFrontBack + 1, 1.1f }, { kSpineTwist, 1.35f }, { kChestFrontBack, 0 }, { kChestFrontBack + 1, 0 },
            { kChestTwist, 0 }, { kUpperChestFrontBack, 0 }, { kUpperChestFrontBack + 1, 0 }, { kUpperChestTwist, 0 } } },
        { { kLeftShoulder },
          { { kLeftArmDownUp, 4.0f + 0.15f * 3.8f }, { kLeftArmFrontBack, 4.1f + 0.28125f * 3.9f }, { kLeftShoulderDownUp, 0 }, { kLeftShoulderFrontBack, 0 } } },
        { { kRightShoulder },
          { { kRightArmDownUp, 4.9f + 0.15f * 4.7f }, { kRightArmDownUp + 1, 5.0f + 0.28125f * 4.8f }, { kRightShoulderDownUp, 0 }, { kRightShoulderDownUp + 1, 0 } } },
    };
    for (const auto& row : cases)
    {
        Human human;
        HumanReset(human);
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
            human.m_BoneNode[bone] = bone;
        for (int32_t bone : row.missing)
            human.m_BoneNode[bone] = -1;
        HumanPose pose;
        for (int32_t m = 0; m < kMuscleCount; ++m)
            pose.m_DoFArray[m] = 0.1f * float(m + 1);
        HumanFixMissingBoneMuscles(human, pose);
        float expected[kMuscleCount];
        for (int32_t m = 0; m < kMuscleCount; ++m)
            expected[m] = 0.1f * float(m + 1);
        for (const auto& [muscle, value] : row.changed)
            expected[muscle] = value;
        for (int32_t m = 0; m < kMuscleCount; ++m)
            EXPECT_NEAR(expected[m], pose.m_DoFArray[m], 1e-5f) << GetMuscleName(m) << " with " << row.missing.size() << " missing";
    }
}

TEST(HumanRigTests, TheLastFingerBonePresentAimsBackFromThePreviousOne)
{
    HumanRig rig;
    Hand& hand = *rig.human->m_LeftHand.Get();
    auto distance = [&](int32_t a, int32_t b) {
        return Length3(ToFloat4(HumanRig::LeftFingerPosition(a)) - ToFloat4(HumanRig::LeftFingerPosition(b)));
    };
    // Index, all three present: each aims at the next, the distal back from the intermediate (the
    // length is the offset scaled by the factor, times the factor's size).
    EXPECT_NEAR(distance(3, 4), rig.NodeAxes(HumanRig::kLeftFingerNode + 3).m_Length, 1e-6f);
    EXPECT_NEAR(0.75f * 0.75f * distance(4, 5), rig.NodeAxes(HumanRig::kLeftFingerNode + 5).m_Length, 1e-6f);
    // Middle without distal: the intermediate aims back at the proximal by 0.75.
    hand.m_HandBoneIndex[8] = -1;
    // Ring without intermediate: the distal has nothing to aim at.
    hand.m_HandBoneIndex[10] = -1;
    SetupHandAxes(hand, *rig.global, *rig.skeleton, true);
    EXPECT_NEAR(0.75f * 0.75f * distance(6, 7), rig.NodeAxes(HumanRig::kLeftFingerNode + 7).m_Length, 1e-6f);
    EXPECT_EQ(1.0f, rig.NodeAxes(HumanRig::kLeftFingerNode + 11).m_Length);
    // The right hand's records are mirrored by the side.
    EXPECT_EQ(-rig.NodeAxes(HumanRig::kLeftFingerNode).m_Sgn.x, rig.NodeAxes(HumanRig::kRightFingerNode).m_Sgn.x);
}
} // namespace
