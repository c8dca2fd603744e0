#pragma once
// Hands out item ranges in fixed-size blocks (culling groups): each request's items are split
// wherever a block fills up, and every piece is recorded as a range of that request. Not
// thread-safe: one owner thread.

#include <cstdint>

template<typename T> class dynamic_array;

struct BlockRangeEntry
{
    uint64_t firstRange; // index into the range output
    uint64_t rangeCount;
    uint64_t extra;      // the owner's word, untouched here
};

struct BlockRange
{
    uint64_t start; // offset within its request
    uint64_t count;
    uint64_t extra; // the owner's word, set to 0 here
};

struct BlockRangeAllocation
{
    uint64_t firstRange;
    uint64_t rangeCount;
};

class BlockRangeAllocator
{
public:
    // blocks: a table of blockCount entries that outlives the allocator; blockCapacity: items
    // per block (at least 1).
    BlockRangeAllocator(BlockRangeEntry* blocks, uint64_t blockCount, uint64_t blockCapacity);

    // Appends the request's ranges and, per range, the request's id; the id then advances. When
    // the block table runs out the rest of the request is refused with an error.
    BlockRangeAllocation Allocate(uint64_t itemCount, dynamic_array<BlockRange>& ranges, dynamic_array<int32_t>& requestIds);

    uint64_t GetCurrentBlock() const { return m_CurrentBlock; }
    uint64_t GetUsedInCurrentBlock() const { return m_UsedInBlock; }
    uint64_t GetRequestId() const { return m_RequestId; }

private:
    uint64_t m_CurrentBlock = 0;
    uint64_t m_UsedInBlock = 0;
    uint64_t m_RequestId = 0;
    BlockRangeEntry* m_Blocks;
    uint64_t m_BlockCount;
    uint64_t m_BlockCapacity;
};
