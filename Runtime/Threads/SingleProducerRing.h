#pragma once
// A bounded first-in-first-out ring of pointers with one producer and any number of consumers.
// A push is two plain stores (the value, then the tail with release) and reads no line another
// thread writes, so the producer neither takes a locked instruction nor waits for a cache
// miss; it looks at the consumers' head only when its last look says the ring is full.
// A consumer reads the value at the head, then claims it by a compare-and-swap of the head
// (a 64-bit position that never wraps): a value the producer rewrote meanwhile belongs to a
// position the head has passed already, so that compare-and-swap fails.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class alignas(64) SingleProducerRing
{
public:
    // capacity: a power of two, at least 2. The ring and its cells under label.
    static SingleProducerRing* Create(uint32_t capacity, MemLabelId label);
    static void Destroy(SingleProducerRing* ring, MemLabelId label);
    // Use Create.
    SingleProducerRing(std::atomic<void*>* cells, uint32_t capacity);
    SingleProducerRing(const SingleProducerRing&) = delete;
    SingleProducerRing& operator=(const SingleProducerRing&) = delete;

    // The producer only (one thread at a time). False when the ring is full. Inline, as Pop:
    // the job queue's scheduling thread pushes every group it queues.
    bool Push(void* value)
    {
        const uint64_t tail = m_Tail.load(std::memory_order_relaxed);
        if (tail - m_HeadSeen >= m_Capacity && tail - RefreshHeadSeen() >= m_Capacity)
            return false;
        m_Cells[tail & (m_Capacity - 1)].store(value, std::memory_order_relaxed);
        m_Tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    // Any thread. Null when empty.
    void* Pop()
    {
        uint64_t head = m_Head.load(std::memory_order_acquire);
        for (;;)
        {
            if (head == m_Tail.load(std::memory_order_acquire))
                return nullptr;
            // Read before the claim: once the head moves on, the producer may rewrite the cell.
            void* value = m_Cells[head & (m_Capacity - 1)].load(std::memory_order_relaxed);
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
    uint64_t BacklogSeen() const { return m_Tail.load(std::memory_order_relaxed) - m_HeadSeen; }
    uint64_t RefreshBacklog();
    // A snapshot; any thread.
    bool IsEmpty() const { return m_Head.load(std::memory_order_acquire) == m_Tail.load(std::memory_order_acquire); }

private:
    // The producer's look at the consumers' head; returns it.
    uint64_t RefreshHeadSeen();

    // Consumers' line.
    std::atomic<uint64_t> m_Head{0};
    // The producer's line; consumers only read the tail.
    alignas(64) std::atomic<uint64_t> m_Tail{0};
    uint64_t m_HeadSeen = 0;
    std::atomic<void*>* m_Cells;
    uint64_t m_Capacity;
};
