// The avatar kernels on the humanoid test rig: the pivot-corrected root delta and the pivot weight,
// the body transform advanced for human and generic avatars, the foot goals held to their speed
// limits (not on a first evaluation, nor for a step of no time), and the IK steps from the
// evaluated pose to the avatar's skeleton pose.

#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarKernels.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/HumanRigTestSupport.h"
#include "Modules/Animation/orvane/MotionOutput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvane;

bool Finite(const xform& x)
{
    for (float v : { x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w, x.s.x, x.s.y, x.s.z })
        if (!std::isfinite(v))
            return false;
    return true;
}

float4 YawQuaternion(float angle) { return float4{ 0, std::sin(angle / 2), 0, std::cos(angle / 2) }; }
float YawOf(const float4& q) { return 2 * std::atan2(q.y, q.w); }

// The rig's human in an avatar whose skeleton is a copy of the human's (the same ids), with its
// records. The human stays the rig's.
class AvatarKernelsTests : public ::testing::Test
{
protected:
    AvatarKernelsTests()
    {
        RuntimeBaseAllocator& a = m_Rig.allocator;
        for (uint32_t n = 0; n < HumanRig::kNodeCount; ++n)
            m_Rig.skeleton->m_ID[n] = 1000 + n;
        Skeleton* avatar = CreateSkeleton(HumanRig::kNodeCount, 0, a);
        for (uint32_t n = 0; n < HumanRig::kNodeCount; ++n)
        {
            avatar->m_ID[n] = m_Rig.skeleton->m_ID[n];
            avatar->m_Node[n].m_ParentId = m_Rig.skeleton->m_Node[n].m_ParentId;
        }
        SkeletonPose* reference = CreateSkeletonPose(*avatar, a);
        CopySkeletonPose(m_Rig.Reference(), *reference);
        m_Constant = CreateAvatarConstant(avatar, reference, CreateSkeletonPose(*avatar, a), m_Rig.human, nullptr, -1, xform(), a);
        m_Input = CreateAvatarInput(a);
        m_Memory = CreateAvatarMemory(a);
        m_Output = CreateAvatarOutput(*m_Constant, a);
        m_Workspace = CreateAvatarWorkspace(*m_Constant, true, a);
        m_Workspace->m_MotionOutput = CreateMotionOutput(a);
        m_Motion = m_Workspace->m_MotionOutput;
    }
    ~AvatarKernelsTests() override
    {
        RuntimeBaseAllocator& a = m_Rig.allocator;
        DestroyAvatarWorkspace(m_Workspace, a);
        DestroyAvatarOutput(m_Output, a);
        DestroyAvatarMemory(m_Memory, a);
        DestroyAvatarInput(m_Input, a);
        m_Constant->m_HumanConstant.Set(nullptr);
        DestroyAvatarConstant(m_Constant, a);
    }

    // Feet 0.2 apart, each stepping back along z in the clip; the root moves 1 along x.
    void SetWalkingFrame(float leftStep, float rightStep, float pivotFactor)
    {
        m_Motion->m_DeltaTime = 0.1f;
        m_Motion->m_DeltaT = float4{ 1, 0, 0, 0 };
        m_Motion->m_LeftFootGoalX.t = float3{ -0.1f, 0, 0, 0 };
        m_Motion->m_RightFootGoalX.t = float3{ 0.1f, 0, 0, 0 };
        m_Motion->m_LeftFootDeltaX.t = float3{ 0, 0, leftStep, 0 };
        m_Motion->m_RightFootDeltaX.t = float3{ 0, 0, rightStep, 0 };
        m_Motion->m_HorizontalWeight = pivotFactor;
    }

    HumanGoal& LeftGoal() { return m_Workspace->m_HumanPose[2]->m_GoalArray[0]; }

    HumanRig m_Rig;
    AvatarConstant* m_Constant = nullptr;
    AvatarInput* m_Input = nullptr;
    AvatarMemory* m_Memory = nullptr;
    AvatarOutput* m_Output = nullptr;
    AvatarWorkspace* m_Workspace = nullptr;
    MotionOutput* m_Motion = nullptr;
};

