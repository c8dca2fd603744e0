/*
 * Checks where pieces land by comparing addresses: the in-place allocator against its buffer, the
 * heap allocator against the alignment, the chained one against its block headers. The chained
 * tests read the first and current block around an allocation to tell whether a piece fitted or a
 * new block was started. Real block sizes come from the memory manager, so the bounds also cover
 * header and padding. Where the heap total is compared, an inner scope makes the destructor run
 * before the total is read again.
 */
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Modules/Animation/orvane/memory/InPlaceAllocator.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace orvane::memory;

namespace
{
uintptr_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Gives 0 for a block that no allocator claims, so the lower bounds in the tests fail instead of a
// null pointer being followed.
size_t BlockBytes(const void* block)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorContainingPtr(block);
    return allocator != nullptr ? allocator->GetPtrSize(block) : 0;
}
} // namespace

TEST(InPlaceAllocatorTests, ExactFillSucceedsOneByteMoreFailsAndSmallerStillFits)
{
    alignas(16) uint8_t buffer[64];
    InPlaceAllocator allocator(buffer, sizeof(buffer));
    ASSERT_EQ(buffer, allocator.Allocate(16, 16));
    // After 16 of 64 bytes there are 48 left, so 49 is one too many. The failure must not move the
    // cursor, which lets the smaller requests after it fill the rest: 16 + 40 = 56, then 56 + 8 =
    // 64.
    EXPECT_EQ(nullptr, allocator.Allocate(49, 1));
    EXPECT_EQ(buffer + 16, allocator.GetCursor());
    EXPECT_EQ(buffer + 16, allocator.Allocate(40, 8));
    EXPECT_EQ(buffer + 56, allocator.Allocate(8, 8));
    EXPECT_EQ(nullptr, allocator.Allocate(1, 1));
    // Adding this size to the cursor would wrap around and seem to fit; it has to be compared with
    // the room left.
    EXPECT_EQ(nullptr, allocator.Allocate(SIZE_MAX, 1));
}

TEST(InPlaceAllocatorTests, SizeZeroConsumesOnlyThePadding)
{
    alignas(16) uint8_t buffer[32];
    InPlaceAllocator allocator(buffer, sizeof(buffer));
    allocator.Allocate(3, 1);
    // The cursor moves from 3 up to 8 for the alignment and no further. The result is a valid
    // position, not null.
    EXPECT_EQ(buffer + 8, allocator.Allocate(0, 8));
    EXPECT_EQ(buffer + 8, allocator.GetCursor());
}

TEST(HeapAllocatorTests, AllocatesAlignedUnderItsLabelAndIgnoresNull)
{
    HeapAllocator allocator(kMemAnimation);
    void* piece = allocator.Allocate(100, 64);
    ASSERT_NE(nullptr, piece);
    EXPECT_EQ(0u, Address(piece) % 64);
    allocator.Deallocate(piece);
    allocator.Deallocate(nullptr);
}

TEST(ChainedAllocatorTests, BlockLayoutByAlignment)
{
    struct Case
    {
        size_t alignment;
        size_t size;
        uintptr_t dataOffset;
    };
    // The 24-byte header already suits alignments up to 8 and is padded to 32 for 16. The last
    // case asks for more than the 4096 minimum, so its capacity is the request itself.
    for (const Case& c : { Case{ 16, 10, 32 }, Case{ 8, 10, 24 }, Case{ 4, 100, 24 }, Case{ 1, 5000, 24 } })
    {
        SCOPED_TRACE(c.alignment);
        ChainedAllocator allocator(4096, kMemAnimation);
        void* piece = allocator.Allocate(c.size, c.alignment);
        const ChainedAllocator::Block* block = allocator.GetFirstBlock();
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(c.dataOffset, Address(block->data) - Address(block));
        EXPECT_EQ(block->data, piece);
        const uint64_t capacity = std::max<size_t>(4096, c.size);
        EXPECT_EQ(capacity, block->capacity);
        // Header space of 32 plus the capacity rounded up to 16: 5000 becomes 5008, 5040 in all.
        // The heap may add fewer than 16 bytes of its own.
        const size_t expected = 32 + ((capacity + 15) & ~uint64_t(15));
        EXPECT_GE(BlockBytes(block), expected);
        EXPECT_LT(BlockBytes(block), expected + 16);
    }
}

TEST(ChainedAllocatorTests, OversizedRequestGetsExactCapacityThenTheNextStartsANewBlock)
{
    ChainedAllocator allocator(64, kMemAnimation);
    allocator.Allocate(8, 8);
    const ChainedAllocator::Block* first = allocator.GetFirstBlock();
    // Only 56 bytes are left in the first block, and 1000 exceeds the 64-byte minimum, so the new
    // block is exactly as large as the request.
    void* big = allocator.Allocate(1000, 8);
    const ChainedAllocator::Block* second = allocator.GetCurrentBlock();
    ASSERT_NE(first, second);
    EXPECT_EQ(second, first->next);
    EXPECT_EQ(1000u, second->capacity);
    EXPECT_EQ(second->data, big);
    // The big piece filled its block, so even one byte needs another. The 56 bytes left in the
    // first block are not used again.
    void* small = allocator.Allocate(1, 1);
    const ChainedAllocator::Block* third = allocator.GetCurrentBlock();
    EXPECT_NE(second, third);
    EXPECT_EQ(third, second->next);
    EXPECT_EQ(third->data, small);
    EXPECT_EQ(64u, third->capacity);
}

