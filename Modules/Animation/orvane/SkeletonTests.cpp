// Skeletons and their poses: the blocks and their allocations, empty skeletons, copies of unequal
// lengths and by node maps, the hierarchy passes (round trips over a random hierarchy, chains
// ending at the root or deeper than one segment, parents of no scale), mirroring by negative
// parent scales, and the matrix form against Matrix4x4f::SetTRS.

#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace orvane;

// Owns the skeletons and poses that tests make through its helpers and frees them at the end.
// Anything else a test creates from m_Allocator, such as a matrix pose, must be destroyed by that
// test or put in these lists, or the live count in the destructor fails.
class SkeletonTests : public ::testing::Test
{
protected:
    ~SkeletonTests() override
    {
        for (SkeletonPose* pose : m_Poses)
            DestroySkeletonPose(pose, m_Allocator);
        for (Skeleton* skeleton : m_Skeletons)
            DestroySkeleton(skeleton, m_Allocator);
        EXPECT_EQ(0, m_Allocator.live);
    }
    // Node i's parent is parentOf(i) (below i); ids 100 + i.
    Skeleton& MakeSkeleton(uint32_t count, int32_t (*parentOf)(uint32_t))
    {
        Skeleton* skeleton = CreateSkeleton(count, 0, m_Allocator);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Node 0 never goes to parentOf, which matters for RandomParent: it would take a
            // remainder by zero there.
            skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : parentOf(i);
            skeleton->m_ID[i] = 100 + i;
        }
        m_Skeletons.push_back(skeleton);
        return *skeleton;
    }
    // The list holds pointers, so a returned reference stays good while later calls make the
    // vector grow.
    SkeletonPose& MakePose(const Skeleton& skeleton)
    {
        m_Poses.push_back(CreateSkeletonPose(skeleton, m_Allocator));
        return *m_Poses.back();
    }
    // Random local transforms; scales positive and uniform per node when asked.
    SkeletonPose& RandomPose(const Skeleton& skeleton, uint32_t seed, bool uniformScale)
    {
        SkeletonPose& pose = MakePose(skeleton);
        // The seed alone decides the pose. Two poses in one test need different seeds, or
        // comparing them proves nothing.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f), scale(0.5f, 1.5f);
        for (uint32_t i = 0; i < pose.m_Count; ++i)
        {
            // Drawn first and used as the x scale in both cases. The braced lists below evaluate
            // from left to right, so the draws keep a fixed order. Scales of 0.5 to 1.5 stay well
            // away from zero, where the way back to local space could not recover the child.
            const float s = scale(random);
            pose.m_X[i] = xform{ float3{ u(random), u(random), u(random), 0 }, QuaternionNormalize(float4{ u(random), u(random), u(random), u(random) }),
                                 uniformScale ? float3{ s, s, s, 1 } : float3{ s, scale(random), scale(random), 1 } };
        }
        return pose;
    }

    RecordingAllocator m_Allocator;
    std::vector<Skeleton*> m_Skeletons;
    std::vector<SkeletonPose*> m_Poses;
};

// Compares ten components one by one and leaves out the fourth of translation and scale. Rotations
// are compared with their sign: q and -q are the same rotation but fail here.
void ExpectNear(const xform& expected, const xform& actual, float tolerance, uint32_t node)
{
    const float e[] = { expected.t.x, expected.t.y, expected.t.z, expected.q.x, expected.q.y, expected.q.z, expected.q.w, expected.s.x, expected.s.y, expected.s.z };
    const float a[] = { actual.t.x, actual.t.y, actual.t.z, actual.q.x, actual.q.y, actual.q.z, actual.q.w, actual.s.x, actual.s.y, actual.s.z };
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(e[k], a[k], tolerance) << "node " << node << " component " << k;
}