TEST_F(AvatarKernelsTests, PivotWeightFollowsTheFeetsStepsByThePivotFactor)
{
    struct Row
    {
        float leftStep, rightStep, factor, deltaTime, weight;
    };
    const Row rows[] = {
        { 0, 0, 1, 0.1f, 0.5f },          // both feet still
        { 0.3f, 0.1f, 1, 0.1f, 0.75f },   // the left foot moves more
        { 0.3f, 0.1f, 0.5f, 0.1f, 0.625f },
        { 0.3f, 0.1f, 0, 0.1f, 0.5f },    // no pivot factor
        { 0.3f, 0, 1, 0.1f, 1.0f },
        { 0.3f, 0.1f, 1, 0, 0.9f },       // no time: the weight stays
    };
    for (const Row& row : rows)
    {
        SetWalkingFrame(row.leftStep, row.rightStep, row.factor);
        m_Motion->m_DeltaTime = row.deltaTime;
        m_Memory->m_PivotWeight = 0.9f;
        EvaluateHumanRootMotion(*m_Constant, *m_Input, *m_Memory, *m_Output, *m_Workspace);
        EXPECT_FLOAT_EQ(row.weight, m_Memory->m_PivotWeight) << row.leftStep << " " << row.rightStep << " " << row.factor << " " << row.deltaTime;
        EXPECT_FLOAT_EQ(-0.1f + 0.2f * row.weight, m_Memory->m_Pivot.x);
    }
}

TEST_F(AvatarKernelsTests, TheRootDeltaIsCorrectedTowardThePlantedPivotAfterTheFirstEvaluation)
{
    m_Rig.human->m_HumanScale = 2;
    m_Memory->m_AvatarX.t = float3{ 0, 0, 3, 0 };
    struct Row
    {
        bool first;
        float factor, correctionWeight, deltaX, deltaZ;
    };
    // With the rotation the identity, the feet were at dT + F - step: the pivot (weight 0.5) at
    // (1, 0, -0.2); the stored pivot (2, 0, 1) pulls the delta by k times the horizontal drift
    // (1, 1.2).
    const Row rows[] = {
        { true, 1, 1, 1, 0 },        // first evaluation: no correction
        { false, 1, 1, 2, 1.2f },
        { false, 1, 0.5f, 1.5f, 0.6f },
        { false, 0, 1, 1, 0 },       // no pivot factor: no correction
    };
    for (const Row& row : rows)
    {
        SetWalkingFrame(0.2f, 0.2f, row.factor);
        m_Memory->m_FirstEvaluation = row.first;
        m_Memory->m_PivotWeight = 0.5f;
        m_Memory->m_Pivot = float4{ 2, 7, 1, 0 };
        m_Input->m_PivotCorrectionWeight = row.correctionWeight;
        EvaluateHumanRootMotion(*m_Constant, *m_Input, *m_Memory, *m_Output, *m_Workspace);
        EXPECT_FLOAT_EQ(row.deltaX, m_Motion->m_DeltaT.x) << row.first << " " << row.factor;
        EXPECT_FLOAT_EQ(0.0f, m_Motion->m_DeltaT.y);
        EXPECT_NEAR(row.deltaZ, m_Motion->m_DeltaT.z, 1e-6f) << row.first << " " << row.factor;
        // The pivot and the root are computed on every evaluation: the root at the human's scale.
        EXPECT_FLOAT_EQ(0.0f, m_Memory->m_Pivot.x);
        EXPECT_FLOAT_EQ(2 * row.deltaX, m_Output->m_RootX.t.x);
        EXPECT_NEAR(3 + 2 * row.deltaZ, m_Output->m_RootX.t.z, 1e-5f);
    }
}

