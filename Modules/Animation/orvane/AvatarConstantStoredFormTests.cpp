// The avatar constant's stored form: the whole graph (skeletons, poses, the human with its hands,
// the maps) through the stream and the type-checked reader into memory of the reader's allocator,
// the old names of the skeleton and its pose, and the check that refuses graphs the runtime would
// index outside; the avatar memory's stored order.

#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/BlobTransfer.h"
#include "Modules/Animation/orvane/Hand.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace orvane;

// An avatar of three nodes with a human of two and a root-motion chain of two, built in one
// allocator.
struct AvatarGraph
{
    // Assembles by hand a graph that CheckAvatarConstant accepts, so that each damage case further
    // down breaks one rule of an otherwise sound avatar.
    AvatarGraph()
    {
        Skeleton* skeleton = CreateSkeleton(3, 1, allocator);
        for (uint32_t n = 0; n < 3; ++n)
        {
            // Gives the parents -1, 0 and 1: a straight line with one root and every parent before
            // its child.
            skeleton->m_Node[n].m_ParentId = int32_t(n) - 1;
            skeleton->m_ID[n] = 100 + n;
        }
        // The skeleton has one axes entry, so index 0 is the only valid one and 1 is the first
        // past the end.
        skeleton->m_Node[2].m_AxesId = 0;
        skeleton->m_AxesArray[0].m_Length = 0.25f;
        avatar.m_AvatarSkeleton.Set(skeleton);
        SkeletonPose* reference = CreateSkeletonPose(*skeleton, allocator);
        // A value other than the default, so that a pose that was skipped or read as another one
        // shows up.
        reference->m_X[1].t = float3{ 0, 1, 0, 0 };
        avatar.m_AvatarSkeletonPose.Set(reference);
        avatar.m_AvatarDefaultPose.Set(CreateSkeletonPose(*skeleton, allocator));
        avatar.m_NodeNameIDArray.Set(Array<uint32_t>({ 7, 8, 9 }));
        avatar.m_NodeNameIDCount = 3;

        Skeleton* humanSkeleton = CreateSkeleton(2, 0, allocator);
        // Node 0 keeps the parent CreateSkeleton gives it, which has to be -1 for the check to
        // accept the graph.
        humanSkeleton->m_Node[1].m_ParentId = 0;
        Human* human = CreateHuman(humanSkeleton, CreateSkeletonPose(*humanSkeleton, allocator), allocator);
        // Index 1 is the last node of the two-node human skeleton; a bone index of 2 would be
        // outside.
        human->m_BoneNode[kHips] = 1;
        human->m_HumanScale = 1.7f;
        human->m_HasLeftHand = 1;
        Hand* hand = CreateHand(allocator);
        hand->m_HandBoneIndex[4] = 1;
        human->m_LeftHand.Set(hand);
        avatar.m_HumanConstant.Set(human);
        // Human node 1 is avatar node 2, and avatar node 1 has no human node. The inverse map
        // below therefore reads 0, -1, 1, and the two must agree in size with the skeletons they
        // index.
        avatar.m_HumanToAvatarIndexArray.Set(Array<int32_t>({ 0, 2 }));
        avatar.m_HumanToAvatarIndexCount = 2;
        avatar.m_AvatarToHumanIndexArray.Set(Array<int32_t>({ 0, -1, 1 }));
        avatar.m_AvatarToHumanIndexCount = 3;
        avatar.m_RootMotionNodeIndex = 1;
        avatar.m_RootMotionNodeX.t = float3{ 0, 0, 3, 0 };
        Skeleton* chain = CreateSkeleton(2, 0, allocator);
        chain->m_Node[1].m_ParentId = 0;
        avatar.m_RootMotionChain.Set(chain);
        // CreateAvatarConstant makes this map only without a human. Setting it here lets one graph
        // cover the human maps and the chain map together.
        avatar.m_RootMotionToAvatarIndexArray.Set(Array<int32_t>({ 0, 1 }));
        avatar.m_RootMotionToAvatarIndexCount = 2;
    }
    // Releases every record at once; nothing in the graph is destroyed one by one, and no pointer
    // into it may be used after this.
    ~AvatarGraph() { allocator.Release(); }
    template<class T>
    T* Array(std::initializer_list<T> items)
    {
        // The copy lives in the graph's allocator, so it lasts as long as the graph and needs no
        // release of its own.
        T* memory = static_cast<T*>(allocator.Allocate(items.size() * sizeof(T), alignof(T)));
        std::copy(items.begin(), items.end(), memory);
        return memory;
    }
    memory::ChainedAllocator allocator{ 1024, kMemTempAlloc };
    AvatarConstant avatar;
};