// i * 7919 is a multiple of i, so for the small counts used here the result is 13 % i: node 5
// hangs under 3, node 12 under 1, and nodes from 14 on under 13. The result is below i, so parents
// come before their children.
int32_t RandomParent(uint32_t i) { return int32_t((i * 7919u + 13u) % i); }
int32_t Chain(uint32_t i) { return int32_t(i) - 1; }

TEST_F(SkeletonTests, BlocksHoldTheirDefaultsAndEmptyOnesHaveNoArrays)
{
    Skeleton* skeleton = CreateSkeleton(3, 2, m_Allocator);
    ASSERT_NE(nullptr, skeleton);
    m_Skeletons.push_back(skeleton);
    EXPECT_EQ(-1, skeleton->m_Node[2].m_ParentId);
    EXPECT_EQ(-1, skeleton->m_Node[2].m_AxesId);
    EXPECT_EQ(0u, skeleton->m_ID[1]);
    const Axes& axes = skeleton->m_AxesArray[1];
    EXPECT_EQ((float4{ 1, 1, 1, 1 }), axes.m_LimitMin);
    EXPECT_EQ((float4{ -1, -1, -1, -1 }), axes.m_LimitMax);
    EXPECT_EQ(3, axes.m_Type);
    EXPECT_EQ(1.0f, axes.m_Length);
    // Also fixes the number and order of the allocations: four for a skeleton with nodes, ids and
    // axes. It has to run before anything else is created, since later blocks would add to the
    // list.
    EXPECT_EQ((std::vector<size_t>{ 8, 4, 4, 16 }), m_Allocator.alignments);

    Skeleton* empty = CreateSkeleton(0, 0, m_Allocator);
    m_Skeletons.push_back(empty);
    EXPECT_TRUE(empty->m_Node.IsNull() && empty->m_ID.IsNull() && empty->m_AxesArray.IsNull());
    SkeletonPose& none = MakePose(*empty);
    EXPECT_TRUE(none.m_X.IsNull());
    SkeletonPose& three = RandomPose(*skeleton, 1, false);
    const xform kept = three.m_X[0];
    // The shorter length is 0, so nothing is copied and node 0 must stay as it was.
    CopySkeletonPose(none, three);
    EXPECT_EQ(kept, three.m_X[0]);
    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(*empty, m_Allocator);
    // Three nodes go into a matrix pose of none: the destination's count has to bound the loop, as
    // there is no array to write to.
    SkeletonPoseToMatrices(three, *matrices);
    DestroySkeletonMatrixPose(matrices, m_Allocator);

    const SkeletonMaskElement entries[2] = { { 7, 0.5f }, { 9, 1.0f } };
    SkeletonMask* mask = CreateSkeletonMask(2, entries, m_Allocator);
    EXPECT_EQ(9u, mask->m_Data[1].m_PathHash);
    EXPECT_EQ(0.5f, mask->m_Data[0].m_Weight);
    DestroySkeletonMask(mask, m_Allocator);
}

