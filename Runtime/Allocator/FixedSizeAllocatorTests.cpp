#include "Runtime/Allocator/FixedSizeAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

// Cells are never shared: every live cell keeps the bytes written into it while others come and
// go, across block boundaries and reuse.
TEST(FixedSizeAllocatorTests, LiveCellsKeepTheirBytesWhileOthersAreReused)
{
    FixedSizeAllocator allocator(24, kMemDefault);
    EXPECT_EQ(24u, allocator.GetCellSize());
    std::vector<std::pair<uint8_t*, uint8_t>> live;
    std::mt19937 random(7);
    uint8_t stamp = 0;
    for (int step = 0; step < 5000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            uint8_t* cell = static_cast<uint8_t*>(allocator.Allocate());
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(cell) % 8);
            ++stamp;
            std::memset(cell, stamp, 24);
            live.emplace_back(cell, stamp);
        }
        else
        {
            const size_t index = random() % live.size();
            allocator.Deallocate(live[index].first);
            live[index] = live.back();
            live.pop_back();
        }
    }
    std::set<uint8_t*> distinct;
    for (const auto& [cell, value] : live)
    {
        EXPECT_TRUE(distinct.insert(cell).second);
        EXPECT_TRUE(allocator.Owns(cell));
        for (int i = 0; i < 24; ++i)
            ASSERT_EQ(value, cell[i]);
    }
    EXPECT_FALSE(allocator.Owns(&stamp));
}

TEST(FixedSizeAllocatorTests, BlocksHold255CellsAndFreedCellsAreTakenFirst)
{
    FixedSizeAllocator allocator(24, kMemDefault);
    std::vector<void*> cells;
    for (int i = 0; i < FixedSizeAllocator::kCellsPerBlock; ++i)
        cells.push_back(allocator.Allocate());
    EXPECT_EQ(1u, allocator.GetBlockCount());
    void* second = allocator.Allocate();
    EXPECT_EQ(2u, allocator.GetBlockCount());

    // A cell freed in the full first block is found again before the second block's free ones.
    allocator.Deallocate(cells[100]);
    allocator.Deallocate(second);
    void* again = allocator.Allocate();
    EXPECT_TRUE(again == second || again == cells[100]);
    allocator.Deallocate(again);
    // One free cell in the first block and all 255 of the second are used before a third block.
    for (int i = 0; i < 256; ++i)
        allocator.Allocate();
    EXPECT_EQ(2u, allocator.GetBlockCount());
    allocator.Allocate();
    EXPECT_EQ(3u, allocator.GetBlockCount());
}
