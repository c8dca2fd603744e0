#include "Runtime/Threads/SingleProducerRing.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <new>

SingleProducerRing* SingleProducerRing::Create(uint32_t capacity, MemLabelId label)
{
    TRELM_ASSERT_MSG(capacity >= 2 && (capacity & (capacity - 1)) == 0, "SingleProducerRing capacity must be a power of two of at least 2");
    // capacity is 32 bits: the product fits in size_t.
    auto* cells = static_cast<Cell*>(TRELM_MALLOC_ALIGNED(label, sizeof(Cell) * static_cast<size_t>(capacity), 64));
    for (uint32_t i = 0; i < capacity; ++i)
        new (&cells[i]) Cell();
    return TRELM_NEW(SingleProducerRing, label)(cells, capacity);
}

void SingleProducerRing::Destroy(SingleProducerRing* ring, MemLabelId label)
{
    if (ring == nullptr)
        return;
    TRELM_FREE(label, ring->m_Cells);
    TRELM_DELETE(ring, label);
}

SingleProducerRing::SingleProducerRing(Cell* cells, uint32_t capacity)
    : m_Cells(cells)
    , m_Capacity(capacity)
    , m_ProducerCells(cells)
    , m_ProducerMask(capacity - 1)
{
}

uint64_t SingleProducerRing::RefreshHeadSeen()
{
    // The acquire orders the consumers' reads of the cells they claimed before the producer's
    // next store rewrites one.
    m_HeadSeen = m_Head.load(std::memory_order_acquire);
    return m_HeadSeen;
}

uint32_t SingleProducerRing::PopIf(bool (*accept)(void* value), void** values, uint32_t max)
{
    uint64_t head = m_Head.load(std::memory_order_acquire);
    for (;;)
    {
        uint32_t count = 0;
        while (count < max)
        {
            const Cell& cell = m_Cells[(head + count) & (m_Capacity - 1)];
            if (cell.position.load(std::memory_order_acquire) != head + count)
                break;
            void* value = cell.value.load(std::memory_order_relaxed);
            if (!accept(value))
                break;
            values[count++] = value;
        }
        if (count == 0)
        {
            // As in Pop: nothing at this head, unless the head moved on meanwhile.
            const uint64_t now = m_Head.load(std::memory_order_acquire);
            if (now == head)
                return 0;
            head = now;
            continue;
        }
        // Success means nobody claimed a position from head on before: every value read was
        // its cell's (the producer rewrites only cells of positions the head has passed), and
        // what accept said of each still holds.
        if (m_Head.compare_exchange_weak(head, head + count, std::memory_order_acq_rel, std::memory_order_acquire))
            return count;
    }
}

uint64_t SingleProducerRing::RefreshBacklog()
{
    RefreshHeadSeen();
    return BacklogSeen();
}
