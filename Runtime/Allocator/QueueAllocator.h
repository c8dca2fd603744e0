#pragma once
// QueueAllocator: a ring buffer for first-in-first-out lifetimes (upload staging). Entries are
// reclaimed from the oldest on: freeing an entry makes room only once every older entry is
// freed too. A request that does not fit gives null; the caller then makes a larger queue.
// Single-threaded.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

class QueueAllocator
{
public:
    QueueAllocator() = default;
    ~QueueAllocator() { Destroy(); }
    QueueAllocator(const QueueAllocator&) = delete;
    QueueAllocator& operator=(const QueueAllocator&) = delete;

    // A ring of size bytes (rounded up to 4) under label.
    void Create(uint32_t size, MemLabelId label);
    // size bytes, 4-byte aligned, behind an 8-byte header; null when the ring has no room.
    void* Allocate(uint32_t size);
    void Free(void* pointer);
    bool IsEmpty();
    // Drops every entry, freed or not, and the ring.
    void Destroy();

    uint32_t GetCapacity() const { return m_Capacity; }

private:
    struct EntryHeader
    {
        uint16_t magic;
        uint8_t freed;
        uint8_t wrapped;   // the next entry started again at offset 0
        uint32_t size;     // header included
    };
    static_assert(sizeof(EntryHeader) == 8, "entry header layout");

    void Reclaim(bool force);
    char* EndOf(const EntryHeader* entry) const { return reinterpret_cast<char*>(const_cast<EntryHeader*>(entry)) + entry->size; }

    EntryHeader* m_Newest = nullptr;
    EntryHeader* m_Oldest = nullptr;
    char* m_Buffer = nullptr;
    uint32_t m_Capacity = 0;
    MemLabelId m_Label = kMemDefault;
};
