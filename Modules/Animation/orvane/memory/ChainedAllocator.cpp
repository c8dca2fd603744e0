/*
 * Hands out pieces by moving a cursor through the current block, and opens a new block when the
 * aligned piece does not fit. CreateBlock only builds a block; Allocate and Reserve link it in and
 * move the cursor, and only once it exists, so a failure leaves the chain as it was.
 */
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <limits>

namespace orvane::memory
{
ChainedAllocator::~ChainedAllocator()
{
    Release();
}

void ChainedAllocator::Release()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // The link is stored inside the block, so it must be read before the block is freed.
        Block* next = block->next;
        FreeLabelled(block, m_Label);
        block = next;
    }
    // Lets the destructor run after an explicit Release without freeing anything twice.
    m_First = m_Current = nullptr;
    m_Cursor = nullptr;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    Block* block = CreateBlock(size, 16, m_First == nullptr ? 167 : 181);
    if (block == nullptr)
        return;
    if (m_First == nullptr)
        m_First = block;
    else
    {
        block->next = m_Current->next;
        m_Current->next = block;
    }
    m_Current = block;
    m_Cursor = block->data;
}

ChainedAllocator::Block* ChainedAllocator::CreateBlock(uint64_t capacity, size_t alignment, int line)
{
    const uint64_t a = std::max<size_t>(alignment, 16);
    // Rounds the 24-byte header up to a: 32 for 16, 64 for 64.
    const uint64_t header = sizeof(Block) + ((0 - sizeof(Block)) & (a - 1));
    // A block aligned only to 16 can need up to a - 16 more bytes to reach a.
    const uint64_t extra = a > 16 ? a - 16 : 0;
    const uint64_t padded = capacity + ((0 - capacity) & (a - 1));
    // Rounding a capacity near the 64-bit limit wraps to a small number; the second test keeps the
    // full sum from wrapping.
    if (padded < capacity || padded > std::numeric_limits<uint64_t>::max() - header - extra)
        return nullptr;
    void* memory = AllocateLabelled(header + padded + extra, 16, m_Label, kAllocateOptionNone, kSourceTag, line);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->capacity = capacity;
    block->data = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(block) + sizeof(Block), alignment));
    return block;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_First == nullptr)
    {
        Block* block = CreateBlock(std::max<uint64_t>(m_BlockSize, size), alignment, 134);
        if (block == nullptr)
            return nullptr;
        m_First = m_Current = block;
        m_Cursor = block->data;
    }
    uintptr_t aligned = AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Current->data) + m_Current->capacity;
    if (aligned > end || size > end - aligned)
    {
        Block* block = CreateBlock(std::max<uint64_t>(m_BlockSize, size), alignment, 214);
        if (block == nullptr)
            return nullptr;
        m_Current->next = block;
        m_Current = block;
        m_Cursor = block->data;
        // No second fit test is needed: the block was made for this alignment with at least size
        // bytes.
        aligned = AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    }
    m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}
} // namespace orvane::memory
