/*
 * Runs the allocator over small block tables and checks both outputs: the ranges with their ids,
 * and the block entries that index them. One test follows four requests across a block border, the
 * other asks for more than the table holds.
 */
#include "Runtime/Jobs/BlockRangeAllocator.h"

#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

TEST(BlockRangeAllocatorTests, RequestsAreSplitWhereBlocksFill)
{
    BlockRangeEntry blocks[4] = {};
    BlockRangeAllocator allocator(blocks, 4, 10);
    dynamic_array<BlockRange> ranges;
    dynamic_array<int32_t> ids;

    BlockRangeAllocation a = allocator.Allocate(4, ranges, ids);
    EXPECT_EQ(0u, a.firstRange);
    EXPECT_EQ(1u, a.rangeCount);
    BlockRangeAllocation b = allocator.Allocate(13, ranges, ids); // 6 fill block 0, 7 open block 1
    EXPECT_EQ(1u, b.firstRange);
    EXPECT_EQ(2u, b.rangeCount);
    BlockRangeAllocation c = allocator.Allocate(3, ranges, ids); // block 1 ends exactly
    EXPECT_EQ(1u, c.rangeCount);
    BlockRangeAllocation d = allocator.Allocate(0, ranges, ids);
    EXPECT_EQ(0u, d.rangeCount);

    ASSERT_EQ(4u, ranges.size());
    // Starts count from the request's own beginning: the second request's 7 items in block 1 start
    // at 6, after the 6 that went to block 0.
    const uint64_t expected[][2] = {{0, 4}, {0, 6}, {6, 7}, {0, 3}};
    const int32_t expectedIds[] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i][0], ranges[i].start) << i;
        EXPECT_EQ(expected[i][1], ranges[i].count) << i;
        EXPECT_EQ(expectedIds[i], ids[i]) << i;
    }
    EXPECT_EQ(0u, blocks[0].firstRange);
    EXPECT_EQ(2u, blocks[0].rangeCount);
    // Block 1 holds ranges 2 and 3, whose 7 and 3 items make up its capacity of 10.
    EXPECT_EQ(2u, blocks[1].firstRange);
    EXPECT_EQ(2u, blocks[1].rangeCount);
    EXPECT_EQ(4u, allocator.GetRequestId()) << "an empty request still takes an id";
}

TEST(BlockRangeAllocatorTests, RunningOutOfBlocksIsReportedNotOverrun)
{
    BlockRangeEntry blocks[2] = {};
    BlockRangeAllocator allocator(blocks, 2, 4);
    dynamic_array<BlockRange> ranges;
    dynamic_array<int32_t> ids;
    TestLogCapture log;
    // Two blocks of 4 take 8 of the 11 items; the last 3 are refused with one error.
    BlockRangeAllocation all = allocator.Allocate(11, ranges, ids);
    EXPECT_EQ(2u, all.rangeCount);
    EXPECT_EQ(1u, log.Count());
    EXPECT_EQ(1u, allocator.GetCurrentBlock());
}
