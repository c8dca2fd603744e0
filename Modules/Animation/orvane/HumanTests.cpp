// The human constant: a new human's defaults and its blocks' life, masses passed on from missing
// bones, the centre of mass over mapped bones (the left lower arm's point as the table has it), the
// goals' fixed frames, and the twist pass moving a bone's twist to its child.

#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/MuscleSpace.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

namespace
{
using namespace orvane;

// A human of 25 nodes, node b for bone b under the hips, placed apart.
struct MappedHuman
{
    MappedHuman()
    {
        Skeleton* skeleton = CreateSkeleton(kHumanBoneCount, 1, allocator);
        for (int32_t b = 1; b < kHumanBoneCount; ++b)
            skeleton->m_Node[size_t(b)].m_ParentId = 0;
        human = CreateHuman(skeleton, CreateSkeletonPose(*skeleton, allocator), allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
        for (int32_t b = 0; b < kHumanBoneCount; ++b)
        {
            human->m_BoneNode[b] = b;
            global->m_X[size_t(b)].t = float3{ 0.1f * b, 0.05f * b * b, -0.2f * b, 0 };
        }
    }
    ~MappedHuman()
    {
        DestroySkeletonPose(global, allocator);
        DestroyHuman(human, allocator);
        EXPECT_EQ(0, allocator.live);
    }
    RecordingAllocator allocator;
    Human* human = nullptr;
    SkeletonPose* global = nullptr;
};

TEST(HumanTests, ANewHumanHasItsDefaults)
{
    MappedHuman rig;
    Human fresh;
    HumanReset(fresh);
    for (int32_t b = 0; b < kHumanBoneCount; ++b)
        EXPECT_EQ(-1, fresh.m_BoneNode[b]);
    EXPECT_NEAR(1.0f, std::accumulate(fresh.m_BoneMass, fresh.m_BoneMass + kHumanBoneCount, 0.0f), 1e-6f);
    EXPECT_FLOAT_EQ(12.0f / 82.5f, fresh.m_BoneMass[0]);
    EXPECT_EQ(1.0f, fresh.m_HumanScale);
    EXPECT_EQ(0.5f, fresh.m_LowerLegTwist);
    EXPECT_EQ(0.05f, fresh.m_ArmStretch);
    EXPECT_EQ(0, fresh.m_HasLeftHand);
    EXPECT_TRUE(fresh.m_LeftHand.IsNull());
    EXPECT_NE(nullptr, rig.human->m_HumanSkeletonPose.Get());
}

TEST(HumanTests, MissingBonesPassTheirMassOn)
{
    Human human;
    HumanReset(human);
    std::fill(human.m_BoneNode, human.m_BoneNode + kHumanBoneCount, 0);
    for (int32_t missing : { 9, 10, 12, 13 }) // UpperChest, Neck, both shoulders
        human.m_BoneNode[missing] = -1;
    HumanAdjustMassForMissingBones(human);
    EXPECT_FLOAT_EQ((12 + 12 + 1 + 0.5f + 0.5f) / 82.5f, human.m_BoneMass[8]);
    EXPECT_EQ(0.0f, human.m_BoneMass[9]);
    EXPECT_EQ(0.0f, human.m_BoneMass[10]);
    EXPECT_FLOAT_EQ(2.5f / 82.5f, human.m_BoneMass[7]);
}

TEST(HumanTests, TheCentreOfMassWeighsMappedBonesOnly)
{
    MappedHuman rig;
    Human& human = *rig.human;
    SkeletonPose& global = *rig.global;
    // An unmapped bone's node may be anywhere.
    human.m_BoneNode[20] = -1;
    const float4 before = HumanComputeCenterOfMass(human, global);
    global.m_X[20].t.x = 1000;
    EXPECT_EQ(before, HumanComputeCenterOfMass(human, global));
    float mapped = 0;
    for (int32_t b = 0; b < kHumanBoneCount; ++b)
        mapped += b == 20 ? 0.0f : human.m_BoneMass[b];

    // The right lower arm's point is its own and the hand's; the left's is the upper arm's and the
    // hand's, so moving the left lower arm moves only the left upper arm's point.
    global.m_X[17].t.x += 1;
    const float right = HumanComputeCenterOfMass(human, global).x - before.x;
    EXPECT_NEAR(0.5f * (human.m_BoneMass[15] + human.m_BoneMass[17]) / mapped, right, 1e-5f);
    global.m_X[17].t.x -= 1;
    global.m_X[16].t.x += 1;
    const float left = HumanComputeCenterOfMass(human, global).x - before.x;
    EXPECT_NEAR(0.5f * human.m_BoneMass[14] / mapped, left, 1e-5f);
}

TEST(HumanTests, GoalFramesAndHints)
{
    const float4 hand = GetGoalAxesRotation(2);
    uint32_t bits;
    std::memcpy(&bits, &hand.x, 4);
    EXPECT_EQ(0x3F3504F7u, bits);
    EXPECT_EQ((float4{ 0.5f, -0.5f, 0.5f, 0.5f }), GetGoalAxesRotation(1));
    MappedHuman rig;
    // A hand's hint is its lower arm; a foot's, its lower leg less a quarter of the scale along the
    // foot's up (no axes on the foot: its own rotation).
    EXPECT_EQ(ToFloat4(rig.global->m_X[16].t), HumanGoalHintPosition(*rig.human, *rig.global, 2));
    rig.human->m_HumanScale = 2;
    const float4 hint = HumanGoalHintPosition(*rig.human, *rig.global, 0);
    EXPECT_NEAR(rig.global->m_X[3].t.y - 0.5f, hint.y, 1e-6f);
}

// Lower arm node 1 with axes, hand node 2 along its x.
struct TwistRig
{
    TwistRig()
    {
        Skeleton* skeleton = CreateSkeleton(3, 1, allocator);
        skeleton->m_Node[1].m_ParentId = 0;
        skeleton->m_Node[1].m_AxesId = 0;
        skeleton->m_Node[2].m_ParentId = 1;
        human = CreateHuman(skeleton, nullptr, allocator);
        human->m_BoneNode[16] = 1;
        human->m_BoneNode[18] = 2;
        local = CreateSkeletonPose(*skeleton, allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
        global->m_X[2].t = float3{ 0.3f, 0, 0, 0 };
        AxesSetup setup;
        setup.m_Seed = kIdentityQuaternion;
        setup.m_MainAxisHint = float3{ 0, 0, 1, 0 };
        setup.m_LimitMinDegrees = float3{ -90, -60, -80, 0 };
        setup.m_LimitMaxDegrees = float3{ 90, 60, 80, 0 };
        setup.m_Sign = float3{ 1, 1, 1, 0 };
        setup.m_Type = 1;
        SetupBoneAxes(*skeleton, *global, setup, 1, 2, true, float4{ 1, 0, 0, 0 });
        local->m_X[2].t = float3{ 0.3f, 0, 0, 0 };
        local->m_X[2].q = QuaternionNormalize(float4{ 0.1f, 0.2f, -0.3f, 0.9f });
        MusclesToBoneRotation(*skeleton, *local, float4{ 0.6f, 0.2f, -0.1f, 0 }, 1);
        SkeletonPoseLocalToGlobal(*skeleton, *local, *global);
    }
    ~TwistRig()
    {
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(local, allocator);
        DestroyHuman(human, allocator);
        EXPECT_EQ(0, allocator.live);
    }
    RecordingAllocator allocator;
    Human* human = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
};

TEST(HumanTests, TheTwistPassMovesTwistToTheChildWhichKeepsItsOrientation)
{
    for (float factor : { 0.0f, 1.0f })
    {
        TwistRig rig;
        const Skeleton& skeleton = *rig.human->m_HumanSkeleton.Get();
        const float4 handGlobal = rig.global->m_X[2].q;
        const float4 armBefore = rig.local->m_X[1].q;
        rig.human->m_LowerArmTwist = factor;
        DistributeLimbTwists(*rig.human, *rig.local, *rig.global);
        const float4 muscles = BoneRotationToMuscles(skeleton, *rig.local, 1);
        EXPECT_NEAR(0.6f * factor, muscles.x, 1e-4f) << factor;
        EXPECT_NEAR(0.2f, muscles.y, 1e-4f) << factor;
        EXPECT_NEAR(-0.1f, muscles.z, 1e-4f) << factor;
        if (factor == 1.0f)
            EXPECT_NEAR(1.0f, std::fabs(Dot4(armBefore, rig.local->m_X[1].q)), 1e-6f);
        // The hand's orientation in space is kept: its local rotation took the twist.
        SkeletonPoseLocalToGlobal(skeleton, *rig.local, *rig.global);
        EXPECT_NEAR(1.0f, std::fabs(Dot4(handGlobal, rig.global->m_X[2].q)), 1e-5f) << factor;
    }
}
} // namespace
