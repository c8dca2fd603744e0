// The avatar constant's layout and the root-motion node pose of a generic avatar: the chain read
// from values, its root and middle nodes replaced while the root-motion node keeps its place, and
// written back without the root; a humanoid avatar leaves the middle's globals as they were.

#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{
using namespace orvane;

TEST(AvatarConstantTests, TheFieldsSitWhereTheRuntimeReadsThem)
{
    EXPECT_EQ(0u, offsetof(AvatarConstant, m_AvatarSkeleton));
    EXPECT_EQ(16u, offsetof(AvatarConstant, m_AvatarDefaultPose));
    EXPECT_EQ(32u, offsetof(AvatarConstant, m_NodeNameIDArray));
    EXPECT_EQ(40u, offsetof(AvatarConstant, m_HumanConstant));
    EXPECT_EQ(72u, offsetof(AvatarConstant, m_AvatarToHumanIndexArray));
    EXPECT_EQ(80u, offsetof(AvatarConstant, m_RootMotionNodeIndex));
    EXPECT_EQ(96u, offsetof(AvatarConstant, m_RootMotionNodeX));
    EXPECT_EQ(144u, offsetof(AvatarConstant, m_RootMotionChain));
    EXPECT_EQ(168u, offsetof(AvatarConstant, m_RootMotionToAvatarIndexArray));
    EXPECT_EQ(16u, alignof(AvatarConstant));
}

// Avatar nodes 0 (root), 1 (a hip bone), 2 (the root-motion node), 3 (below it); the chain holds
// the first three, node n reading binding n. Node 2's scale has no value.
class RootMotionNodePoseTests : public ::testing::Test
{
protected:
    RootMotionNodePoseTests()
    {
        m_Avatar.m_AvatarSkeleton.Set(CreateSkeleton(4, 0, m_Allocator));
        for (uint32_t n = 1; n < 4; ++n)
            m_Avatar.m_AvatarSkeleton->m_Node[n].m_ParentId = int32_t(n) - 1;
        m_Avatar.m_AvatarSkeletonPose.Set(CreateSkeletonPose(*m_Avatar.m_AvatarSkeleton.Get(), m_Allocator));
        m_Avatar.m_AvatarDefaultPose.Set(CreateSkeletonPose(*m_Avatar.m_AvatarSkeleton.Get(), m_Allocator));
        Skeleton* chain = CreateSkeleton(3, 0, m_Allocator);
        for (uint32_t n = 1; n < 3; ++n)
            chain->m_Node[n].m_ParentId = int32_t(n) - 1;
        m_Avatar.m_RootMotionChain.Set(chain);
        m_Avatar.m_RootMotionToAvatarIndexArray.Set(m_Map);
        m_Avatar.m_RootMotionToAvatarIndexCount = 3;
        m_Avatar.m_RootMotionNodeIndex = 2;
        m_Local = CreateSkeletonPose(*chain, m_Allocator);
        m_Global = CreateSkeletonPose(*chain, m_Allocator);
        for (uint32_t n = 0; n < 4; ++n)
        {
            m_Avatar.m_AvatarSkeletonPose->m_X[n].s = float3{ 3, 3, 3, 0 };
            m_Avatar.m_AvatarDefaultPose->m_X[n].t = float3{ 0, 0.5f + n, 0, 0 };
            m_Avatar.m_AvatarDefaultPose->m_X[n].q = QuaternionNormalize(float4{ 0.1f * n, 0, 0, 1 });
            m_Bindings[n] = TQSIndex{ n, n, n == 2 ? ~0u : n };
            m_Positions[n] = float4{ 0.2f * n, 1, -0.3f * n, 0 };
            m_Rotations[n] = QuaternionNormalize(float4{ 0, 0.2f * n, 0.1f, 1 });
            m_Scales[n] = float4{ 1, 1, 1, 0 };
        }
        m_Values.m_PositionCount = m_Values.m_QuaternionCount = m_Values.m_ScaleCount = 4;
        m_Values.m_PositionValues.Set(m_Positions);
        m_Values.m_QuaternionValues.Set(m_Rotations);
        m_Values.m_ScaleValues.Set(m_Scales);
        m_Root.t = float3{ 5, 0, 2, 0 };
        m_Root.q = QuaternionNormalize(float4{ 0, 1, 0, 1 });
    }
    ~RootMotionNodePoseTests() override
    {
        DestroySkeletonPose(m_Global, m_Allocator);
        DestroySkeletonPose(m_Local, m_Allocator);
        DestroySkeleton(m_Avatar.m_RootMotionChain.Get(), m_Allocator);
        DestroySkeletonPose(m_Avatar.m_AvatarDefaultPose.Get(), m_Allocator);
        DestroySkeletonPose(m_Avatar.m_AvatarSkeletonPose.Get(), m_Allocator);
        DestroySkeleton(m_Avatar.m_AvatarSkeleton.Get(), m_Allocator);
        EXPECT_EQ(0, m_Allocator.live);
    }
    xform ValueNode(uint32_t n, const float4& scale) const { return XformOf(m_Positions[n], m_Rotations[n], scale); }