TEST_F(AvatarKernelsTests, TheBodyAdvancesByTheDeltaAtTheHumansScaleOrOneForAGenericAvatar)
{
    m_Rig.human->m_HumanScale = 2;
    m_Motion->m_DeltaT = float4{ 1, 0, 0, 0 };
    m_Motion->m_DeltaQ = YawQuaternion(0.5f);
    m_Memory->m_AvatarX.q = YawQuaternion(1.5707964f);
    ApplyAvatarRootMotion(*m_Constant, *m_Input, *m_Workspace, *m_Memory, *m_Output);
    EXPECT_NEAR(0.0f, m_Memory->m_AvatarX.t.x, 1e-6f);
    EXPECT_NEAR(-2.0f, m_Memory->m_AvatarX.t.z, 1e-6f);
    EXPECT_NEAR(2.0707964f, YawOf(m_Memory->m_AvatarX.q), 1e-6f);

    // A generic avatar moves by the delta as it is; the human kernels leave it alone.
    AvatarConstant* generic = CreateEmptyAvatarConstant(m_Rig.allocator);
    m_Memory->m_AvatarX = xform();
    m_Motion->m_DeltaQ = kIdentityQuaternion;
    ApplyAvatarRootMotion(*generic, *m_Input, *m_Workspace, *m_Memory, *m_Output);
    EXPECT_FLOAT_EQ(1.0f, m_Memory->m_AvatarX.t.x);
    m_Memory->m_Pivot = float4{ 5, 5, 5, 0 };
    EvaluateHumanRootMotion(*generic, *m_Input, *m_Memory, *m_Output, *m_Workspace);
    StabilizeFootGoal(kLeftFootSide, *generic, *m_Input, *m_Memory, *m_Output, *m_Workspace);
    EXPECT_EQ(5.0f, m_Memory->m_Pivot.x);
    EXPECT_EQ(0.0f, LeftGoal().m_WeightT);
    DestroyAvatarConstant(generic, m_Rig.allocator);
}

// The left goal one unit along x from the stored foot and turned one radian about y; a step of
// 0.1 s with the body still.
class FootGoalTests : public AvatarKernelsTests
{
protected:
    FootGoalTests()
    {
        m_Memory->m_FirstEvaluation = false;
        m_Input->m_LimitFootSpeed = 1;
        m_Input->m_DeltaTime = 0.1f;
        m_Memory->m_LeftFootX.t = float3{ -0.1f, 0, 0, 0 };
        LeftGoal().m_X.t = float3{ 0.9f, 0, 0, 0 };
        LeftGoal().m_X.q = YawQuaternion(1);
    }
    void Stabilize() { StabilizeFootGoal(kLeftFootSide, *m_Constant, *m_Input, *m_Memory, *m_Output, *m_Workspace); }
};

TEST_F(FootGoalTests, GoalsMoveAtMostAtTheFootsSpeedDoubledAboveTheLimit)
{
    struct Row
    {
        float linearSpeed, angularSpeed, moved, turned;
    };
    // Asked: 10 units and 10 radians per second. Linear speeds up to 0.1 are none, above 1
    // doubled; angular ones up to 0.1745329 none, above 1.7453293 doubled.
    const Row rows[] = {
        { 0.05f, 0.1f, 0, 0 },
        { 0.5f, 1.0f, 0.05f, 0.1f },
        { 1.0f, 1.7453293f, 0.1f, 0.17453293f },
        { 2.0f, 3.0f, 0.4f, 0.6f },
        { 20.0f, 20.0f, 1.0f, 1.0f }, // faster than asked: the goal itself
    };
    for (const Row& row : rows)
    {
        m_Memory->m_LeftFootX = xform();
        m_Memory->m_LeftFootX.t = float3{ -0.1f, 0, 0, 0 };
        LeftGoal().m_X.t = float3{ 0.9f, 0, 0, 0 };
        LeftGoal().m_X.q = YawQuaternion(1);
        m_Motion->m_LeftFootSpeedT = row.linearSpeed;
        m_Motion->m_LeftFootSpeedQ = row.angularSpeed;
        Stabilize();
        EXPECT_NEAR(-0.1f + row.moved, m_Memory->m_LeftFootX.t.x, 1e-5f) << row.linearSpeed;
        EXPECT_NEAR(row.turned, YawOf(m_Memory->m_LeftFootX.q), 1e-4f) << row.angularSpeed;
        EXPECT_EQ(m_Memory->m_LeftFootX, LeftGoal().m_X);
        EXPECT_EQ(1.0f, LeftGoal().m_WeightT);
        EXPECT_EQ(1.0f, LeftGoal().m_WeightR);
    }
}

