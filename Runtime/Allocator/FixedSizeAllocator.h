#pragma once
// Cells of one size from blocks of 255, for many small records made and freed often (the Metal
// device's texture entries). Each block keeps its free cells in a list threaded through their
// first byte. An allocation takes a cell from the block that served last, else from the first
// block with room, else from a new block; a freed cell goes back to its own block. Blocks live
// until the allocator dies. Not thread-safe: one owner thread.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class FixedSizeAllocator
{
public:
    static constexpr int kCellsPerBlock = 255;

    FixedSizeAllocator(size_t cellSize, MemLabelId label);
    ~FixedSizeAllocator();
    FixedSizeAllocator(const FixedSizeAllocator&) = delete;
    FixedSizeAllocator& operator=(const FixedSizeAllocator&) = delete;

    // Uninitialised memory of the cell size (rounded up to 8 bytes), 8-byte aligned.
    void* Allocate();
    // A cell this allocator handed out (null is ignored).
    void Deallocate(void* cell);

    // Whether cell lies in one of this allocator's blocks.
    bool Owns(const void* cell) const { return OwnerOf(cell) != nullptr; }
    size_t GetBlockCount() const;
    size_t GetCellSize() const { return m_CellSize; }

private:
    struct Block;
    Block* NewBlock();
    Block* OwnerOf(const void* cell) const;

    size_t m_CellSize;
    MemLabelId m_Label;
    Block* m_Blocks = nullptr;      // in the order made
    Block* m_AllocateFrom = nullptr;
    mutable Block* m_LastFreedTo = nullptr;
};
