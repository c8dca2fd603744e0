/*
 * Checks the arena first on its own, with raw blocks, and then through the object factory. The
 * stand-alone tests build a local arena and compare addresses, chunk counts and live counts after
 * each step, covering slot order, reuse, refusal of foreign blocks, sanitizer poisoning and
 * concurrent use. They free what they allocated, so the counts can be checked down to zero. The
 * last test uses the process-wide arena of a test class, and therefore compares against the live
 * count it started with.
 */
#include "Runtime/BaseClasses/ObjectArena.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "TestSupport/ObjectModel/BaseClassesTestTypes.h"

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define TRELM_TEST_ARENA_POISON 1
#endif
#endif

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace
{
    // Neither a power of two nor a multiple of 8, so the rounding of the slot size shows in the
    // addresses.
    struct Odd
    {
        char bytes[950];
    };

    char* At(void* block) { return static_cast<char*>(block); }
}

TEST(ObjectArenaTests, ObjectsMadeInTurnLieSideBySideAndFillAChunkBeforeTheNext)
{
    ObjectArena arena(sizeof(Odd), alignof(Odd));
    EXPECT_EQ(952u, arena.GetSlotBytes()); // rounded to the pointer alignment
    const size_t perChunk = arena.GetSlotsPerChunk();
    ASSERT_EQ(ObjectArena::kChunkBytes / 952, perChunk);
    std::vector<void*> made;
    // 68 slots fit in a chunk, so 71 allocations fill the first and put three in a second.
    for (size_t i = 0; i < perChunk + 3; ++i)
        made.push_back(arena.Allocate());
    for (size_t i = 1; i < perChunk; ++i)
        EXPECT_EQ(At(made[0]) + i * 952, At(made[i])) << i;
    EXPECT_EQ(2u, arena.GetChunkCount());
    // The second chunk may lie above or below the first in memory, so its slots are measured from
    // its own first block.
    for (size_t i = perChunk + 1; i < made.size(); ++i)
        EXPECT_EQ(At(made[perChunk]) + (i - perChunk) * 952, At(made[i]));
    EXPECT_EQ(perChunk + 3, arena.GetLiveCount());
    for (void* block : made)
        EXPECT_TRUE(arena.Free(block));
    // Both chunks emptied, both handed back.
    EXPECT_EQ(0u, arena.GetChunkCount());
    EXPECT_EQ(0u, arena.GetLiveCount());
}

