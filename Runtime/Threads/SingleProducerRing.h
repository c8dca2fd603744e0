#pragma once
// A bounded first-in-first-out ring of pointers with one producer and any number of consumers.
// Each cell carries its value and the position it was pushed at: a push is two plain stores to
// one cell (the value, then the position with release) and the tail is the producer's own, so
// consumers never read a line that every push writes besides the cell itself (a shared tail
// cost the producer one more transfer per push while consumers watched it). The producer takes
// no locked instruction and looks at the consumers' head only when its last look says the
// ring is full. A consumer reads the cell at the head; it holds a value when its position is
// the head's; the consumer claims it by a compare-and-swap of the head (a 64-bit position that
// never wraps): a cell the producer rewrote meanwhile belongs to a position the head has
// passed already, so that compare-and-swap fails.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class alignas(64) SingleProducerRing
{
public:
    struct alignas(16) Cell
    {
        // The position whose value the cell holds; a position no head reaches before the first.
        std::atomic<uint64_t> position{~uint64_t(0)};
        std::atomic<void*> value{nullptr};
    };

    // capacity: a power of two, at least 2. The ring and its cells under label.
    static SingleProducerRing* Create(uint32_t capacity, MemLabelId label);
    static void Destroy(SingleProducerRing* ring, MemLabelId label);
    // Use Create.
    SingleProducerRing(Cell* cells, uint32_t capacity);
    SingleProducerRing(const SingleProducerRing&) = delete;
    SingleProducerRing& operator=(const SingleProducerRing&) = delete;

    // The producer only (one thread at a time). False when the ring is full. Inline, as Pop:
    // the job queue's scheduling thread pushes every group it queues.
    bool Push(void* value)
    {
        const uint64_t tail = m_Tail;
        if (tail - m_HeadSeen > m_ProducerMask && tail - RefreshHeadSeen() > m_ProducerMask)
            return false;
        Cell& cell = m_ProducerCells[tail & m_ProducerMask];
        cell.value.store(value, std::memory_order_relaxed);
        cell.position.store(tail, std::memory_order_release);
        m_Tail = tail + 1;
        return true;
    }
    // Any thread. Null when empty.
    void* Pop()
    {
        uint64_t head = m_Head.load(std::memory_order_acquire);
        for (;;)
        {
            const Cell& cell = m_Cells[head & (m_Capacity - 1)];
            if (cell.position.load(std::memory_order_acquire) != head)
            {
                // Empty at this head; or the head moved on meanwhile, and the cell was rewritten
                // for a later lap.
                const uint64_t now = m_Head.load(std::memory_order_acquire);
                if (now == head)
                    return nullptr;
                head = now;
                continue;
            }
            // Read before the claim: once the head moves on, the producer may rewrite the cell.
            void* value = cell.value.load(std::memory_order_relaxed);
            if (m_Head.compare_exchange_weak(head, head + 1, std::memory_order_acq_rel, std::memory_order_acquire))
                return value;
        }
    }
    // Any thread: the oldest values while accept says yes to them, at most max, claimed
    // together by one compare-and-swap of the head; their number (0 when the oldest is refused
    // or the ring is empty). accept may see a value that another consumer claims at the same
    // moment (this claim then fails and the values are looked at again from the new head), so
    // it must be safe on any value ever pushed, and what it accepts must stay acceptable until
    // the value is claimed.
    uint32_t PopIf(bool (*accept)(void* value), void** values, uint32_t max);
    // The producer only: how many values it pushed beyond the head it last saw. At least the
    // number still in the ring; Refresh makes it exact as of now (a read of the consumers' line).
    uint64_t BacklogSeen() const { return m_Tail - m_HeadSeen; }
    uint64_t RefreshBacklog();
    // A snapshot; any thread. As in Pop, a cell rewritten for a later lap means the head moved
    // on meanwhile, not that the ring is empty: a sleeper's last look must not miss a value.
    bool IsEmpty() const
    {
        uint64_t head = m_Head.load(std::memory_order_acquire);
        for (;;)
        {
            if (m_Cells[head & (m_Capacity - 1)].position.load(std::memory_order_acquire) == head)
                return false;
            const uint64_t now = m_Head.load(std::memory_order_acquire);
            if (now == head)
                return true;
            head = now;
        }
    }

private:
    // The producer's look at the consumers' head; returns it.
    uint64_t RefreshHeadSeen();

    // Consumers' line; with the cells' address and size, which nobody writes after creation.
    std::atomic<uint64_t> m_Head{0};
    Cell* const m_Cells;
    const uint64_t m_Capacity;
    // The producer's line, with its own copy of the cells' address and size: read beside the
    // head, which every pop writes, they cost each push a transfer of the consumers' line.
    alignas(64) uint64_t m_Tail = 0;
    uint64_t m_HeadSeen = 0;
    Cell* const m_ProducerCells;
    const uint64_t m_ProducerMask;
};
