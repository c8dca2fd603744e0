#include "Runtime/Threads/SharedObject.h"

#include "Runtime/Threads/SharedObjectDeferredReferences.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    struct CountedObject : SharedObject
    {
        explicit CountedObject(std::atomic<int>& destroyed) : SharedObject(kMemDefault), m_Destroyed(destroyed) {}
        ~CountedObject() override { m_Destroyed.fetch_add(1); }
        std::atomic<int>& m_Destroyed;
    };
}

TEST(SharedObjectTests, ReleaseDropsOneReferenceAndTheLastDestroys)
{
    std::atomic<int> destroyed{0};
    CountedObject* first = TRELM_NEW(CountedObject, kMemDefault)(destroyed);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, first->GetRefCount());
    first->AddRef();
    CountedObject* second = first;

    SharedObject::Release(first);
    EXPECT_EQ(nullptr, first);
    EXPECT_EQ(1, second->GetRefCount());
    EXPECT_EQ(0, destroyed.load());

    SharedObject::Release(second);
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(1, destroyed.load());

    CountedObject* none = nullptr;
    SharedObject::Release(none); // null is left alone
    EXPECT_EQ(nullptr, none);
}

TEST(SharedObjectTests, HoldersOnSeveralThreadsDestroyExactlyOnce)
{
    for (int round = 0; round < 50; ++round)
    {
        std::atomic<int> destroyed{0};
        CountedObject* object = TRELM_NEW(CountedObject, kMemDefault)(destroyed);
        ASSERT_NE(nullptr, object);
        const int kHolders = 4;
        for (int i = 1; i < kHolders; ++i)
            object->AddRef();
        std::vector<std::thread> threads;
        for (int i = 0; i < kHolders; ++i)
            threads.emplace_back([object]() {
                CountedObject* reference = object;
                SharedObject::Release(reference);
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(1, destroyed.load());
    }
}

TEST(SharedObjectTests, DeferredReferencesAddEachObjectsCountOnceFlushedOrLeft)
{
    std::atomic<int> destroyed{0};
    // More objects than slots, so that some share one and are added early.
    const int kObjects = 300;
    std::vector<CountedObject*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(TRELM_NEW(CountedObject, kMemDefault)(destroyed));
    std::vector<int> added(kObjects, 0);
    {
        SharedObjectDeferredReferences references;
        references.Add(objects[0]);
        references.Add(nullptr);
        EXPECT_EQ(1, objects[0]->GetRefCount()); // counted, not yet added
        added[0] = 1;
        // Runs and interleavings: object i taken i % 5 + 1 times, in rounds.
        for (int round = 0; round < 5; ++round)
        {
            for (int i = 0; i < kObjects; ++i)
            {
                if (round < i % 5 + 1)
                {
                    references.Add(objects[i]);
                    ++added[i];
                }
            }
        }
        references.Flush();
        for (int i = 0; i < kObjects; ++i)
            EXPECT_EQ(1 + added[i], objects[i]->GetRefCount()) << i;
        references.Add(objects[7]);
        ++added[7];
    }
    EXPECT_EQ(1 + added[7], objects[7]->GetRefCount()); // added as it left
    // Dropping the added references destroys nothing, dropping the first destroys each.
    for (int i = 0; i < kObjects; ++i)
    {
        for (int r = 0; r < added[i]; ++r)
        {
            CountedObject* reference = objects[i];
            SharedObject::Release(reference);
        }
    }
    EXPECT_EQ(0, destroyed.load());
    for (CountedObject*& object : objects)
        SharedObject::Release(object);
    EXPECT_EQ(kObjects, destroyed.load());
}

TEST(SharedObjectTests, DeferredReleasesDropEachObjectsCountOnceAndTheLastDestroys)
{
    std::atomic<int> destroyed{0};
    // More objects than slots, so that some share one and are dropped early.
    const int kObjects = 300;
    std::vector<CountedObject*> objects;
    for (int i = 0; i < kObjects; ++i)
    {
        objects.push_back(TRELM_NEW(CountedObject, kMemDefault)(destroyed));
        objects.back()->AddRefs(i % 5 + 1);
    }
    {
        SharedObjectDeferredReleases releases;
        releases.Add(nullptr);
        // Object i dropped i % 5 + 1 times, in interleaved rounds: one reference stays.
        for (int round = 0; round < 5; ++round)
            for (int i = 0; i < kObjects; ++i)
                if (round < i % 5 + 1)
                    releases.Add(objects[i]);
        releases.Flush();
        for (int i = 0; i < kObjects; ++i)
            EXPECT_EQ(1, objects[i]->GetRefCount()) << i;
        EXPECT_EQ(0, destroyed.load());
        // Last references: the objects are destroyed by the flush, each once.
        for (CountedObject* object : objects)
            releases.Add(object);
    }
    EXPECT_EQ(kObjects, destroyed.load());

    // Counted, the last reference keeps the object until the flush.
    CountedObject* one = TRELM_NEW(CountedObject, kMemDefault)(destroyed);
    one->AddRef();
    SharedObjectDeferredReleases releases;
    releases.Add(one);
    releases.Add(one);
    EXPECT_EQ(2, one->GetRefCount());
    releases.Flush();
    EXPECT_EQ(kObjects + 1, destroyed.load());
}

namespace
{
    int s_AppliedCounts = 0;
    int s_AppliedReferences = 0;

    void CountApplied(SharedObject*, int32_t count)
    {
        ++s_AppliedCounts;
        s_AppliedReferences += count;
    }
}

// A preparation job's nodes cycle through a few dozen objects (an atlas page's sprites' meshes
// and buffers): each is applied once, at the flush, where two sharing a slot were applied at
// every swap. Laid out as an allocator's size class or an array of small records would lay
// them out; heap objects wherever the allocator put them get every reference applied exactly
// (ThreadSanitizer's allocator hands out runs of addresses that crowd some slots, so how many
// counts are applied early there is the allocator's).
TEST(SharedObjectTests, DeferredCountsApplyEachOfAFewDozenObjectsOnceCycledThrough)
{
    std::atomic<int> destroyed{0};
    std::vector<CountedObject*> objects;
    for (int i = 0; i < 64; ++i)
        objects.push_back(TRELM_NEW(CountedObject, kMemDefault)(destroyed));
    s_AppliedReferences = 0;
    {
        SharedObjectDeferredDetail::Counts<&CountApplied> counts;
        for (int round = 0; round < 100; ++round)
            for (CountedObject* object : objects)
                counts.Add(object);
    }
    EXPECT_EQ(6400, s_AppliedReferences);

    constexpr size_t kLargestStride = 64;
    static_assert(sizeof(CountedObject) <= 48);
    alignas(64) static unsigned char laidOut[64 * kLargestStride];
    for (size_t stride : {size_t(48), size_t(64)})
    {
        std::atomic<int> laidOutDestroyed{0};
        std::vector<CountedObject*> strided;
        for (size_t i = 0; i < 64; ++i)
            strided.push_back(new (laidOut + i * stride) CountedObject(laidOutDestroyed));
        s_AppliedCounts = 0;
        s_AppliedReferences = 0;
        {
            SharedObjectDeferredDetail::Counts<&CountApplied> counts;
            for (int round = 0; round < 100; ++round)
                for (CountedObject* object : strided)
                    counts.Add(object);
            EXPECT_EQ(0, s_AppliedCounts) << stride << " bytes apart";
            counts.Flush();
            EXPECT_EQ(64, s_AppliedCounts) << stride << " bytes apart";
            EXPECT_EQ(6400, s_AppliedReferences) << stride << " bytes apart";
        }
        for (CountedObject* object : strided)
            object->~CountedObject();
    }

    // Many more objects than slots: every reference is still applied, once.
    std::vector<CountedObject*> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(TRELM_NEW(CountedObject, kMemDefault)(destroyed));
    s_AppliedReferences = 0;
    {
        SharedObjectDeferredDetail::Counts<&CountApplied> counts;
        for (int round = 0; round < 3; ++round)
            for (CountedObject* object : many)
                counts.Add(object);
    }
    EXPECT_EQ(6000, s_AppliedReferences);
    for (CountedObject*& object : objects)
        SharedObject::Release(object);
    for (CountedObject*& object : many)
        SharedObject::Release(object);
    EXPECT_EQ(2064, destroyed.load());
}

namespace
{
    std::vector<std::pair<SharedObject*, int32_t>> s_Applied;

    void RecordApplied(SharedObject* object, int32_t count) { s_Applied.emplace_back(object, count); }
}

// A table's slots are read only once taken: one made where another left its counts (a job's
// table on the stack where the last job's was) applies only its own, each object once, and a
// flush leaves it empty for the next adds.
TEST(SharedObjectTests, DeferredCountsOverStaleMemoryApplyOnlyTheirOwn)
{
    using RecordingCounts = SharedObjectDeferredDetail::Counts<&RecordApplied>;
    std::atomic<int> destroyed{0};
    std::vector<CountedObject*> objects;
    for (int i = 0; i < 8; ++i)
        objects.push_back(TRELM_NEW(CountedObject, kMemDefault)(destroyed));
    alignas(RecordingCounts) unsigned char storage[sizeof(RecordingCounts)];
    {
        // The stale table: every object counted 1,000 times, never flushed (its memory kept as left).
        RecordingCounts* stale = new (storage) RecordingCounts();
        for (int round = 0; round < 1000; ++round)
            for (CountedObject* object : objects)
                stale->Add(object);
    }
    s_Applied.clear();
    RecordingCounts* counts = new (storage) RecordingCounts();
    counts->Add(objects[3]);
    counts->Add(objects[3]);
    counts->Add(objects[5]);
    counts->Flush();
    std::sort(s_Applied.begin(), s_Applied.end());
    std::vector<std::pair<SharedObject*, int32_t>> expected{ { objects[3], 2 }, { objects[5], 1 } };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, s_Applied);
    s_Applied.clear();
    counts->Flush();
    EXPECT_TRUE(s_Applied.empty());
    counts->Add(objects[0]);
    counts->~RecordingCounts();
    ASSERT_EQ(1u, s_Applied.size());
    EXPECT_EQ(std::make_pair(static_cast<SharedObject*>(objects[0]), int32_t(1)), s_Applied[0]);
    for (CountedObject*& object : objects)
        SharedObject::Release(object);
    EXPECT_EQ(8, destroyed.load());
}