TEST_F(SkeletonTests, CopiesTakeTheShorterLengthOrTheMaps)
{
    Skeleton& five = MakeSkeleton(5, Chain);
    Skeleton& three = MakeSkeleton(3, Chain);
    SkeletonPose& longer = RandomPose(five, 2, false);
    SkeletonPose& shorter = RandomPose(three, 3, false);
    SkeletonPose& target = RandomPose(five, 4, false);
    // Node 4 lies past the end of the three-node source, so the copy must leave it alone.
    const xform last = target.m_X[4];
    CopySkeletonPose(shorter, target);
    EXPECT_EQ(shorter.m_X[2], target.m_X[2]);
    EXPECT_EQ(last, target.m_X[4]);
    CopySkeletonPose(longer, shorter);
    EXPECT_EQ(longer.m_X[2], shorter.m_X[2]);

    // The three-node skeleton holds ids 100, 102 and 104 of the five: maps both ways.
    three.m_ID[1] = 102;
    // Shared ids now sit at different indices: 104 is node 4 of the five and node 2 of the three.
    // A copy by index and a copy by id therefore give different results.
    three.m_ID[2] = 104;
    int32_t map[5], inverse[3];
    // One entry for each node of the five, holding its index in the three. Ids 101 and 103 are not
    // there and give -1.
    BuildSkeletonIndexMap(map, five, three);
    EXPECT_EQ((std::vector<int32_t>{ 0, -1, 1, -1, 2 }), std::vector<int32_t>(map, map + 5));
    // Turns the map round: map[2] is 1, so inverse[1] is 2. The -1 entries contribute nothing.
    InvertSkeletonIndexMap(inverse, map, five, three);
    EXPECT_EQ((std::vector<int32_t>{ 0, 2, 4 }), std::vector<int32_t>(inverse, inverse + 3));
    map[3] = 1; // a second source for destination 1: the later one wins
    InvertSkeletonIndexMap(inverse, map, five, three);
    // Nodes 2 and 3 both map to 1 now, and 3 is written last. The changed inverse, { 0, 3, 4 }, is
    // used again below.
    EXPECT_EQ(3, inverse[1]);
    EXPECT_EQ(2, FindSkeletonNodeById(three, 104));
    EXPECT_EQ(-1, FindSkeletonNodeById(three, 101));

    CopySkeletonPoseByNodeId(five, longer, three, shorter);
    EXPECT_EQ(longer.m_X[4], shorter.m_X[2]);
    // Here the map is indexed by the source node and gives the destination node: source node 1
    // goes to inverse[1], which is 3.
    CopySkeletonPoseByIndexMap(shorter, target, 3, inverse);
    EXPECT_EQ(shorter.m_X[1], target.m_X[3]);
}

// Takes local transforms to global ones and back, first for the whole skeleton, then along one
// chain in place, then for rotations alone.
TEST_F(SkeletonTests, LocalGlobalRoundTripsOverARandomHierarchy)
{
    Skeleton& skeleton = MakeSkeleton(40, RandomParent);
    SkeletonPose& local = RandomPose(skeleton, 5, false);
    SkeletonPose& global = MakePose(skeleton);
    SkeletonPose& back = MakePose(skeleton);
    SkeletonPoseLocalToGlobal(skeleton, local, global);
    SkeletonPoseGlobalToLocal(skeleton, global, back);
    for (uint32_t i = 0; i < 40; ++i)
        ExpectNear(local.m_X[i], back.m_X[i], 1e-5f, i);

    // The chain passes agree with the whole ones; in place, they turn the chain's nodes only.
    SkeletonPose& chain = MakePose(skeleton);
    CopySkeletonPose(local, chain);
    // No node is -5, so the chain from 39 runs through 13 to the root 0. Source and destination
    // are the same pose, so parents have to be turned before their children, which need the
    // parent's global transform.
    SkeletonPoseNodeLocalToGlobal(skeleton, chain, chain, 39, -5);
    for (int32_t n = 39; n >= 0; n = skeleton.m_Node[size_t(n)].m_ParentId)
        ExpectNear(global.m_X[size_t(n)], chain.m_X[size_t(n)], 1e-6f, uint32_t(n));
    // The way back in place needs the opposite order: a child must be turned while its parent
    // still holds the global transform.
    SkeletonPoseNodeGlobalToLocal(skeleton, chain, chain, 39, -5);
    // Checks all 40 nodes, not just the chain's, so a pass that touched a node off the chain would
    // show.
    for (uint32_t i = 0; i < 40; ++i)
        ExpectNear(local.m_X[i], chain.m_X[i], 1e-5f, i);

    // Rotations only, normalised per step.
    SkeletonPose& rotations = MakePose(skeleton);
    // Leaving the scales out gives the same rotation here because all scales are positive, so no
    // parent mirrors its children.
    SkeletonRotationLocalToGlobal(skeleton, local, rotations, 39, -1);
    EXPECT_NEAR(0.0f, Dot4(global.m_X[39].q, rotations.m_X[39].q) - 1.0f, 1e-5f);
    SkeletonRotationGlobalToLocal(skeleton, rotations, rotations, 39, -1);
    // Takes the absolute value because q and -q are the same rotation, and the way back may return
    // either.
    EXPECT_NEAR(1.0f, std::fabs(Dot4(local.m_X[39].q, rotations.m_X[39].q)), 1e-5f);
}

