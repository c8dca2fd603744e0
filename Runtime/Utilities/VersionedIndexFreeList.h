#pragma once
// VersionedIndexFreeList: 24-bit indices with an 8-bit generation in the top byte, for handles
// that must detect reuse: a handle whose generation no longer matches its entry is stale.
// Entry 0 is reserved and never handed out, so handle 0 means "none". One thread at a time.
//
// An allocated entry holds its own index and generation; a free entry holds the index of the
// next free entry (the list ends at the array size) and keeps its generation.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class VersionedIndexFreeList
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;
    static constexpr uint32_t kGenerationShift = 24;

    explicit VersionedIndexFreeList(MemLabelId label);

    // index | (generation << 24); the generation grows by one (wrapping) on every reuse.
    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    // Puts the index at the head of the free list. An index that is not allocated (reserved,
    // out of range or already free) is reported and ignored: it would corrupt the list.
    void Free(uint32_t index);
    // The handle currently held by index, for checking a stored handle against it.
    uint32_t GetHandle(uint32_t index) const { return m_Entries[index]; }
    // Frees the array; the list is unusable afterwards.
    void Destroy();

    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    dynamic_array<uint32_t> m_Entries;
    uint32_t m_Head;
};

// The process-wide list, made on first use ("Utilities" / "HandleManager") and destroyed at
// shut-down; for handles of objects that live as long as the engine. Main thread.
VersionedIndexFreeList& GetGlobalHandleList();
