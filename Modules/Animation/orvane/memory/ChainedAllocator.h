#pragma once
// Grows a chain of blocks and frees them all at once when its owner dies (a clip's runtime data).
// Pieces are never freed one by one. One thread at a time.

#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

namespace orvane::memory
{
class ChainedAllocator final : public RuntimeBaseAllocator
{
public:
    // One block's header: three words before the padding and the data area.
    struct Block
    {
        Block* next;
        uint8_t* data;
        uint64_t capacity;
    };
    static_assert(sizeof(Block) == 24);

    // blockSize: the least data size of a new block, in bytes.
    ChainedAllocator(size_t blockSize, MemLabelId label)
        : m_First(nullptr), m_Current(nullptr), m_Cursor(nullptr), m_BlockSize(blockSize), m_Label(label) {}
    ~ChainedAllocator();
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Null (chain unchanged) when the engine's allocation fails.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    // A block of exactly size bytes (0: nothing) becomes the current one, so a graph of known
    // size lands in one block; nothing changes when the allocation fails.
    void Reserve(size_t size);
    // Frees every block; the chain is empty again.
    void Release();

    const Block* GetFirstBlock() const { return m_First; }
    const Block* GetCurrentBlock() const { return m_Current; }

private:
    // A block of exactly capacity data bytes, not linked in; null when the allocation fails.
    Block* CreateBlock(uint64_t capacity, size_t alignment, int line);

    Block* m_First;
    Block* m_Current;
    uint8_t* m_Cursor;
    uint64_t m_BlockSize;
    MemLabelId m_Label;
};
} // namespace orvane::memory
