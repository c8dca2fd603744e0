/*
 * Carves equal-sized slots out of 64 KiB chunks and keeps a small process-wide table from type to
 * arena. Allocate walks the address-sorted chunk list from a stored lower bound and adds a chunk
 * when none has room; Free finds the chunk by binary search, then chains the slot into that
 * chunk's free list or gives the emptied chunk back. Both run under the arena's lock, which
 * FindChunk and AddChunk expect to be held. The type table is read through atomics instead, so
 * OfType takes no lock.
 */
#include "Runtime/BaseClasses/ObjectArena.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <atomic>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define TRELM_ARENA_POISON(block, bytes) ASAN_POISON_MEMORY_REGION((block), (bytes))
#define TRELM_ARENA_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION((block), (bytes))
#endif
#endif
#ifndef TRELM_ARENA_POISON
#define TRELM_ARENA_POISON(block, bytes) ((void)(block), (void)(bytes))
#define TRELM_ARENA_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

// Under the address sanitizer a slot not handed out is poisoned, so a destroyed object's use is
// still caught as in the heap.
namespace
{
    // Slot sizes are multiples of the slot alignment, so a base on a 64-byte boundary aligns the
    // slots for any power of two up to 64.
    constexpr size_t kChunkAlignment = 64;

    std::atomic<ObjectArena*> s_Arenas[ObjectArena::kMaxTypes];

    void* ReadLink(const void* slot)
    {
        void* next;
        std::memcpy(&next, slot, sizeof(next));
        return next;
    }

    void WriteLink(void* slot, void* next)
    {
        std::memcpy(slot, &next, sizeof(next));
    }
}

ObjectArena::ObjectArena(size_t objectSize, size_t alignment)
    : m_Chunks(kMemBaseObject)
{
    if (alignment < alignof(void*))
        alignment = alignof(void*);
    // A free slot stores the link to the next one in its own first bytes, so it must hold a
    // pointer.
    if (objectSize < sizeof(void*))
        objectSize = sizeof(void*);
    m_SlotBytes = (objectSize + alignment - 1) & ~(alignment - 1);
    // For 950 bytes aligned to 8 the slot is 952 bytes and a chunk holds 68, leaving 800 bytes
    // unused. A slot larger than a chunk gives 0, which makes AddChunk refuse and Allocate return
    // null.
    m_SlotsPerChunk = m_SlotBytes <= kChunkBytes ? kChunkBytes / m_SlotBytes : 0;
}

ObjectArena::~ObjectArena()
{
    for (const Chunk& chunk : m_Chunks)
    {
        TRELM_ARENA_UNPOISON(chunk.base, kChunkBytes);
        TRELM_FREE(kMemBaseObject, chunk.base);
    }
}

ptrdiff_t ObjectArena::FindChunk(const void* block) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    size_t low = 0;
    size_t high = m_Chunks.size();
    // Finds the first chunk whose base lies above the address; the one before it is the only
    // candidate.
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (reinterpret_cast<uintptr_t>(m_Chunks[middle].base) <= address)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return -1;
    const Chunk& chunk = m_Chunks[low - 1];
    const uintptr_t offset = address - reinterpret_cast<uintptr_t>(chunk.base);
    return offset < m_SlotsPerChunk * m_SlotBytes ? ptrdiff_t(low - 1) : -1;
}

bool ObjectArena::AddChunk()
{
    if (m_SlotsPerChunk == 0)
        return false;
    char* base = static_cast<char*>(AllocateLabelled(kChunkBytes, kChunkAlignment, kMemBaseObject, kAllocateOptionMayFail, __FILE__, __LINE__));
    if (base == nullptr)
        return false;
    size_t position = 0;
    while (position < m_Chunks.size() && m_Chunks[position].base < base)
        ++position;
    const size_t before = m_Chunks.size();
    m_Chunks.insert(m_Chunks.begin() + position, Chunk{ base, 0, 0, nullptr });
    // A failed insert shows only as an unchanged size; the new block would then be unreachable, so
    // it is released.
    if (m_Chunks.size() == before)
    {
        TRELM_FREE(kMemBaseObject, base);
        return false;
    }
    TRELM_ARENA_POISON(base, kChunkBytes);
    // Allocate has just set the bound to the old chunk count. A chunk inserted at the end already
    // matches it; one inserted lower must pull it down, or the search would miss it.
    if (position < m_FirstWithSpace)
        m_FirstWithSpace = position;
    return true;
}