TEST_F(FootGoalTests, TheBodysOwnMotionRaisesTheLimit)
{
    // The body moves 0.05 in the step (0.5 per second) and turns 0.1 radians (1 per second).
    m_Output->m_RootX.t = float3{ 0, 0, 0.05f, 0 };
    m_Output->m_RootX.q = YawQuaternion(0.1f);
    Stabilize();
    EXPECT_NEAR(-0.05f, m_Memory->m_LeftFootX.t.x, 1e-5f);
    EXPECT_NEAR(0.1f, YawOf(m_Memory->m_LeftFootX.q), 1e-4f);
}

TEST_F(FootGoalTests, NoLimitOnAFirstEvaluationAStillGoalOrAStepOfNoTime)
{
    const xform goal = LeftGoal().m_X;
    const xform foot = m_Memory->m_LeftFootX;
    m_Memory->m_FirstEvaluation = true;
    Stabilize();
    EXPECT_EQ(goal, LeftGoal().m_X);
    EXPECT_EQ(foot, m_Memory->m_LeftFootX);

    // A step of no time (or less) keeps both as they are instead of dividing by it.
    m_Memory->m_FirstEvaluation = false;
    m_Output->m_RootX.t = float3{ 0, 0, 1, 0 };
    for (float dt : { 0.0f, -0.1f })
    {
        m_Input->m_DeltaTime = dt;
        Stabilize();
        EXPECT_EQ(goal, LeftGoal().m_X) << dt;
        EXPECT_EQ(foot, m_Memory->m_LeftFootX) << dt;
    }

    // A goal on the foot keeps the foot's transform.
    m_Input->m_DeltaTime = 0.1f;
    m_Memory->m_LeftFootX.q = YawQuaternion(0.3f);
    LeftGoal().m_X = m_Memory->m_LeftFootX;
    const xform still = m_Memory->m_LeftFootX;
    Stabilize();
    EXPECT_EQ(still, m_Memory->m_LeftFootX);
    EXPECT_EQ(still, LeftGoal().m_X);
}

TEST_F(FootGoalTests, TheFootOffsetAppliesInEveryCaseSidewaysInTheGoalsFrame)
{
    m_Rig.human->m_HumanScale = 2;
    m_Rig.human->m_ExtraLimbParam = 0.1f;
    m_Memory->m_AvatarX.s = float3{ 3, 3, 3, 1 };
    // The goal turned a quarter about y: its z offset lies along x. The left foot's is negative.
    LeftGoal().m_X.q = YawQuaternion(1.5707964f);
    m_Memory->m_FirstEvaluation = true;
    Stabilize();
    EXPECT_NEAR(0.9f - 0.6f, LeftGoal().m_X.t.x, 1e-5f);
    EXPECT_NEAR(0.0f, LeftGoal().m_X.t.z, 1e-5f);
    HumanGoal& right = m_Workspace->m_HumanPose[2]->m_GoalArray[1];
    right.m_X.q = float4{ 0.38268343f, 0, 0, 0.9238795f }; // pitched: the offset's height is dropped
    StabilizeFootGoal(kRightFootSide, *m_Constant, *m_Input, *m_Memory, *m_Output, *m_Workspace);
    EXPECT_NEAR(0.0f, right.m_X.t.y, 1e-6f);
    EXPECT_NEAR(0.6f * 0.70710678f, right.m_X.t.z, 1e-5f);
}

