#include "Runtime/Containers/dynamic_ringbuffer.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <new>

// The reader's and the writer's counts each on their own line, so the two threads do not share
// a written cache line.
struct alignas(64) dynamic_ringbuffer_base::Block
{
    alignas(64) std::atomic<uint64_t> readCount{ 0 };
    alignas(64) std::atomic<uint64_t> writeCount{ 0 };
    alignas(64) uint8_t* elements = nullptr;
    uint64_t blockCapacity = 0;
    // capacity - 1 for a power-of-two capacity (the usual case): the slot of a count without a
    // division; 0 otherwise.
    uint64_t mask = 0;
    std::atomic<Block*> next{ nullptr };

    uint64_t Slot(uint64_t count) const { return mask != 0 ? (count & mask) : count % blockCapacity; }
};

dynamic_ringbuffer_base::dynamic_ringbuffer_base(size_t elementSize, uint64_t firstBlockCapacity, uint64_t limit, MemLabelId label)
    : m_ElementSize(elementSize)
    , m_Limit(limit)
    , m_Label(label)
    , m_ReadBlock(nullptr)
    , m_WriteBlock(nullptr)
    , m_TotalCapacity(0)
{
    Block* first = AllocateBlock(std::max<uint64_t>(1, std::min(firstBlockCapacity, limit)));
    m_ReadBlock.store(first, std::memory_order_relaxed);
    m_WriteBlock.store(first, std::memory_order_relaxed);
    if (first != nullptr)
        m_TotalCapacity.store(first->blockCapacity, std::memory_order_relaxed);
}

dynamic_ringbuffer_base::~dynamic_ringbuffer_base()
{
    Block* block = m_ReadBlock.load(std::memory_order_acquire);
    while (block != nullptr)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        FreeBlock(block);
        block = next;
    }
}

dynamic_ringbuffer_base::Block* dynamic_ringbuffer_base::AllocateBlock(uint64_t capacity)
{
    // capacity x element size must fit a size_t.
    if (capacity == 0 || capacity > SIZE_MAX / m_ElementSize)
        return nullptr;
    void* memory = TRELM_MALLOC_ALIGNED(m_Label, sizeof(Block), 64);
    if (memory == nullptr)
        return nullptr;
    uint8_t* elements = static_cast<uint8_t*>(TRELM_MALLOC(m_Label, size_t(capacity) * m_ElementSize));
    if (elements == nullptr)
    {
        TRELM_FREE(m_Label, memory);
        return nullptr;
    }
    Block* block = new (memory) Block();
    block->elements = elements;
    block->blockCapacity = capacity;
    block->mask = (capacity & (capacity - 1)) == 0 ? capacity - 1 : 0;
    return block;
}

void dynamic_ringbuffer_base::FreeBlock(Block* block)
{
    TRELM_FREE(m_Label, block->elements);
    block->~Block();
    TRELM_FREE(m_Label, block);
}

void* dynamic_ringbuffer_base::write_ptr_bytes(size_t& count)
{
    Block* block = m_WriteBlock.load(std::memory_order_relaxed);
    if (block == nullptr)
    {
        count = 0;
        return nullptr;
    }
    uint64_t write = block->writeCount.load(std::memory_order_relaxed);
    uint64_t read = block->readCount.load(std::memory_order_acquire);
    uint64_t capacity = block->blockCapacity;
    uint64_t run = std::min(capacity - block->Slot(write), capacity + read - write);
    if (count > 0 && run == 0 && m_TotalCapacity.load(std::memory_order_relaxed) < m_Limit)
    {
        const uint64_t grown = capacity > m_Limit / 2 ? m_Limit : 2 * capacity;
        Block* next = AllocateBlock(grown);
        if (next != nullptr)
        {
            // Released after every write into the old block: a reader that sees the link sees them.
            block->next.store(next, std::memory_order_release);
            m_TotalCapacity.fetch_add(grown, std::memory_order_acq_rel);
            m_WriteBlock.store(next, std::memory_order_relaxed);
            block = next;
            write = 0;
            capacity = grown;
            run = grown;
        }
    }
    count = size_t(std::min<uint64_t>(run, count));
    return block->elements + size_t(block->Slot(write)) * m_ElementSize;
}

// One writer and one reader: each count has a single thread that changes it, so a release store
// of the new value does what an atomic add would, without the locked instruction.
void dynamic_ringbuffer_base::write_commit(size_t count)
{
    Block* block = m_WriteBlock.load(std::memory_order_relaxed);
    block->writeCount.store(block->writeCount.load(std::memory_order_relaxed) + count, std::memory_order_release);
}

const void* dynamic_ringbuffer_base::read_ptr_bytes(size_t& count)
{
    Block* block = m_ReadBlock.load(std::memory_order_relaxed);
    if (block == nullptr)
    {
        count = 0;
        return nullptr;
    }
    uint64_t read = block->readCount.load(std::memory_order_relaxed);
    uint64_t write = block->writeCount.load(std::memory_order_acquire);
    uint64_t capacity = block->blockCapacity;
    uint64_t run = std::min(capacity - block->Slot(read), write - read);
    if (count > 0 && run == 0)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        if (next != nullptr)
        {
            // The writer left this block before linking the next: look once more, then drop it.
            write = block->writeCount.load(std::memory_order_acquire);
            run = std::min(capacity - block->Slot(read), write - read);
            if (run == 0)
            {
                m_ReadBlock.store(next, std::memory_order_relaxed);
                m_TotalCapacity.fetch_sub(capacity, std::memory_order_acq_rel);
                FreeBlock(block);
                block = next;
                read = block->readCount.load(std::memory_order_relaxed);
                write = block->writeCount.load(std::memory_order_acquire);
                capacity = block->blockCapacity;
                run = std::min(capacity - block->Slot(read), write - read);
            }
        }
    }
    count = size_t(std::min<uint64_t>(run, count));
    return block->elements + size_t(block->Slot(read)) * m_ElementSize;
}

void dynamic_ringbuffer_base::read_commit(size_t count)
{
    Block* block = m_ReadBlock.load(std::memory_order_relaxed);
    block->readCount.store(block->readCount.load(std::memory_order_relaxed) + count, std::memory_order_release);
}

bool dynamic_ringbuffer_base::empty()
{
    size_t count = 1;
    read_ptr_bytes(count);
    return count == 0;
}
