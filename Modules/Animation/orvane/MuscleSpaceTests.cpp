// Muscle space: the bone table's subtree masses, nodes without axes, limits of 0, rotations to
// muscles and back for axes set up on a small rig (types 1, 2 and 3), the set-up's length and its
// frame without child or coded axis, and re-aiming a rotation's main axis.

#include "Modules/Animation/orvane/MuscleSpace.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace orvane;

float4 RandomUnit(std::mt19937& random)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    return QuaternionNormalize(float4{ u(random), u(random), u(random), u(random) });
}

class MuscleSpaceTests : public ::testing::Test
{
protected:
    // Root 0, node 1 with axes, child 2; global pose turned and placed at random.
    MuscleSpaceTests()
    {
        m_Skeleton = CreateSkeleton(3, 1, m_Allocator);
        m_Skeleton->m_Node[1].m_ParentId = 0;
        m_Skeleton->m_Node[1].m_AxesId = 0;
        m_Skeleton->m_Node[2].m_ParentId = 1;
        m_Global = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        m_Local = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        std::mt19937 random(3);
        for (uint32_t n = 0; n < 3; ++n)
        {
            m_Global->m_X[n].q = RandomUnit(random);
            m_Global->m_X[n].t = float3{ 0.1f * n, 0.3f * n, -0.2f * n, 0 };
        }
    }
    ~MuscleSpaceTests() override
    {
        DestroySkeletonPose(m_Local, m_Allocator);
        DestroySkeletonPose(m_Global, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
        EXPECT_EQ(0, m_Allocator.live);
    }
    AxesSetup AxesSetupOf(int32_t type) const
    {
        AxesSetup setup;
        setup.m_Seed = QuaternionNormalize(float4{ 0.1f, -0.2f, 0.05f, 1 });
        setup.m_MainAxisHint = float3{ 0, 0, 1, 0 };
        setup.m_LimitMinDegrees = float3{ -40, -60, -80, 0 };
        setup.m_LimitMaxDegrees = float3{ 50, 70, 90, 0 };
        setup.m_Sign = float3{ 1, -1, 1, 0 };
        setup.m_Type = type;
        return setup;
    }
    Axes& NodeAxes() { return m_Skeleton->m_AxesArray[0]; }

    RecordingAllocator m_Allocator;
    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Global = nullptr;
    SkeletonPose* m_Local = nullptr;
};

TEST(MuscleSpaceBoneTests, SubtreeMassesAndLimitMapping)
{
    float masses[25] = {};
    EXPECT_FLOAT_EQ(82.5f, ComputeSubtreeMass(0, masses));
    EXPECT_FLOAT_EQ(1.0f, masses[5]) << "LeftFoot and LeftToes";
    EXPECT_FLOAT_EQ(4.0f, masses[11]) << "the head, its eyes and jaw weigh nothing";
    EXPECT_EQ(-1, GetHumanBoneParent(0));
    EXPECT_EQ(11, GetHumanBoneParent(24));

    const float4 lower{ -2, 0, 1, -1 }, upper{ 4, 3, 0, -1 };
    EXPECT_EQ((float4{ -0.5f, 0, -1, -1 }), LimitProject(float4{ -1, -1, -1, -1 }, lower, upper));
    EXPECT_EQ((float4{ 0.25f, 1.0f / 3.0f, 0, 1 }), LimitProject(float4{ 1, 1, 1, 1 }, lower, upper));
    EXPECT_EQ((float4{ -2, 0, -1, -1 }), LimitUnproject(float4{ -1, -1, -1, -1 }, lower, upper));
    // A new skeleton's limits (1 against -1) leave angles as they are.
    EXPECT_EQ((float4{ -0.3f, 0.7f, 0, 0 }), LimitProject(float4{ -0.3f, 0.7f, 0, 0 }, float4{ 1, 1, 1, 1 }, float4{ -1, -1, -1, -1 }));
}

TEST_F(MuscleSpaceTests, ANodeWithoutAxesUsesItsRotationOverW)
{
    m_Local->m_X[2].q = QuaternionNormalize(float4{ 0.2f, 0.4f, -0.1f, 0.8f });
    const float4 m = BoneRotationToMuscles(*m_Skeleton, *m_Local, 2);
    EXPECT_FLOAT_EQ(1.0f, m.w);
    MusclesToBoneRotation(*m_Skeleton, *m_Local, m, 2);
    EXPECT_NEAR(0.4f / 0.8f * m_Local->m_X[2].q.w, m_Local->m_X[2].q.y, 1e-6f);
    // A half turn divides by 1e-6: large, finite.
    m_Local->m_X[2].q = float4{ 0, 1, 0, 0 };
    const float4 half = BoneRotationToMuscles(*m_Skeleton, *m_Local, 2);
    EXPECT_FLOAT_EQ(1e6f, half.y);
    EXPECT_TRUE(std::isfinite(half.y));
}

TEST_F(MuscleSpaceTests, MusclesRoundTripThroughTheRotationOfEachAxesType)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int32_t type : { 1, 2, 3 })
    {
        SetupBoneAxes(*m_Skeleton, *m_Global, AxesSetupOf(type), 1, 2, type != 2, float4{ 1, 1, 1, 1 });
        if (type == 3)
        {
            // Euler axes read their angles unmapped: only the default limits round-trip.
            NodeAxes().m_LimitMin = float4{ 1, 1, 1, 1 };
            NodeAxes().m_LimitMax = float4{ -1, -1, -1, -1 };
        }
        for (int i = 0; i < 500; ++i)
        {
            const float4 muscles{ u(random), u(random), u(random), 0 };
            MusclesToBoneRotation(*m_Skeleton, *m_Local, muscles, 1);
            const float4 back = BoneRotationToMuscles(*m_Skeleton, *m_Local, 1);
            ASSERT_NEAR(muscles.x, back.x, 1e-5f) << type << " " << i;
            ASSERT_NEAR(muscles.y, back.y, 1e-5f) << type << " " << i;
            ASSERT_NEAR(muscles.z, back.z, 1e-5f) << type << " " << i;
        }
    }
}