// Compares a graph read back, b, with its source, a. Several expectations are literals from
// AvatarGraph's constructor, so a must be such a graph.
void ExpectSameGraph(const AvatarConstant& a, const AvatarConstant& b)
{
    const Skeleton& sa = *a.m_AvatarSkeleton.Get();
    const Skeleton& sb = *b.m_AvatarSkeleton.Get();
    // Fatal on a mismatch, because the loop indexes b's arrays with a's count. The return leaves
    // this helper only, not the calling test.
    ASSERT_EQ(sa.m_Count, sb.m_Count);
    ASSERT_EQ(sa.m_AxesCount, sb.m_AxesCount);
    for (uint32_t n = 0; n < sa.m_Count; ++n)
    {
        EXPECT_EQ(sa.m_Node[n].m_ParentId, sb.m_Node[n].m_ParentId);
        EXPECT_EQ(sa.m_Node[n].m_AxesId, sb.m_Node[n].m_AxesId);
        EXPECT_EQ(sa.m_ID[n], sb.m_ID[n]);
        EXPECT_EQ(a.m_AvatarSkeletonPose->m_X[n], b.m_AvatarSkeletonPose->m_X[n]);
        // The name and avatar-to-human arrays have one entry per skeleton node, so the node count
        // bounds them too.
        EXPECT_EQ(a.m_NodeNameIDArray[n], b.m_NodeNameIDArray[n]);
        EXPECT_EQ(a.m_AvatarToHumanIndexArray[n], b.m_AvatarToHumanIndexArray[n]);
    }
    EXPECT_EQ(0.25f, sb.m_AxesArray[0].m_Length);
    const Human& ha = *a.m_HumanConstant.Get();
    const Human& hb = *b.m_HumanConstant.Get();
    EXPECT_EQ(0, std::memcmp(ha.m_BoneNode, hb.m_BoneNode, sizeof(ha.m_BoneNode)));
    EXPECT_EQ(ha.m_HumanScale, hb.m_HumanScale);
    EXPECT_EQ(1, hb.m_HasLeftHand);
    EXPECT_EQ(1, hb.m_LeftHand->m_HandBoneIndex[4]);
    EXPECT_EQ(2u, hb.m_HumanSkeleton->m_Count);
    EXPECT_EQ(2u, b.m_HumanToAvatarIndexCount);
    EXPECT_EQ(2, b.m_HumanToAvatarIndexArray[1]);
    EXPECT_EQ(a.m_RootMotionNodeIndex, b.m_RootMotionNodeIndex);
    EXPECT_EQ(a.m_RootMotionNodeX, b.m_RootMotionNodeX);
    EXPECT_EQ(2u, b.m_RootMotionChain->m_Count);
    EXPECT_EQ(1, b.m_RootMotionToAvatarIndexArray[1]);
    // The values may match while a count is wrong, so the graph read back also has to pass the
    // check.
    EXPECT_EQ(nullptr, CheckAvatarConstant(b));
}

