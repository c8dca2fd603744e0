#pragma once
// dynamic_ringbuffer<T>: a single-producer single-consumer queue of trivially copyable elements
// that grows without copying: a chain of ring blocks, each new one twice the size of the last
// (up to the limit). The writer fills the newest block, the reader drains the oldest and frees
// it once the writer has moved on. No locks: the counts and block links are atomic.
//
// Threads: one writer thread (write_ptr / write_commit / push_back) and one reader thread
// (read_ptr / read_commit / pop_front); construction and destruction by the owner alone.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class dynamic_ringbuffer_base
{
public:
    // All limit bits set: the total capacity may grow without bound.
    static constexpr uint64_t kUnlimited = ~uint64_t(0);

    dynamic_ringbuffer_base(size_t elementSize, uint64_t firstBlockCapacity, uint64_t limit, MemLabelId label);
    ~dynamic_ringbuffer_base();
    dynamic_ringbuffer_base(const dynamic_ringbuffer_base&) = delete;
    dynamic_ringbuffer_base& operator=(const dynamic_ringbuffer_base&) = delete;

    // Writer: the free contiguous run, at most count elements (count is updated; 0 when full at
    // the limit or when the memory for a new block was refused).
    void* write_ptr_bytes(size_t& count);
    void write_commit(size_t count);
    // Reader: the filled contiguous run, at most count elements (count is updated).
    const void* read_ptr_bytes(size_t& count);
    void read_commit(size_t count);

    // Elements of all live blocks.
    uint64_t capacity() const { return m_TotalCapacity.load(std::memory_order_acquire); }
    // Reader side: nothing left to read.
    bool empty();

private:
    struct Block;
    Block* AllocateBlock(uint64_t capacity);
    void FreeBlock(Block* block);

    size_t m_ElementSize;
    uint64_t m_Limit;
    MemLabelId m_Label;
    std::atomic<Block*> m_ReadBlock;
    std::atomic<Block*> m_WriteBlock;
    std::atomic<uint64_t> m_TotalCapacity;
};

template<class T>
class dynamic_ringbuffer : private dynamic_ringbuffer_base
{
    static_assert(std::is_trivially_copyable<T>::value, "elements are moved as bytes");

public:
    using dynamic_ringbuffer_base::kUnlimited;
    using dynamic_ringbuffer_base::capacity;
    using dynamic_ringbuffer_base::empty;
    using dynamic_ringbuffer_base::read_commit;
    using dynamic_ringbuffer_base::write_commit;

    dynamic_ringbuffer(uint64_t firstBlockCapacity, uint64_t limit, MemLabelId label)
        : dynamic_ringbuffer_base(sizeof(T), firstBlockCapacity, limit, label) {}

    T* write_ptr(size_t& count) { return static_cast<T*>(write_ptr_bytes(count)); }
    const T* read_ptr(size_t& count) { return static_cast<const T*>(read_ptr_bytes(count)); }

    // False when there is no room (at the limit, or memory refused).
    bool push_back(const T& value)
    {
        size_t count = 1;
        T* slot = write_ptr(count);
        if (count == 0)
            return false;
        *slot = value;
        write_commit(1);
        return true;
    }
    // The next element without taking it; false when empty.
    bool front(T& value)
    {
        size_t count = 1;
        const T* slot = read_ptr(count);
        if (count == 0)
            return false;
        value = *slot;
        return true;
    }
    void pop_front() { read_commit(1); }
};
