/*
 * Cuts each request into ranges that never cross a block border. The current block and its fill
 * level carry over between calls, so a request starts in the room the last one left. Callers pass
 * the same arrays each time, since block entries hold indices into them.
 */
#include "Runtime/Jobs/BlockRangeAllocator.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Jobs/BlockRangeAllocator"

BlockRangeAllocator::BlockRangeAllocator(BlockRangeEntry* blocks, uint64_t blockCount, uint64_t blockCapacity)
    : m_Blocks(blocks)
    , m_BlockCount(blockCount)
    , m_BlockCapacity(std::max<uint64_t>(blockCapacity, 1))
{
    TRELM_ASSERT_MSG(blockCount > 0, "BlockRangeAllocator needs at least one block");
    if (m_BlockCount > 0)
        m_Blocks[0] = {0, 0, m_Blocks[0].extra};
}

BlockRangeAllocation BlockRangeAllocator::Allocate(uint64_t itemCount, dynamic_array<BlockRange>& ranges, dynamic_array<int32_t>& requestIds)
{
    const uint64_t first = ranges.size();
    uint64_t done = 0;
    while (done < itemCount && m_BlockCount > 0)
    {
        // A full block is left only when more items come, so a request ending exactly at the
        // border leaves the next entry untouched.
        if (m_UsedInBlock >= m_BlockCapacity)
        {
            if (m_CurrentBlock + 1 >= m_BlockCount)
            {
                TRELM_ERROR("BlockRangeAllocator: out of blocks; the rest of the request was not allocated");
                break;
            }
            ++m_CurrentBlock;
            m_Blocks[m_CurrentBlock] = {ranges.size(), 0, m_Blocks[m_CurrentBlock].extra};
            m_UsedInBlock = 0;
        }
        // With capacity 10 and 4 used, 13 items give 6 here, then 7 in the next block.
        const uint64_t count = std::min(m_BlockCapacity - m_UsedInBlock, itemCount - done);
        ranges.push_back({done, count, 0});
        requestIds.push_back(static_cast<int32_t>(m_RequestId));
        ++m_Blocks[m_CurrentBlock].rangeCount;
        done += count;
        m_UsedInBlock += count;
    }
    ++m_RequestId;
    return {first, ranges.size() - first};
}