TEST(AvatarConstantStoredFormTests, TheGraphRoundTripsThroughBothReaders)
{
    AvatarGraph graph;
    // Checked before storing, so that a refusal after reading points at the transfer and not at
    // the fixture.
    ASSERT_EQ(nullptr, CheckAvatarConstant(graph.avatar));
    Stored stored = Store(graph.avatar);
    // Serves both reads. The records of the first stay allocated beside those of the second until
    // the release at the end.
    memory::ChainedAllocator allocator(1024, kMemTempAlloc);
    {
        AvatarConstant streamed;
        MemoryCacheReader source(stored.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, stored.bytes.size());
        // Has to be set before Transfer, which takes the memory for the records it reads from this
        // allocator.
        reader.SetUserData(static_cast<RuntimeBaseAllocator*>(&allocator));
        streamed.Transfer(reader);
        EXPECT_FALSE(reader.GetCachedReader().HasFailed());
        reader.GetCachedReader().End();
        ExpectSameGraph(graph.avatar, streamed);
    }
    AvatarConstant checked;
    CheckedReadValue(stored, checked, static_cast<RuntimeBaseAllocator*>(&allocator));
    ExpectSameGraph(graph.avatar, checked);
    EXPECT_TRUE(checked.m_RootMotionChainPose.IsNull()) << "the chain's pose slot is never stored";
    // Comes after the last comparison, as the records behind checked are gone from here on.
    allocator.Release();
}

// The layout with the skeleton and its pose under their old names.
struct OldNamedAvatar
{
    OffsetPtr<Skeleton> skeleton;
    OffsetPtr<SkeletonPose> pose;
    // The same type name as the real constant, so the stored data presents itself as an avatar
    // constant with just the two fields below.
    static const char* GetTypeString() { return "AvatarConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        blob::TransferOffsetRecord(transfer, skeleton, "m_Skeleton");
        blob::TransferOffsetRecord(transfer, pose, "m_SkeletonPose");
    }
};

// Uses the checked reader only: names are matched through the stored type tree, which the plain
// stream read is not given.
TEST(AvatarConstantStoredFormTests, TheSkeletonAndItsPoseAreReadUnderTheirOldNames)
{
    // The conversions must be registered before the read, or the old names would match no field.
    RegisterAvatarConstantNameConversions();
    AvatarGraph graph;
    OldNamedAvatar old;
    // Borrows the graph's records without owning them; graph has to outlive the store.
    old.skeleton.Set(graph.avatar.m_AvatarSkeleton.Get());
    old.pose.Set(graph.avatar.m_AvatarSkeletonPose.Get());
    Stored stored = Store(old);
    memory::ChainedAllocator allocator(1024, kMemTempAlloc);
    AvatarConstant back;
    CheckedReadValue(stored, back, static_cast<RuntimeBaseAllocator*>(&allocator));
    // Fatal checks guard the indexing below. Node 2 was given the ID 100 + 2 = 102, and node 1 of
    // the reference pose a y of 1.
    ASSERT_NE(nullptr, back.m_AvatarSkeleton.Get());
    ASSERT_EQ(3u, back.m_AvatarSkeleton->m_Count);
    EXPECT_EQ(102u, back.m_AvatarSkeleton->m_ID[2]);
    EXPECT_EQ(1.0f, back.m_AvatarSkeletonPose->m_X[1].t.y);
    allocator.Release();
}

TEST(AvatarConstantStoredFormTests, TheAvatarMemoryRoundTripsInItsOrder)
{
    AvatarMemory memory;
    memory.m_AvatarX.t = float3{ 1, 2, 3, 0 };
    // A unit quaternion: 0.36 + 0.64 = 1.
    memory.m_RightFootX.q = float4{ 0, 0.6f, 0, 0.8f };
    memory.m_Pivot = float4{ 0.5f, 0, -0.5f, 0 };
    memory.m_PivotWeight = 0.25f;
    // The two flags get opposite values, so reading them in swapped order would be noticed.
    memory.m_FirstEvaluation = false;
    memory.m_PoseWritten = true;
    Stored stored = Store(memory);
    // The names in stored order. The loop walks the type tree's root fields beside them, so a
    // renamed or moved field fails at its position.
    const char* names[] = { "m_AvatarX", "m_LeftFootX", "m_RightFootX", "m_Pivot", "m_PivotWeight", "m_FirstEvaluation", "m_PoseWritten" };
    TypeTreeIterator field = stored.tree.Root().Children();
    for (const char* name : names)
    {
        EXPECT_STREQ(name, field.Name());
        field = field.Next();
    }
    // Pass 0 reads by the stream and pass 1 by the checked reader, each into a fresh value so that
    // nothing carries over.
    for (int reader = 0; reader < 2; ++reader)
    {
        AvatarMemory back;
        if (reader == 0)
            StreamReadValue(stored, back);
        else
            CheckedReadValue(stored, back);
        EXPECT_EQ(memory.m_AvatarX, back.m_AvatarX);
        EXPECT_EQ(memory.m_RightFootX, back.m_RightFootX);
        EXPECT_EQ(memory.m_Pivot, back.m_Pivot);
        EXPECT_EQ(0.25f, back.m_PivotWeight);
        EXPECT_FALSE(back.m_FirstEvaluation);
        EXPECT_TRUE(back.m_PoseWritten);
    }
}