TEST_F(AvatarKernelsTests, TheIKStepsLeaveEverythingFiniteOnAPausedFrame)
{
    // An evaluated pose with goals away from the stored feet; a paused frame with every flag on.
    HumanPose& evaluated = *m_Workspace->m_HumanPose[0];
    evaluated.m_RootX.t = float3{ 0, 1, 0, 0 };
    for (int32_t g = 0; g < kGoalCount; ++g)
    {
        evaluated.m_GoalArray[g].m_X.t = float3{ 0.2f * float(g) - 0.3f, 0.1f, 0.3f, 0 };
        evaluated.m_GoalArray[g].m_X.q = YawQuaternion(0.4f * float(g));
    }
    m_Memory->m_FirstEvaluation = false;
    m_Memory->m_LeftFootX.t = float3{ 5, 0, 5, 0 };
    m_Output->m_RootX.t = float3{ 0, 0, 1, 0 };
    m_Input->m_DeltaTime = 0;
    m_Input->m_LimitFootSpeed = m_Input->m_StabilizeFeet = 1;
    for (bool direct : { true, false })
    {
        PrepareHumanIK(*m_Constant, *m_Input, *m_Workspace, *m_Memory, *m_Output, direct);
        HumanPose& ik = *m_Workspace->m_HumanPose[2];
        EXPECT_EQ(1.0f, ik.m_GoalArray[0].m_WeightT);
        EXPECT_EQ(0.0f, ik.m_GoalArray[2].m_WeightT);
        EXPECT_EQ(float4(), ik.m_LookAtWeight);
        EvaluateHumanIK(*m_Constant, *m_Input, *m_Workspace, *m_Memory, *m_Output, true);
        WriteHumanIKPose(*m_Constant, *m_Input, *m_Workspace, *m_Memory, *m_Output);
        EXPECT_EQ(ik.m_GoalArray[0].m_X, m_Memory->m_LeftFootX);
        EXPECT_EQ(ik.m_GoalArray[1].m_X, m_Memory->m_RightFootX);
        EXPECT_EQ(0.0f, ik.m_GoalArray[0].m_WeightT + ik.m_GoalArray[1].m_WeightR + ik.m_GoalArray[3].m_HintWeightT);
        for (const HumanGoal& goal : ik.m_GoalArray)
            EXPECT_TRUE(Finite(goal.m_X) && std::isfinite(goal.m_HintT.x + goal.m_HintT.y + goal.m_HintT.z));
        for (uint32_t n = 0; n < HumanRig::kNodeCount; ++n)
        {
            EXPECT_TRUE(Finite(m_Workspace->m_SkeletonPose->m_X[n])) << n;
            EXPECT_TRUE(Finite(m_Output->m_SkeletonPoseOutput[1]->m_X[n])) << n;
        }
    }
}

TEST_F(AvatarKernelsTests, TheSolvedPoseReachesTheGoalsInTheAvatarsPose)
{
    // The feet goals of the IK pose, reached by the solve and written into the avatar's pose.
    m_Input->m_DeltaTime = 0.1f;
    PrepareHumanIK(*m_Constant, *m_Input, *m_Workspace, *m_Memory, *m_Output, true);
    HumanPose& ik = *m_Workspace->m_HumanPose[2];
    HumanGoal& left = ik.m_GoalArray[0];
    const int32_t footNode = HumanRig::BoneNode(kLeftFoot);
    SkeletonPoseLocalToGlobal(*m_Rig.skeleton, *m_Output->m_SkeletonPoseOutput[0], *m_Output->m_SkeletonPoseOutput[1]);
    const float4 before = ToFloat4(m_Output->m_SkeletonPoseOutput[1]->m_X[size_t(footNode)].t);
    left.m_X.t = ToFloat3(before + float4{ 0.05f, 0.1f, 0.05f, 0 });
    left.m_X.q = m_Output->m_SkeletonPoseOutput[1]->m_X[size_t(footNode)].q;
    left.m_WeightT = 1;
    EvaluateHumanIK(*m_Constant, *m_Input, *m_Workspace, *m_Memory, *m_Output, false);
    WriteHumanIKPose(*m_Constant, *m_Input, *m_Workspace, *m_Memory, *m_Output);
    SkeletonPose* avatarGlobal = CreateSkeletonPose(*m_Constant->m_AvatarSkeleton.Get(), m_Rig.allocator);
    SkeletonPoseLocalToGlobal(*m_Constant->m_AvatarSkeleton.Get(), *m_Workspace->m_SkeletonPose, *avatarGlobal);
    const float4 reached = ToFloat4(avatarGlobal->m_X[size_t(footNode)].t);
    EXPECT_NEAR(before.x + 0.05f, reached.x, 2e-3f);
    EXPECT_NEAR(before.y + 0.1f, reached.y, 2e-3f);
    EXPECT_NEAR(before.z + 0.05f, reached.z, 2e-3f);
    DestroySkeletonPose(avatarGlobal, m_Rig.allocator);
}
} // namespace
