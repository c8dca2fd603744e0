/*
 * Pins the numbering HandleManager gives out: new handles count up from 0, and freed ones return
 * according to the delay passed to the constructor. The tests compare exact handle values, so an
 * expectation depends on the calls before it. The later tests check what is kept alongside the
 * handles: capacity, registered bit sets and data arrays, the log record for a rejected Free, and
 * the state after Clear.
 */
#include "Runtime/Utilities/HandleManager.h"

#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

TEST(HandleManagerTests, ImmediateReuseTakesTheMostRecentlyFreed)
{
    HandleManager manager(0);
    EXPECT_EQ(0u, manager.Allocate());
    EXPECT_EQ(1u, manager.Allocate());
    EXPECT_EQ(2u, manager.Allocate());
    manager.Free(1);
    EXPECT_EQ(1u, manager.Allocate());
    // With delay 0 the freed handles act as a stack: 0 then 2 are freed, so 2 returns before 0,
    // and only then is the new handle 3 issued.
    manager.Free(0);
    manager.Free(2);
    EXPECT_EQ(2u, manager.Allocate());
    EXPECT_EQ(0u, manager.Allocate());
    EXPECT_EQ(3u, manager.Allocate());
}

TEST(HandleManagerTests, DelayedReuseKeepsFreedHandlesOutUntilTheQueueExceedsTheDelay)
{
    HandleManager manager(2);
    for (uint32_t i = 0; i < 3; ++i)
        manager.Allocate();
    manager.Free(1);
    EXPECT_EQ(3u, manager.Allocate());    // one waiting, delay 2: a new handle
    manager.Free(0);
    manager.Free(2);
    EXPECT_EQ(1u, manager.Allocate());    // three waiting: the oldest comes back
    EXPECT_EQ(4u, manager.Allocate());    // two waiting again
    // The queue holds 0 and 2 here; freeing 3 makes three waiting, which exceeds the delay of 2
    // and releases 0. Freeing 4 likewise releases 2, leaving 3 and 4 waiting, so the last Allocate
    // issues 5.
    manager.Free(3);
    EXPECT_EQ(0u, manager.Allocate());
    manager.Free(4);
    EXPECT_EQ(2u, manager.Allocate());
    EXPECT_EQ(5u, manager.Allocate());
}

TEST(HandleManagerTests, LongDelayedRunKeepsFifoOrderAcrossCompaction)
{
    // A freed handle is reused only after `delay` later frees, in order of freeing.
    const uint32_t delay = 3;
    HandleManager manager(delay);
    std::vector<uint32_t> freed;
    size_t nextReuse = 0;
    for (uint32_t i = 0; i < 8; ++i)
        manager.Allocate();
    for (uint32_t round = 0; round < 200; ++round)
    {
        const uint32_t victim = (round * 5) % 8;
        if (!manager.IsAllocated(victim))
            continue;
        manager.Free(victim);
        freed.push_back(victim);
        const uint32_t handle = manager.Allocate();
        // The difference counts the waiting handles, including the one just freed. Rounds 0 to 2
        // yield new handles; in round 3 four are waiting, and handle 0 must come back.
        if (freed.size() - nextReuse > delay)
        {
            EXPECT_EQ(freed[nextReuse], handle) << round;
            ++nextReuse;
        }
        EXPECT_TRUE(manager.IsAllocated(handle));
    }
}

TEST(HandleManagerTests, CapacityDoublesFromOne)
{
    HandleManager manager;
    EXPECT_EQ(0u, manager.GetCapacity());
    const uint32_t expected[] = { 1, 2, 4, 4, 8 };
    for (uint32_t capacity : expected)
    {
        manager.Allocate();
        EXPECT_EQ(capacity, manager.GetCapacity());
    }
}

TEST(HandleManagerTests, BitSetsAndDataArraysFollowAllocateAndFree)
{
    uint32_t* live = nullptr;
    int32_t liveCount = 0;
    uint32_t* dirty = nullptr;
    int32_t dirtyCount = 0;
    void* records = nullptr;
    const uint64_t onAllocate = 0x1111111111111111ull;
    const uint64_t onFree = 0xDEADDEADDEADDEADull;
    {
        HandleManager manager;
        // The addresses of the pointers and counts are handed over, so these variables must
        // outlive the manager, which updates them until its destructor has run.
        manager.AddBitSet(&live, &liveCount, true);
        manager.AddBitSet(&dirty, &dirtyCount, false);
        manager.AddDataArray(sizeof(uint64_t), &records, &onAllocate, &onFree);

        for (int i = 0; i < 40; ++i)   // grows past one bit word
            manager.Allocate();
        EXPECT_EQ(40, liveCount);
        EXPECT_EQ(0, dirtyCount);
        // 39 = 32 + 7, so the handle's bit is bit 7 of the second word.
        EXPECT_NE(0u, live[1] & (1u << 7));    // handle 39
        const uint64_t* values = static_cast<const uint64_t*>(records);
        EXPECT_EQ(onAllocate, values[39]);

        dirty[0] |= 1u << 5;   // a consumer marks handle 5
        ++dirtyCount;
        manager.Free(5);
        EXPECT_EQ(39, liveCount);
        EXPECT_EQ(0, dirtyCount);
        EXPECT_EQ(0u, live[0] & (1u << 5));
        EXPECT_EQ(onFree, static_cast<const uint64_t*>(records)[5]);
    }
    // The manager freed its arrays and cleared the owners' pointers.
    EXPECT_EQ(nullptr, live);
    EXPECT_EQ(nullptr, dirty);
    EXPECT_EQ(nullptr, records);
}

TEST(HandleManagerTests, FreeOfAHandleNotAllocatedIsRejected)
{
    uint32_t* live = nullptr;
    int32_t liveCount = 0;
    HandleManager manager(0);
    manager.AddBitSet(&live, &liveCount, true);
    manager.Allocate();
    manager.Allocate();
    manager.Free(1);

    TestLogCapture log;
    manager.Free(1);    // double free
    manager.Free(7);    // never issued
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("HandleManager::Free: handle 1 is not allocated", log.Messages()[0]);
    EXPECT_EQ(LogMode::kAssert, log.Modes()[0]);
    EXPECT_EQ(1, liveCount);

    // The double free did not queue handle 1 twice.
    EXPECT_EQ(1u, manager.Allocate());
    // A duplicate queue entry would make this second Allocate return 1 again instead of the new
    // handle 2.
    EXPECT_EQ(2u, manager.Allocate());
}

TEST(HandleManagerTests, ClearRestartsNumbering)
{
    HandleManager manager(1);
    manager.Allocate();
    manager.Allocate();
    manager.Free(0);
    // Handle 0 is waiting and 1 is still live; Clear drops both, so neither affects the new
    // numbering.
    manager.Clear();
    EXPECT_EQ(0u, manager.GetNextNewHandle());
    EXPECT_FALSE(manager.IsAllocated(1));
    EXPECT_EQ(0u, manager.Allocate());
    EXPECT_EQ(1u, manager.Allocate());
    EXPECT_EQ(2u, manager.GetCapacity());
}