TEST(AvatarConstantStoredFormTests, TheCheckRefusesGraphsTheRuntimeWouldIndexOutside)
{
    // Each case names one kind of damage and applies it to a sound graph. The bad values sit at or
    // just past a limit where there is one: with three avatar nodes the human map may hold 0 to 2,
    // so 3 is refused.
    const struct
    {
        const char* name;
        void (*damage)(AvatarGraph&);
    } cases[] = {
        { "parent after its child", [](AvatarGraph& g) { g.avatar.m_AvatarSkeleton->m_Node[1].m_ParentId = 2; } },
        { "a second root", [](AvatarGraph& g) { g.avatar.m_AvatarSkeleton->m_Node[1].m_ParentId = -1; } },
        { "a root with a parent", [](AvatarGraph& g) { g.avatar.m_RootMotionChain->m_Node[0].m_ParentId = 0; } },
        { "axes past the array", [](AvatarGraph& g) { g.avatar.m_AvatarSkeleton->m_Node[2].m_AxesId = 1; } },
        { "a pose of another size", [](AvatarGraph& g) { g.avatar.m_AvatarDefaultPose->m_Count = 2; } },
        { "a human bone outside", [](AvatarGraph& g) { g.avatar.m_HumanConstant->m_BoneNode[kSpine] = 2; } },
        { "a finger outside", [](AvatarGraph& g) { g.avatar.m_HumanConstant->m_LeftHand->m_HandBoneIndex[0] = 5; } },
        { "a human reference pose of another size", [](AvatarGraph& g) { g.avatar.m_HumanConstant->m_HumanSkeletonPose->m_Count = 1; } },
        { "human map of another size", [](AvatarGraph& g) { g.avatar.m_HumanToAvatarIndexCount = 1; } },
        { "human map outside", [](AvatarGraph& g) { g.avatar.m_HumanToAvatarIndexArray[0] = 3; } },
        { "avatar map outside", [](AvatarGraph& g) { g.avatar.m_AvatarToHumanIndexArray[2] = 2; } },
        { "root-motion node outside", [](AvatarGraph& g) { g.avatar.m_RootMotionNodeIndex = 3; } },
        { "chain map short", [](AvatarGraph& g) { g.avatar.m_RootMotionToAvatarIndexCount = 1; } },
        { "chain map of no node", [](AvatarGraph& g) { g.avatar.m_RootMotionToAvatarIndexArray[1] = -1; } },
    };
    for (const auto& c : cases)
    {
        // A new graph for each case, so the damage never adds up and a refusal comes from that
        // case alone.
        AvatarGraph graph;
        c.damage(graph);
        // Any reason counts as a refusal; the text of the reason is not compared, and the case
        // name tells which damage got through.
        EXPECT_NE(nullptr, CheckAvatarConstant(graph.avatar)) << c.name;
    }
    // A generic avatar: no human and no chain.
    AvatarConstant bare;
    // A constant with no records and a root-motion node index of -1 is sound, the same contents
    // CreateEmptyAvatarConstant produces.
    EXPECT_EQ(nullptr, CheckAvatarConstant(bare));
}
} // namespace