TEST_F(MuscleSpaceTests, TheSetUpWritesLimitsSignsLengthAndFrame)
{
    const float4 pre = SetupBoneAxes(*m_Skeleton, *m_Global, AxesSetupOf(1), 1, 2, false, float4{ -2, 0, 0, 0 });
    const Axes& axes = NodeAxes();
    EXPECT_EQ(pre, axes.m_PreQ);
    EXPECT_FLOAT_EQ(-40 * 0.017453292f, axes.m_LimitMin.x);
    EXPECT_EQ((float4{ -1, -1, -1, 0 }), axes.m_Sgn) << "the right side flips x and z";
    // The offset to the child is scaled by the factor, and its length by the factor again.
    const float4 d = ToFloat4(m_Global->m_X[2].t) - ToFloat4(m_Global->m_X[1].t);
    EXPECT_FLOAT_EQ(2.0f * Length3(d * -2.0f), axes.m_Length);
    // At the reference pose an identity seed gives zero muscles.
    AxesSetup still = AxesSetupOf(1);
    still.m_Seed = kIdentityQuaternion;
    SetupBoneAxes(*m_Skeleton, *m_Global, still, 1, 2, true, float4{ 1, 0, 0, 0 });
    SkeletonPoseGlobalToLocal(*m_Skeleton, *m_Global, *m_Local);
    const float4 rest = BoneRotationToMuscles(*m_Skeleton, *m_Local, 1);
    EXPECT_NEAR(0.0f, Length3(rest), 1e-5f);

    // A child at the node gives no direction: length 1 and, without a coded axis, the frame of no
    // rotation (post undoes the node's global rotation).
    m_Global->m_X[2].t = m_Global->m_X[1].t;
    SetupBoneAxes(*m_Skeleton, *m_Global, still, 1, 2, true, float4{ 1, 0, 0, 0 });
    EXPECT_EQ(1.0f, axes.m_Length);
    const float4 undo = QuaternionConjugate(m_Global->m_X[1].q);
    EXPECT_NEAR(1.0f, std::fabs(Dot4(undo, axes.m_PostQ)), 1e-6f);
    EXPECT_EQ((float4{ 0, 0, 0, 1 }), SetupBoneAxes(*m_Skeleton, *m_Global, still, 2, -1, true, float4{ 0, 0, 0, 1 })) << "no axes: the factor back";
}

TEST_F(MuscleSpaceTests, KeepingTheMainAxisTurnsTheCurrentRotationBack)
{
    SetupBoneAxes(*m_Skeleton, *m_Global, AxesSetupOf(1), 1, 2, true, float4{ 1, 0, 0, 0 });
    std::mt19937 random(5);
    const float4 previous = RandomUnit(random), current = RandomUnit(random);
    const float4 kept = KeepBoneMainAxis(*m_Skeleton, previous, current, 1);
    const float4& post = NodeAxes().m_PostQ;
    const float4 before = QuaternionRotate(QuaternionNormalize(QuaternionMultiply(previous, post)), float4{ 1, 0, 0, 0 });
    const float4 after = QuaternionRotate(QuaternionNormalize(QuaternionMultiply(kept, post)), float4{ 1, 0, 0, 0 });
    EXPECT_NEAR(1.0f, Dot3(before, after), 1e-5f);
    EXPECT_EQ(current, KeepBoneMainAxis(*m_Skeleton, previous, current, 2));
}
} // namespace