void* ObjectArena::Allocate()
{
    SimpleLock::AutoLock lock(m_Lock);
    for (;;)
    {
        for (size_t i = m_FirstWithSpace; i < m_Chunks.size(); ++i)
        {
            Chunk& chunk = m_Chunks[i];
            void* slot = nullptr;
            if (chunk.bumped < m_SlotsPerChunk)
            {
                slot = chunk.base + size_t(chunk.bumped++) * m_SlotBytes;
                TRELM_ARENA_UNPOISON(slot, m_SlotBytes);
            }
            else if (chunk.freeHead != nullptr)
            {
                slot = chunk.freeHead;
                // The link lies inside the poisoned slot, so unpoisoning comes before ReadLink;
                // Free likewise writes the link before poisoning.
                TRELM_ARENA_UNPOISON(slot, m_SlotBytes);
                chunk.freeHead = ReadLink(slot);
            }
            else
                continue;
            ++chunk.live;
            ++m_Live;
            m_FirstWithSpace = i;
            return slot;
        }
        m_FirstWithSpace = m_Chunks.size();
        if (!AddChunk())
            return nullptr;
    }
}

bool ObjectArena::Free(void* block)
{
    if (block == nullptr)
        return false;
    SimpleLock::AutoLock lock(m_Lock);
    const ptrdiff_t index = FindChunk(block);
    if (index < 0)
        return false;
    Chunk& chunk = m_Chunks[size_t(index)];
    const size_t offset = size_t(static_cast<char*>(block) - chunk.base);
    // With 104-byte slots and two handed out, offset 112 fails the remainder test and offset 208
    // is slot 2, not below bumped.
    if (offset % m_SlotBytes != 0 || offset / m_SlotBytes >= chunk.bumped || chunk.live == 0)
        return false;
    --m_Live;
    if (--chunk.live == 0)
    {
        TRELM_ARENA_UNPOISON(chunk.base, kChunkBytes);
        TRELM_FREE(kMemBaseObject, chunk.base);
        m_Chunks.erase(m_Chunks.begin() + index);
        // Later chunks moved down one index. When the bound equals index it stays, now naming the
        // chunk that followed.
        if (m_FirstWithSpace > size_t(index))
            --m_FirstWithSpace;
        return true;
    }
    WriteLink(block, chunk.freeHead);
    chunk.freeHead = block;
    TRELM_ARENA_POISON(block, m_SlotBytes);
    if (size_t(index) < m_FirstWithSpace)
        m_FirstWithSpace = size_t(index);
    return true;
}

bool ObjectArena::Owns(const void* block) const
{
    SimpleLock::AutoLock lock(m_Lock);
    return FindChunk(block) >= 0;
}

size_t ObjectArena::GetChunkCount() const
{
    SimpleLock::AutoLock lock(m_Lock);
    return m_Chunks.size();
}

size_t ObjectArena::GetLiveCount() const
{
    SimpleLock::AutoLock lock(m_Lock);
    return m_Live;
}

bool ObjectArena::ServeType(const TypeRecord* type)
{
    for (int i = 0; i < kMaxTypes; ++i)
    {
        ObjectArena* expected = nullptr;
        if (s_Arenas[i].load(std::memory_order_relaxed) != nullptr)
            continue;
        // The type is written before the arena is published; readers look at the type only
        // through a published arena.
        m_Type = type;
        // Losing the exchange means another arena took this entry, so the search goes on with the
        // next one.
        if (s_Arenas[i].compare_exchange_strong(expected, this, std::memory_order_release, std::memory_order_relaxed))
            return true;
    }
    m_Type = nullptr;
    return false;
}

ObjectArena* ObjectArena::OfType(const TypeRecord* type)
{
    for (int i = 0; i < kMaxTypes; ++i)
    {
        // Acquire pairs with the release in ServeType, making m_Type visible. Entries fill from
        // the front and are not cleared, so the first null ends the search.
        ObjectArena* arena = s_Arenas[i].load(std::memory_order_acquire);
        if (arena == nullptr)
            return nullptr;
        if (arena->m_Type == type)
            return arena;
    }
    return nullptr;
}