TEST(ChainedAllocatorTests, PiecesFillABlockInOrderUntilItIsFull)
{
    ChainedAllocator allocator(64, kMemAnimation);
    uint8_t* a = static_cast<uint8_t*>(allocator.Allocate(30, 1));
    uint8_t* b = static_cast<uint8_t*>(allocator.Allocate(4, 4));
    // The first piece ends at 30 and the alignment of 4 skips two bytes. From 36 the next 28 bytes
    // end exactly at 64, so a further byte has to open a block.
    EXPECT_EQ(a + 32, b);
    uint8_t* c = static_cast<uint8_t*>(allocator.Allocate(28, 1));
    EXPECT_EQ(b + 4, c);
    EXPECT_EQ(allocator.GetFirstBlock(), allocator.GetCurrentBlock());
    allocator.Allocate(1, 1);
    EXPECT_NE(allocator.GetFirstBlock(), allocator.GetCurrentBlock());
}

TEST(ChainedAllocatorTests, WideAlignmentKeepsTheDataAreaInsideTheBlock)
{
    // The heap block is aligned only to 16, so these cases need spare bytes to shift the data area
    // without pushing its end out of the block.
    for (size_t alignment : { 32, 64, 256 })
    {
        SCOPED_TRACE(alignment);
        ChainedAllocator allocator(100, kMemAnimation);
        void* piece = allocator.Allocate(100, alignment);
        const ChainedAllocator::Block* block = allocator.GetFirstBlock();
        EXPECT_EQ(0u, Address(piece) % alignment);
        EXPECT_EQ(piece, block->data);
        EXPECT_LE(Address(block->data) + block->capacity, Address(block) + BlockBytes(block));
        // ASan reports a write past the block.
        memset(piece, 0xAB, block->capacity);
    }
}

TEST(ChainedAllocatorTests, AnUnusedAllocatorFreesNothing)
{
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemAnimation);
    ASSERT_NE(nullptr, heap);
    const size_t before = heap->GetAllocatedMemorySize();
    {
        ChainedAllocator allocator(4096, kMemAnimation);
        // Building the allocator takes no memory; the first block comes with the first piece.
        EXPECT_EQ(nullptr, allocator.GetFirstBlock());
    }
    EXPECT_EQ(before, heap->GetAllocatedMemorySize());
    {
        ChainedAllocator allocator(16, kMemAnimation);
        for (int i = 0; i < 5; ++i)
            allocator.Allocate(16, 16);
        // Each piece fills its 16-byte block, so there are five blocks of at least 32 + 16 bytes.
        EXPECT_GE(heap->GetAllocatedMemorySize(), before + 5 * 48);
    }
    EXPECT_EQ(before, heap->GetAllocatedMemorySize());
}

TEST(ChainedAllocatorTests, ReserveMakesAnExactBlockTheCurrentOneAndReleaseEmptiesTheChain)
{
    ChainedAllocator allocator(64, kMemAnimation);
    allocator.Reserve(0);
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());
    allocator.Reserve(100);
    const ChainedAllocator::Block* reserved = allocator.GetFirstBlock();
    ASSERT_NE(nullptr, reserved);
    EXPECT_EQ(100u, reserved->capacity);
    EXPECT_EQ(0u, Address(reserved->data) % 16);
    // 100 rounded to 16, the header and its slack.
    EXPECT_GE(BlockBytes(reserved), 112u + 32u);
    // Pieces fill the reserved block exactly, then the ordinary growth takes over.
    void* first = allocator.Allocate(96, 16);
    EXPECT_EQ(reserved->data, first);
    EXPECT_EQ(reserved, allocator.GetCurrentBlock());
    // 96 + 4 uses up the capacity of exactly 100. The bytes that rounding added behind it are not
    // handed out, so the next single byte starts a new block.
    allocator.Allocate(4, 4);
    EXPECT_EQ(reserved, allocator.GetCurrentBlock());
    allocator.Allocate(1, 1);
    EXPECT_NE(reserved, allocator.GetCurrentBlock());
    // A later reservation follows the current block and becomes current.
    const ChainedAllocator::Block* grown = allocator.GetCurrentBlock();
    // The current block still has room, but a reservation leaves it and moves on.
    allocator.Reserve(40);
    EXPECT_EQ(grown->next, allocator.GetCurrentBlock());
    EXPECT_EQ(40u, allocator.GetCurrentBlock()->capacity);
    allocator.Release();
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());
    EXPECT_EQ(nullptr, allocator.GetCurrentBlock());
    // A released allocator can be used again and starts a new chain.
    EXPECT_NE(nullptr, allocator.Allocate(8, 8));
}
