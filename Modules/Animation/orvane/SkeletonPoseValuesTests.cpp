// Hands, hand poses, skeleton poses moved to and from value arrays along a chain, and the
// avatar's first-evaluation flag.

#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/Hand.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/SkeletonPoseValues.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvane;

// Live allocations must return to 0, so both destroys are covered: that of a real hand and that of
// a null pointer, which has to be accepted.
TEST(HandTests, NewHandsMissEveryBoneAndPosesResetOrCopyTheirValues)
{
    RecordingAllocator allocator;
    Hand* hand = CreateHand(allocator);
    for (int32_t bone : hand->m_HandBoneIndex)
        EXPECT_EQ(-1, bone);
    DestroyHand(hand, allocator);
    DestroyHand(nullptr, allocator);
    EXPECT_EQ(0, allocator.live);

    HandPose source, destination;
    source.m_DoFArray[19] = 3;
    source.m_Grab = 2;
    // Sets one field of each kind in the source. The copy must carry the DoF array alone, so the
    // destination's grab stays 0 and its grab transform stays the default.
    source.m_GrabX.t.x = 1;
    CopyHandPoseDoFs(source, destination);
    EXPECT_EQ(3.0f, destination.m_DoFArray[19]);
    EXPECT_EQ(0.0f, destination.m_Grab);
    EXPECT_EQ(xform(), destination.m_GrabX);
    InitHandPose(source);
    EXPECT_TRUE(source == HandPose());
}

// Builds a four-node chain, a default pose and a full value array whose numbers differ, so a
// result shows where it came from: x is n in the values and 10 + n in the default pose.
class SkeletonPoseValuesTests : public ::testing::Test
{
protected:
    SkeletonPoseValuesTests()
    {
        // A chain 0 - 1 - 2 - 3; node n reads binding n.
        m_Skeleton = CreateSkeleton(4, 0, m_Allocator);
        // Starts at 1 because node 0 is the root and keeps the parent -1 it was created with.
        for (int32_t n = 1; n < 4; ++n)
            m_Skeleton->m_Node[size_t(n)].m_ParentId = n - 1;
        m_Default = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        m_Pose = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        for (uint32_t n = 0; n < 4; ++n)
        {
            m_Default->m_X[n].t = float3{ 10.0f + n, 0, 0, 0 };
            m_Bindings[n] = TQSIndex{ n, n, n };
            m_Positions[n] = float4{ float(n), 1, 2, 0 };
            m_Rotations[n] = kIdentityQuaternion;
            m_Scales[n] = float4{ 2, 2, 2, 0 };
        }
        m_Values.m_PositionCount = m_Values.m_QuaternionCount = m_Values.m_ScaleCount = 4;
        // The value array points at the fixture's own arrays, so what a test writes through
        // m_Values can be read back in m_Positions.
        m_Values.m_PositionValues.Set(m_Positions);
        m_Values.m_QuaternionValues.Set(m_Rotations);
        m_Values.m_ScaleValues.Set(m_Scales);
    }
    ~SkeletonPoseValuesTests() override
    {
        DestroySkeletonPose(m_Pose, m_Allocator);
        DestroySkeletonPose(m_Default, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
        EXPECT_EQ(0, m_Allocator.live);
    }

    RecordingAllocator m_Allocator;
    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Default = nullptr;
    SkeletonPose* m_Pose = nullptr;
    TQSIndex m_Bindings[4];
    const int32_t m_Map[4] = { 0, 1, 2, 3 };
    float4 m_Positions[4], m_Rotations[4], m_Scales[4];
    ValueArray m_Values;
};

TEST_F(SkeletonPoseValuesTests, TheChainBelowTheStopReadsValuesOrTheDefaultPose)
{
    // Node and stop are the same, so the chain is empty and node 2 keeps the identity it was
    // created with.
    SkeletonPoseFromValues(*m_Skeleton, *m_Default, m_Values, m_Bindings, m_Map, *m_Pose, 2, 2);
    EXPECT_EQ(xform(), m_Pose->m_X[2]) << "node = stop changes nothing";

    // As a signed index ~0u is -1. Node 2 loses its position value but keeps its rotation and
    // scale.
    m_Bindings[2].m_TIndex = ~0u;
    // Walks nodes 3, 2 and 1. Node 0 is the stop and is left out.
    SkeletonPoseFromValues(*m_Skeleton, *m_Default, m_Values, m_Bindings, m_Map, *m_Pose, 3, 0);
    EXPECT_EQ(xform(), m_Pose->m_X[0]) << "the root is the stop";
    EXPECT_EQ(3.0f, m_Pose->m_X[3].t.x);
    EXPECT_EQ(2.0f, m_Pose->m_X[3].s.y);
    EXPECT_EQ(12.0f, m_Pose->m_X[2].t.x) << "no position value: the default pose's";
    EXPECT_EQ(1.0f, m_Pose->m_X[1].t.x);

    // Back: the channel without a value is skipped, the root not written.
    m_Pose->m_X[2].t.x = 50;
    m_Pose->m_X[3].t.x = 60;
    m_Pose->m_X[0].t.x = 70;
    // Node 3 is written as 60. Node 2 has no position index, so its 50 is dropped and the value
    // stays 2, and the stop's 70 does not arrive.
    SkeletonPoseChainToValues(*m_Skeleton, *m_Pose, m_Bindings, m_Map, m_Values, 3, 0);
    EXPECT_EQ(60.0f, m_Positions[3].x);
    EXPECT_EQ(2.0f, m_Positions[2].x);
    EXPECT_EQ(0.0f, m_Positions[0].x);
    // The whole skeleton through its own bindings.
    SkeletonPoseToValues(*m_Skeleton, *m_Pose, m_Bindings, m_Values);
    // This pass knows no stop, so the root's 70 is written now, while node 2 is still skipped for
    // its index of -1.
    EXPECT_EQ(70.0f, m_Positions[0].x);
    EXPECT_EQ(2.0f, m_Positions[2].x);
}

TEST(AvatarMemoryTests, TheFirstEvaluationEndsWithTheFirstNonZeroDelta)
{
    AvatarMemory memory;
    EXPECT_EQ(0.5f, memory.m_PivotWeight);
    UpdateFirstEvaluation(memory, 0.0f);
    EXPECT_TRUE(memory.m_FirstEvaluation);
    UpdateFirstEvaluation(memory, 0.02f);
    EXPECT_FALSE(memory.m_FirstEvaluation);
    // A zero delta after the flag has been cleared must not set it again.
    UpdateFirstEvaluation(memory, 0.0f);
    EXPECT_FALSE(memory.m_FirstEvaluation) << "for good";
}
} // namespace