TEST_F(SkeletonTests, ChainsEndAtTheirStopOrAtTheRootAtAnyDepth)
{
    Skeleton& skeleton = MakeSkeleton(200, Chain);
    SkeletonPose& local = RandomPose(skeleton, 6, true);
    // Replaces the random scales with ones, so that nothing grows or shrinks along 200 nodes.
    for (uint32_t i = 0; i < 200; ++i)
        local.m_X[i].s = float3{ 1, 1, 1, 1 };
    SkeletonPose& global = MakePose(skeleton);
    SkeletonPoseLocalToGlobal(skeleton, local, global);
    // The stop node is never met on the way up: the chain runs to the root, past three segments.
    SkeletonPose& chain = MakePose(skeleton);
    // Stop 170 lies below node 150, so the walk up never meets it and takes 151 nodes, 150 to 0.
    // Node 151 is below the start and stays at the identity.
    SkeletonPoseNodeLocalToGlobal(skeleton, local, chain, 150, 170);
    EXPECT_EQ(global.m_X[150], chain.m_X[150]);
    EXPECT_EQ(global.m_X[3], chain.m_X[3]);
    EXPECT_EQ(xform(), chain.m_X[151]);
    // With a stop on the way, the nodes above it are taken as they are.
    SkeletonPose& partial = MakePose(skeleton);
    CopySkeletonPose(global, partial);
    // Moves the parent of the stop, so the result shows whether the pass really starts from what
    // the pose holds there.
    partial.m_X[99].t.x += 1;
    // An identity root shows whether the pass went too far: a chain running to the root would
    // overwrite it with the local root transform.
    partial.m_X[0] = xform();
    SkeletonPoseNodeLocalToGlobal(skeleton, local, partial, 101, 100);
    EXPECT_EQ(xform(), partial.m_X[0]);
    EXPECT_NE(global.m_X[101].t.x, partial.m_X[101].t.x);
    // The stop node itself is computed again: 100 comes from the moved 99, and 101 from that new
    // 100. This differs from the value array chains, which leave their stop out.
    EXPECT_EQ(XformMul(XformMul(partial.m_X[99], local.m_X[100]), local.m_X[101]), partial.m_X[101]);
}

TEST_F(SkeletonTests, ParentsWithoutScaleGiveZeroNeverInfinity)
{
    Skeleton& skeleton = MakeSkeleton(2, Chain);
    // A scale of 1e-10 has to count as zero too: 3 / 1e-10 is finite but so large that it would
    // ruin the pose.
    for (float tiny : { 0.0f, 1e-10f })
    {
        SkeletonPose& global = MakePose(skeleton);
        // Only x is without scale. The other axes must still divide: 4 / 2 gives the translation 2
        // and 6 / 2 the scale 3.
        global.m_X[0].s = float3{ tiny, 2, 2, 1 };
        global.m_X[1] = xform{ float3{ 3, 4, 5, 0 }, kIdentityQuaternion, float3{ 6, 6, 6, 1 } };
        SkeletonPose& local = MakePose(skeleton);
        SkeletonPoseGlobalToLocal(skeleton, global, local);
        EXPECT_EQ(0.0f, local.m_X[1].t.x) << tiny;
        EXPECT_EQ(0.0f, local.m_X[1].s.x) << tiny;
        EXPECT_EQ(2.0f, local.m_X[1].t.y) << tiny;
        EXPECT_EQ(3.0f, local.m_X[1].s.y) << tiny;
    }
}

