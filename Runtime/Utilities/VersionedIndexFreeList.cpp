/*
 * Hands out versioned handles from one array, in which free entries form a linked list. Allocate
 * takes the head or grows the array, Free puts an entry back at the head, so the last index freed
 * is the first reused.
 */
#include "Runtime/Utilities/VersionedIndexFreeList.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#define TRELM_LOG_SOURCE "Runtime/Utilities/VersionedIndexFreeList.cpp"

VersionedIndexFreeList::VersionedIndexFreeList(MemLabelId label)
    : m_Entries(label)
{
    // Entry 0 never equals its own index and the head starts at 1, so it can't be handed out.
    m_Entries.push_back(kIndexMask);
    m_Head = uint32_t(m_Entries.size());
}

uint32_t VersionedIndexFreeList::Allocate()
{
    const uint32_t size = uint32_t(m_Entries.size());
    // The new entry points one past itself, which is the new end of the list. The first call
    // stores 2 in entry 1 and returns 0x01000001.
    if (m_Head == size)
        m_Entries.push_back(size + 1);
    const uint32_t index = m_Head;
    const uint32_t entry = m_Entries[index];
    m_Head = entry & kIndexMask;
    const uint32_t generation = ((entry >> kGenerationShift) + 1) & 0xFF;
    const uint32_t handle = index | (generation << kGenerationShift);
    m_Entries[index] = handle;
    return handle;
}

void VersionedIndexFreeList::Free(uint32_t index)
{
    // A full handle is accepted too, but its generation is dropped without being compared.
    index &= kIndexMask;
    if (index == 0 || index >= m_Entries.size() || (m_Entries[index] & kIndexMask) != index)
    {
        TRELM_LOG_MODE(LogMode::kAssert, __LINE__, 0, "VersionedIndexFreeList::Free: index %u is not allocated", index);
        return;
    }
    // Keeping the generation lets the next Allocate raise it: index 1, freed and reused, comes
    // back as 0x02000001.
    m_Entries[index] = (m_Entries[index] & ~kIndexMask) | m_Head;
    m_Head = index;
}

void VersionedIndexFreeList::Destroy()
{
    m_Entries.clear_dealloc();
    m_Head = 0xFFFFFFFFu;
}

namespace VersionedIndexFreeListDetail
{
    RuntimeStatic<VersionedIndexFreeList> s_GlobalList(kMemUtility, "Utilities", "HandleManager");
}

VersionedIndexFreeList& GetGlobalHandleList()
{
    return *VersionedIndexFreeListDetail::s_GlobalList.Get();
}
