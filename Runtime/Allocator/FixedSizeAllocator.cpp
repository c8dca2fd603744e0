/*
 * Hands out equal cells from a linked list of blocks, each with its own free list of one-byte
 * indices. Allocate pops the head of a block's list, and Deallocate finds the owning block by
 * address range and pushes the cell back. Two remembered blocks, one for allocating and one for
 * freeing, usually spare a walk through the list.
 */
#include "Runtime/Allocator/FixedSizeAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>

// Indices 0 to 254 and a count of up to 255 just fit in a byte, so a larger kCellsPerBlock would
// need wider fields and links.
struct FixedSizeAllocator::Block
{
    Block* next;
    uint8_t firstFree; // index of the first free cell, meaningful while freeCount > 0
    uint8_t freeCount;
    uint8_t* cells;

    bool Holds(const void* cell, size_t cellSize) const
    {
        const uint8_t* address = static_cast<const uint8_t*>(cell);
        return address >= cells && address < cells + cellSize * kCellsPerBlock;
    }
};

namespace
{
    constexpr size_t kCellAlignment = 8;
    constexpr size_t kBlockAlignment = 16;

    // Sizes 0 to 8 give 8 and 25 gives 32, so a cell has room for its link byte.
    size_t RoundedCellSize(size_t size)
    {
        return (std::max<size_t>(size, 1) + kCellAlignment - 1) / kCellAlignment * kCellAlignment;
    }
}

FixedSizeAllocator::FixedSizeAllocator(size_t cellSize, MemLabelId label) : m_CellSize(RoundedCellSize(cellSize)), m_Label(label) {}

FixedSizeAllocator::~FixedSizeAllocator()
{
    // Frees cells still handed out as well, without running destructors for the records in them.
    for (Block* block = m_Blocks; block != nullptr;)
    {
        Block* next = block->next;
        TRELM_FREE(m_Label, block->cells);
        TRELM_DELETE(block, m_Label);
        block = next;
    }
}

FixedSizeAllocator::Block* FixedSizeAllocator::NewBlock()
{
    Block* block = TRELM_NEW(Block, m_Label)();
    block->next = nullptr;
    block->cells = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(m_Label, m_CellSize * kCellsPerBlock, kBlockAlignment));
    // Cell i links to cell i + 1; the last link is never followed (the count runs out first).
    for (int i = 0; i < kCellsPerBlock; ++i)
        block->cells[size_t(i) * m_CellSize] = uint8_t(i + 1 < kCellsPerBlock ? i + 1 : 0);
    block->firstFree = 0;
    block->freeCount = kCellsPerBlock;
    // Walks to the last next pointer, or to m_Blocks itself while the list is empty, so appending
    // needs no special case.
    Block** tail = &m_Blocks;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = block;
    return block;
}

void* FixedSizeAllocator::Allocate()
{
    Block* block = m_AllocateFrom;
    if (block == nullptr || block->freeCount == 0)
    {
        block = m_Blocks;
        while (block != nullptr && block->freeCount == 0)
            block = block->next;
        if (block == nullptr)
            block = NewBlock();
        m_AllocateFrom = block;
    }
    uint8_t* cell = block->cells + size_t(block->firstFree) * m_CellSize;
    // The link has to be read before the caller overwrites the cell. In a new block the first call
    // returns cell 0 and makes cell 1 the head.
    block->firstFree = cell[0];
    --block->freeCount;
    return cell;
}

// Accepts addresses inside a cell too. Even this const lookup updates the remembered block, which
// cannot dangle because blocks are freed only in the destructor.
FixedSizeAllocator::Block* FixedSizeAllocator::OwnerOf(const void* cell) const
{
    if (m_LastFreedTo != nullptr && m_LastFreedTo->Holds(cell, m_CellSize))
        return m_LastFreedTo;
    for (Block* block = m_Blocks; block != nullptr; block = block->next)
        if (block->Holds(cell, m_CellSize))
            return m_LastFreedTo = block;
    return nullptr;
}

void FixedSizeAllocator::Deallocate(void* cell)
{
    if (cell == nullptr)
        return;
    Block* block = OwnerOf(cell);
    TRELM_ASSERT_MSG(block != nullptr, "FixedSizeAllocator: a cell it never handed out is not taken back");
    if (block == nullptr)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(cell);
    // The old head is saved before it is replaced, so the cell freed last is the next one its
    // block hands out. In a full block the saved index is stale, but freeCount reaches 0 before it
    // would be followed.
    bytes[0] = block->firstFree;
    // With 24-byte cells, an offset of 2400 gives index 100.
    block->firstFree = uint8_t((bytes - block->cells) / m_CellSize);
    ++block->freeCount;
}

// Walks the whole list. The count never falls, as emptied blocks are kept.
size_t FixedSizeAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (Block* block = m_Blocks; block != nullptr; block = block->next)
        ++count;
    return count;
}