TEST_F(SkeletonTests, NegativeParentScalesMirrorTheGlobalRotation)
{
    Skeleton& skeleton = MakeSkeleton(2, Chain);
    SkeletonPose& local = MakePose(skeleton);
    const float4 q = QuaternionNormalize(float4{ 0.1f, 0.2f, 0.3f, 0.9f });
    local.m_X[1].q = q;
    local.m_X[0].s = float3{ -1, 1, 1, 1 };
    // A mirror along x keeps the x part of the quaternion and turns the signs of y and z.
    EXPECT_EQ((float4{ q.x, -q.y, -q.z, q.w }), SkeletonNodeGlobalRotation(skeleton, local, 1));
    local.m_X[0].s = float3{ -1, -1, 1, 1 };
    // Two mirrors make a half turn about z: the second turns the signs of x and z again, which
    // leaves x and y negated and z as it was.
    EXPECT_EQ((float4{ -q.x, -q.y, q.z, q.w }), SkeletonNodeGlobalRotation(skeleton, local, 1));
    // The parent's rotation applies after the mirror.
    local.m_X[0].q = QuaternionNormalize(float4{ 0, 0.6f, 0, 0.8f });
    EXPECT_EQ(QuaternionMultiply(local.m_X[0].q, float4{ -q.x, -q.y, q.z, q.w }), SkeletonNodeGlobalRotation(skeleton, local, 1));
}

TEST_F(SkeletonTests, MatricesAreThoseOfSetTRSAndComposeAsTheTransforms)
{
    Skeleton& skeleton = MakeSkeleton(12, RandomParent);
    // Uniform scales are needed for the second half. A matrix product keeps the shear that uneven
    // scales cause under rotation, while a transform with one scale per axis cannot hold it.
    SkeletonPose& local = RandomPose(skeleton, 7, true);
    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(skeleton, m_Allocator);
    SkeletonPoseToMatrices(local, *matrices);
    for (uint32_t i = 0; i < 12; ++i)
    {
        const xform& x = local.m_X[i];
        Matrix4x4f trs;
        trs.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf{ x.q.x, x.q.y, x.q.z, x.q.w }, Vector3f(x.s.x, x.s.y, x.s.z));
        for (int column = 0; column < 4; ++column)
        {
            const float4& c = matrices->m_X[i].m_Col[column];
            // The fourth element of the translation column is not compared: 1 is put in its place.
            // In the other columns it must match the 0 of the full matrix.
            const float mine[4] = { c.x, c.y, c.z, column == 3 ? 1.0f : c.w };
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(trs.Get(row, column), mine[row], 1e-6f) << i << " " << row << " " << column;
        }
    }
    // With uniform scales the matrix pass and the transform pass agree.
    SkeletonMatrixPose* globals = CreateSkeletonMatrixPose(skeleton, m_Allocator);
    SkeletonMatrixPoseLocalToGlobal(skeleton, *matrices, *globals);
    SkeletonPose& global = MakePose(skeleton);
    SkeletonPoseLocalToGlobal(skeleton, local, global);
    for (uint32_t i = 0; i < 12; ++i)
    {
        const AffineTransform expected = AffineOf(global.m_X[i]);
        for (int column = 0; column < 4; ++column)
        {
            const float4 d = expected.m_Col[column] - globals->m_X[i].m_Col[column];
            // Sums the differences of x, y and z and leaves the fourth element out. The tolerance
            // is wider than above because errors add up along the parents.
            EXPECT_NEAR(0.0f, std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z), 1e-4f) << i << " " << column;
        }
    }
    // The fixture does not know the matrix poses, so they must go before its destructor counts
    // live blocks.
    DestroySkeletonMatrixPose(globals, m_Allocator);
    DestroySkeletonMatrixPose(matrices, m_Allocator);
}
} // namespace