TEST(ObjectArenaTests, FreedSlotsOfALowerChunkAreTakenFirstAndAChunkGoesWithItsLastObject)
{
    ObjectArena arena(64, 16);
    const size_t perChunk = arena.GetSlotsPerChunk();
    std::vector<void*> made;
    for (size_t i = 0; i < 3 * perChunk; ++i)
        made.push_back(arena.Allocate());
    ASSERT_EQ(3u, arena.GetChunkCount());
    // Chunks need not be allocated in rising address order. Sorting the blocks makes each run of
    // perChunk entries one chunk, lowest first: with 64-byte slots, 0-1023, 1024-2047 and
    // 2048-3071.
    std::vector<void*> sorted = made;
    std::sort(sorted.begin(), sorted.end());
    void* lowSlot = sorted[5];
    void* highSlot = sorted[2 * perChunk + 7];
    // The high slot is freed first and the low one last, then both are taken back. The low slot is
    // already the first choice by address; the high one follows once the lowest chunk is full
    // again and the search passes the full middle chunk.
    EXPECT_TRUE(arena.Free(highSlot));
    EXPECT_TRUE(arena.Free(lowSlot));
    EXPECT_EQ(lowSlot, arena.Allocate());
    EXPECT_EQ(highSlot, arena.Allocate());

    // Emptying the middle chunk hands it back; the others keep their objects.
    for (size_t i = perChunk; i < 2 * perChunk; ++i)
        EXPECT_TRUE(arena.Free(sorted[i]));
    EXPECT_EQ(2u, arena.GetChunkCount());
    EXPECT_EQ(2 * perChunk, arena.GetLiveCount());
    // Ownership is a range test against the remaining chunks, so the blocks of the released middle
    // chunk are no longer recognised while the outer two still are.
    for (size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(i < perChunk || i >= 2 * perChunk, arena.Owns(sorted[i])) << i;
    for (size_t i = 0; i < sorted.size(); ++i)
        if (i < perChunk || i >= 2 * perChunk)
            EXPECT_TRUE(arena.Free(sorted[i]));
    EXPECT_EQ(0u, arena.GetChunkCount());
}

TEST(ObjectArenaTests, BlocksItDidNotHandOutAreRefused)
{
    // 100 bytes round up to 104-byte slots, so second starts at offset 104 and the next unused
    // slot at 208.
    ObjectArena arena(100, 8);
    void* first = arena.Allocate();
    void* second = arena.Allocate();
    void* heap = TRELM_MALLOC(kMemDefault, 100);
    EXPECT_FALSE(arena.Free(nullptr));
    EXPECT_FALSE(arena.Free(heap));
    EXPECT_FALSE(arena.Free(At(second) + 8));        // inside a slot
    EXPECT_FALSE(arena.Free(At(second) + 104));      // a slot never handed out
    EXPECT_FALSE(arena.Owns(heap));
    EXPECT_TRUE(arena.Owns(first));
    EXPECT_EQ(2u, arena.GetLiveCount());
    // Freeing second leaves the chunk alive because first is still out; freeing first then empties
    // it.
    EXPECT_TRUE(arena.Free(second));
    EXPECT_TRUE(arena.Free(first));
    EXPECT_FALSE(arena.Free(first)); // its chunk went with it
    TRELM_FREE(kMemDefault, heap);

    // One byte over the chunk size rounds to 65,544 bytes, so no slot fits and Allocate returns
    // null without requesting a chunk.
    ObjectArena tooLarge(ObjectArena::kChunkBytes + 1, 8);
    EXPECT_EQ(nullptr, tooLarge.Allocate());
}

#ifdef TRELM_TEST_ARENA_POISON
// A slot not handed out stays poisoned, so the sanitizer still catches a destroyed object's use.
TEST(ObjectArenaTests, SlotsNotHandedOutArePoisoned)
{
    ObjectArena arena(128, 16);
    void* first = arena.Allocate();
    void* second = arena.Allocate();
    // The region query returns the address of the first poisoned byte, or null when there is none,
    // so false means all 128 bytes are usable.
    EXPECT_FALSE(__asan_region_is_poisoned(first, 128));
    EXPECT_TRUE(__asan_address_is_poisoned(At(second) + 128)); // never handed out
    // second is still live here, which keeps the chunk; freeing the last block would unpoison the
    // chunk and hand it back.
    EXPECT_TRUE(arena.Free(first));
    EXPECT_TRUE(__asan_address_is_poisoned(first));
    EXPECT_TRUE(__asan_address_is_poisoned(At(first) + 127));
    // The chunk's front is used up first: the freed slot stays poisoned meanwhile.
    void* third = arena.Allocate();
    EXPECT_EQ(At(second) + 128, At(third));
    EXPECT_FALSE(__asan_region_is_poisoned(third, 128));
    EXPECT_TRUE(__asan_address_is_poisoned(first));
    EXPECT_TRUE(arena.Free(second));
    EXPECT_TRUE(arena.Free(third));
}
#endif

TEST(ObjectArenaTests, ThreadsMakingAndFreeingAtOnceGetDistinctSlots)
{
    // 200-byte slots give 327 per chunk, so 8,000 allocations cross many chunks and also reach the
    // free lists of filled ones.
    ObjectArena arena(200, 8);
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&arena, &kept, t] {
            std::vector<void*> mine;
            for (int i = 0; i < kRounds; ++i)
            {
                void* block = arena.Allocate();
                *static_cast<int*>(block) = t;
                mine.push_back(block);
                // Every third round frees the block before the newest. Its tag must still be this
                // thread's number; a slot given to two threads at once could have been overwritten
                // by the other.
                if (i % 3 == 2)
                {
                    EXPECT_EQ(t, *static_cast<int*>(mine[mine.size() - 2]));
                    EXPECT_TRUE(arena.Free(mine[mine.size() - 2]));
                    mine.erase(mine.end() - 2);
                }
            }
            // Each thread writes just its own element of a vector sized beforehand, so no lock is
            // needed; the main thread reads after the joins.
            kept[size_t(t)] = mine;
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<void*> all;
    for (const std::vector<void*>& mine : kept)
        all.insert(mine.begin(), mine.end());
    // Each thread frees 2000 / 3 = 666 blocks and keeps 1,334, so four keep 5,336. A slot held
    // twice would merge in the set and make it smaller.
    const size_t expected = size_t(kThreads) * size_t(kRounds - kRounds / 3);
    EXPECT_EQ(expected, all.size());
    EXPECT_EQ(expected, arena.GetLiveCount());
    for (void* block : all)
        EXPECT_TRUE(arena.Free(block));
    EXPECT_EQ(0u, arena.GetChunkCount());
}

TEST(ObjectArenaTests, AClassDeclaredInAnArenaIsMadeAndDestroyedThroughIt)
{
    // The first call of ObjectArenaOf builds the arena and lists it for the type; OfType only
    // searches that list, so this must come first.
    ASSERT_NE(nullptr, ObjectArenaOf<TestArenaObject>());
    ObjectArena& arena = *ObjectArenaOf<TestArenaObject>();
    EXPECT_EQ(&arena, ObjectArena::OfType(TestArenaObject::GetTypeStatic()));
    EXPECT_EQ(nullptr, ObjectArena::OfType(TestObject::GetTypeStatic()));
    const size_t before = arena.GetLiveCount();
    Object* first = Object::CreateByType(Object::GetTypeStatic(), TestArenaObject::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::CreateByType(Object::GetTypeStatic(), TestArenaObject::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault);
    Object* loaded = Object::CreateByType(Object::GetTypeStatic(), TestArenaObject::GetTypeStatic(), 0, kMemSerialization, kCreateObjectDefault);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(arena.Owns(first));
    EXPECT_EQ(At(first) + arena.GetSlotBytes(), At(second));
    // Made under a file's label: in the arena too, keeping its label.
    EXPECT_EQ(At(second) + arena.GetSlotBytes(), At(loaded));
    EXPECT_EQ(kMemSerialization.identifier, loaded->GetMemoryLabel().identifier);
    EXPECT_EQ(before + 3, arena.GetLiveCount());
    // Made outside the factory: handed to the heap when destroyed.
    TestArenaObject* direct = TRELM_NEW(TestArenaObject, kMemBaseObject)(kMemBaseObject);
    Object::AssignNewInstanceID(direct);
    Object::DestroyObject(direct);
    Object::DestroyObject(loaded);
    Object::DestroyObject(second);
    Object::DestroyObject(first);
    EXPECT_EQ(before, arena.GetLiveCount());

    // A class derived from one in an arena is not itself in one.
    EXPECT_EQ(nullptr, ObjectArena::OfType(TestDerivedArenaObject::GetTypeStatic()));
    Object* derived = Object::CreateByType(Object::GetTypeStatic(), TestDerivedArenaObject::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, derived);
    EXPECT_FALSE(arena.Owns(derived));
    Object::DestroyObject(derived);
}
