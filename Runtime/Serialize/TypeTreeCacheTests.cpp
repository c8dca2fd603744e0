/*
 * Exercises GenerateTypeTree and the cache behind it, from one thread and from four at once. Entry
 * counts, node data pointers and reference counts show whether a tree was shared from the cache or
 * built anew. The cache is one per process, so the fixture empties it around each test and the
 * counts start from zero. Cleared entries let go of their trees at frame ends, so a test that
 * looks at references calls Clear first and EndTwoFrames after it.
 */
#include "Runtime/Serialize/TypeTreeCache.h"

#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // What Clear drops is freed at the end of the next frame, so a single trigger could come too
    // early to see the references go.
    void EndTwoFrames()
    {
        EndOfFrameCallback::TriggerAll();
        EndOfFrameCallback::TriggerAll();
    }

    class TypeTreeCacheTests : public ::testing::Test
    {
    protected:
        void SetUp() override { TypeTreeCache::Clear(); EndTwoFrames(); }
        void TearDown() override { TypeTreeCache::Clear(); EndTwoFrames(); }
    };
}

TEST_F(TypeTreeCacheTests, OneClassAndFlagsBuildOnceAndShareTheNodes)
{
    TestReferencingObject* a = CreateObjectFromCode<TestReferencingObject>();
    TestReferencingObject* b = CreateObjectFromCode<TestReferencingObject>();
    TypeTree first, second, otherFlags;
    EXPECT_TRUE(GenerateTypeTree(a, 0, first));
    EXPECT_TRUE(GenerateTypeTree(b, 0, second));
    EXPECT_EQ(first.GetData(), second.GetData());
    EXPECT_EQ(TypeTreeCache::GetEntryCount(), 1u);
    // The first call builds and stores the tree and the second finds it, so the count is first,
    // second and the cache's own reference: 3.
    EXPECT_EQ(first.GetData()->m_RefCount.load(), 3) << "two handles and the cache";
    EXPECT_STREQ(first.Root().Type(), "TestReferencingObject");
    EXPECT_STREQ(first.Root().Children().Name(), "m_Name");

    // The transfer flags are hashed into the key, so the same object under other flags gets an
    // entry of its own.
    EXPECT_TRUE(GenerateTypeTree(a, kIsCopyingObject, otherFlags));
    EXPECT_NE(otherFlags.GetData(), first.GetData());
    EXPECT_EQ(TypeTreeCache::GetEntryCount(), 2u);

    TestNamedObject* named = CreateObjectFromCode<TestNamedObject>();
    TypeTree namedTree;
    EXPECT_TRUE(GenerateTypeTree(named, 0, namedTree));
    EXPECT_EQ(TypeTreeCache::GetEntryCount(), 3u);
    EXPECT_FALSE(TypeTreeEqual(namedTree.Root(), first.Root()));

    TypeTree none;
    none.SetTypeName(0, "Stale");
    EXPECT_FALSE(GenerateTypeTree(nullptr, 0, none));
    EXPECT_EQ(none.Nodes().size(), 1u);
    EXPECT_EQ(none.Root().GetNode().m_TypeStrOffset, 0u);

    for (Object* object : std::initializer_list<Object*> { a, b, named })
        Object::DestroyObject(object);
}

TEST_F(TypeTreeCacheTests, TreesHandedOutSurviveClear)
{
    TestReferencingObject* object = CreateObjectFromCode<TestReferencingObject>();
    TypeTree before;
    ASSERT_TRUE(GenerateTypeTree(object, 0, before));
    TypeTreeCache::Clear();
    EXPECT_EQ(TypeTreeCache::GetEntryCount(), 0u);
    // The entry count drops at once, but the cache's reference goes only at a frame end. The count
    // of 1 below holds only after this call.
    EndTwoFrames();
    EXPECT_EQ(before.GetData()->m_RefCount.load(), 1) << "the cache let go of its reference";
    EXPECT_STREQ(before.Root().Type(), "TestReferencingObject");

    TypeTree after;
    ASSERT_TRUE(GenerateTypeTree(object, 0, after));
    // The old data is still held by before, so its address can't be reused and different pointers
    // do prove a new build.
    EXPECT_NE(after.GetData(), before.GetData()) << "built again";
    EXPECT_TRUE(TypeTreeEqual(after.Root(), before.Root()));
    Object::DestroyObject(object);
}

// Threads ask for the trees of several classes at once, many times, also while the table grows:
// every key is built into the cache once, and everyone gets an equal tree.
TEST_F(TypeTreeCacheTests, ConcurrentRequestsShareOneEntryPerKey)
{
    TestReferencingObject* referencing = CreateObjectFromCode<TestReferencingObject>();
    TestNamedObject* named = CreateObjectFromCode<TestNamedObject>();
    // Built with flags 0 and compared with the trees of every flag variant below. These handles
    // keep their data through each Clear.
    TypeTree expectedReferencing, expectedNamed;
    {
        TypeTree scratch;
        GenerateTypeTree(referencing, 0, scratch);
        expectedReferencing = scratch;
        GenerateTypeTree(named, 0, scratch);
        expectedNamed = scratch;
    }
    // Starting from an empty cache makes the first round build its trees under contention too.
    TypeTreeCache::Clear();
    EndTwoFrames();

    constexpr uint32_t kFlagVariants = 40; // enough keys to grow the table twice
    for (int round = 0; round < 3; ++round)
    {
        std::atomic<bool> failed { false };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 400; ++i)
                {
                    // 7 and 40 share no factor, so each thread meets all 40 variants ten times in
                    // its 400 steps. Thread 0 at step 1 asks for 7 << 8, thread 1 at step 0 for 1
                    // << 8.
                    const uint32_t flags = uint32_t((i * 7 + t) % kFlagVariants) << 8;
                    // Neighbouring threads take the two objects in opposite order, which mixes
                    // lookups and inserts of both classes.
                    const bool referencingFirst = (i + t) % 2 == 0;
                    for (Object* object : { referencingFirst ? static_cast<Object*>(referencing) : named,
                                            referencingFirst ? static_cast<Object*>(named) : referencing })
                    {
                        const TypeTree& expected = object == referencing ? expectedReferencing : expectedNamed;
                        TypeTree tree;
                        if (!GenerateTypeTree(object, flags, tree) || !TypeTreeEqual(tree.Root(), expected.Root()))
                            failed.store(true);
                    }
                }
            });
        }
        // The workers use locals of this round by reference, so they must end before the flag is
        // read and the cache cleared.
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_FALSE(failed.load()) << "round " << round;
        // 40 variants of two classes make 80 keys. A thread that loses the race to store a key
        // adds no second entry.
        EXPECT_EQ(TypeTreeCache::GetEntryCount(), size_t(kFlagVariants * 2)) << "round " << round;
        TypeTreeCache::Clear();
        EndTwoFrames();
    }
    Object::DestroyObject(referencing);
    Object::DestroyObject(named);
}
