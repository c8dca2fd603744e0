/*
 * Threads a free list through m_Slots: id n owns slot n - 1, so 0 can end the list.
 */
#include "Runtime/Utilities/IDPool.h"

uint32_t IDPool::Allocate()
{
    if (m_FirstFree != 0)
    {
        const uint32_t id = m_FirstFree;
        uint32_t& slot = m_Slots[id - 1];
        m_FirstFree = slot & kIDMask;
        slot = (slot & ~kIDMask) | kInUse | id;
        return id;
    }
    if (m_Slots.size() >= kIDMask)
        return 0;
    const uint32_t id = uint32_t(m_Slots.size()) + 1;
    m_Slots.push_back(kInUse | id);
    return id;
}

void IDPool::Free(uint32_t id)
{
    // The in-use bit rejects a repeated free, which would link the slot to itself or form a cycle.
    if (id == 0 || id > m_Slots.size() || (m_Slots[id - 1] & kInUse) == 0)
        return;
    uint32_t& slot = m_Slots[id - 1];
    slot = (slot & ~(kIDMask | kInUse)) | m_FirstFree;
    m_FirstFree = id;
}