    RecordingAllocator m_Allocator;
    AvatarConstant m_Avatar;
    int32_t m_Map[3] = { 0, 1, 2 };
    TQSIndex m_Bindings[4];
    float4 m_Positions[4], m_Rotations[4], m_Scales[4];
    ValueArray m_Values;
    SkeletonPose* m_Local = nullptr;
    SkeletonPose* m_Global = nullptr;
    xform m_Root;
};

void ExpectNearAll(const float4& expected, const float4& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

TEST_F(RootMotionNodePoseTests, AGenericAvatarsRootMotionNodeKeepsItsPlace)
{
    // Where the values put the root-motion node below an unmoved root (its scale from the
    // reference pose).
    const xform before = XformMul(ValueNode(1, m_Scales[1]), ValueNode(2, float4{ 3, 3, 3, 0 }));
    const float4 rootValue = m_Positions[0];
    ApplyRootMotionNodePose(m_Avatar, m_Bindings, m_Root, m_Values, *m_Local, *m_Global);

    // The middle node is the default pose's; the root-motion node, under the root transform and
    // that middle, lands where it was.
    ExpectNearAll(ToFloat4(m_Avatar.m_AvatarDefaultPose->m_X[1].t), m_Positions[1], 0);
    ExpectNearAll(m_Avatar.m_AvatarDefaultPose->m_X[1].q, m_Rotations[1], 0);
    const xform after = XformMul(XformMul(m_Root, m_Avatar.m_AvatarDefaultPose->m_X[1]), ValueNode(2, float4{ 3, 3, 3, 0 }));
    ExpectNearAll(ToFloat4(before.t), ToFloat4(after.t), 1e-5f);
    ExpectNearAll(QuaternionAlign(before.q, after.q), after.q, 1e-5f);
    // The root is never written, nor a channel without a value.
    EXPECT_EQ(rootValue, m_Positions[0]);
    EXPECT_EQ((float4{ 1, 1, 1, 0 }), m_Scales[2]);
}

TEST_F(RootMotionNodePoseTests, AHumanoidAvatarLeavesTheMiddleGlobalsAlone)
{
    // With human skeleton nodes the chain's globals stay those of the values, so the root-motion
    // node's local comes back as it was read.
    Skeleton* humanSkeleton = CreateSkeleton(2, 0, m_Allocator);
    Human* human = CreateHuman(humanSkeleton, CreateSkeletonPose(*humanSkeleton, m_Allocator), m_Allocator);
    m_Avatar.m_HumanConstant.Set(human);
    const float4 position = m_Positions[2], rotation = m_Rotations[2];
    ApplyRootMotionNodePose(m_Avatar, m_Bindings, m_Root, m_Values, *m_Local, *m_Global);
    ExpectNearAll(position, m_Positions[2], 1e-6f);
    ExpectNearAll(rotation, m_Rotations[2], 1e-6f);
    DestroyHuman(human, m_Allocator);
}

TEST_F(RootMotionNodePoseTests, NoChainChangesNothing)
{
    Skeleton* chain = m_Avatar.m_RootMotionChain.Get();
    Skeleton* empty = CreateSkeleton(0, 0, m_Allocator);
    const float4 position = m_Positions[1];
    for (Skeleton* none : { static_cast<Skeleton*>(nullptr), empty })
    {
        m_Avatar.m_RootMotionChain.Set(none);
        ApplyRootMotionNodePose(m_Avatar, m_Bindings, m_Root, m_Values, *m_Local, *m_Global);
        EXPECT_EQ(position, m_Positions[1]);
    }
    m_Avatar.m_RootMotionChain.Set(chain);
    DestroySkeleton(empty, m_Allocator);
}
} // namespace
