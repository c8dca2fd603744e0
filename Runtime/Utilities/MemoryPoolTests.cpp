/*
 * Checks MemoryPool through its size getters, the addresses it returns and the chunk count, which
 * shows when memory was really taken. Some tests rely on the last-in, first-out free list to
 * predict which block comes next.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <set>

TEST(MemoryPoolTests, SizesAreRaisedAndRounded)
{
    // 4 is raised to 8 and 100 is rounded up to 4,096, which gives 4,096 / 8 = 512 blocks.
    MemoryPool pool(kMemDefault, false, "Test", 4, 100);
    EXPECT_EQ(8, pool.GetElementSize());
    EXPECT_EQ(4096, pool.GetChunkSize());
    EXPECT_EQ(512, pool.GetBlocksPerChunk());
    EXPECT_EQ(0u, pool.GetChunkCount());

    MemoryPool exact(kMemDefault, false, "EventManager", 32, 4096);
    EXPECT_EQ(128, exact.GetBlocksPerChunk());
}

TEST(MemoryPoolTests, FirstAllocationTakesAChunkAndFreedBlocksComeBackFirst)
{
    MemoryPool pool(kMemDefault, false, "Test", 4, 100);
    char* first = static_cast<char*>(pool.Allocate());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1u, pool.GetChunkCount());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 16);

    char* second = static_cast<char*>(pool.Allocate());
    // The step of 8 is the raised element size, not the 4 requested.
    EXPECT_EQ(first + 8, second);   // address order within a chunk

    pool.Deallocate(first);
    EXPECT_EQ(first, pool.Allocate());
    pool.Deallocate(second);
    pool.Deallocate(first);
    EXPECT_EQ(first, pool.Allocate());    // last in, first out
    EXPECT_EQ(second, pool.Allocate());
    pool.Deallocate(nullptr);
}

TEST(MemoryPoolTests, ExhaustedChunkAddsAnotherAndBlocksStayDistinct)
{
    MemoryPool pool(kMemDefault, false, "MemPoolAlloc", 56, 32768);
    // 32,768 / 56 gives 585 blocks with 8 bytes left over, so the loop makes 1,171 allocations and
    // the last one needs a third chunk.
    const int perChunk = pool.GetBlocksPerChunk();
    std::set<void*> blocks;
    for (int i = 0; i < perChunk * 2 + 1; ++i)
    {
        void* block = pool.Allocate();
        // Filling the block also overwrites its old free-list link, so later allocations must not
        // depend on the contents of a block in use.
        memset(block, 0xAB, 56);   // blocks are usable over their whole size
        EXPECT_TRUE(blocks.insert(block).second);
    }
    EXPECT_EQ(3u, pool.GetChunkCount());
    for (void* block : blocks)
        pool.Deallocate(block);
    EXPECT_EQ(3u, pool.GetChunkCount());   // chunks stay until the pool goes
}

TEST(MemoryPoolTests, OversizeRequestIsLoggedAndRefused)
{
    MemoryPool pool(kMemDefault, false, "Test", 32, 4096);
    TestLogCapture log;
    EXPECT_EQ(nullptr, pool.Allocate(33));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("requested larger amount than block size! requested: 33, blocksize: 32", log.Messages()[0]);
    EXPECT_EQ(LogMode::kError, log.Modes()[0]);
    EXPECT_EQ(0u, pool.GetChunkCount());
    EXPECT_NE(nullptr, pool.Allocate(32));
}

TEST(MemoryPoolTests, ElementLargerThanTheChunkStillGetsOneBlockPerChunk)
{
    MemoryPool pool(kMemDefault, false, "Big", 5000, 4096);
    EXPECT_EQ(8192, pool.GetChunkSize());
    EXPECT_EQ(1, pool.GetBlocksPerChunk());
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_NE(a, b);
    // A chunk holds one 5,000-byte block, so the second Allocate needs a second chunk.
    EXPECT_EQ(2u, pool.GetChunkCount());
}
