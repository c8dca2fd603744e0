#include "Runtime/Allocator/QueueAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    constexpr uint16_t kEntryMagic = 0xABCD;
    constexpr uint32_t kHeaderSize = 8;
}

void QueueAllocator::Create(uint32_t size, MemLabelId label)
{
    Destroy();
    m_Label = label;
    m_Capacity = uint32_t((uint64_t(size) + 3) & ~uint64_t(3));
    m_Buffer = static_cast<char*>(AllocateLabelled(m_Capacity, 16, label, kAllocateOptionNone, "Runtime/Allocator/QueueAllocator", 16));
    if (m_Buffer == nullptr)
        m_Capacity = 0;
}

void QueueAllocator::Reclaim(bool force)
{
    while (m_Oldest != nullptr)
    {
        if (!m_Oldest->freed && !force)
            return;
        if (m_Oldest == m_Newest)
        {
            m_Oldest = m_Newest = nullptr;
            return;
        }
        m_Oldest = m_Oldest->wrapped ? reinterpret_cast<EntryHeader*>(m_Buffer) : reinterpret_cast<EntryHeader*>(EndOf(m_Oldest));
    }
}

void* QueueAllocator::Allocate(uint32_t size)
{
    Reclaim(false);
    if (m_Buffer == nullptr || size > m_Capacity)
        return nullptr;
    const uint32_t need = (size + kHeaderSize + 3) & ~3u;
    if (need > m_Capacity)
        return nullptr;

    uint32_t offset = 0;
    if (m_Newest != nullptr)
    {
        const uint32_t newestEnd = uint32_t(EndOf(m_Newest) - m_Buffer);
        const uint32_t oldestStart = uint32_t(reinterpret_cast<char*>(m_Oldest) - m_Buffer);
        if (m_Newest < m_Oldest)
        {
            // Wrapped: the only room is the gap up to the oldest entry.
            if (oldestStart - newestEnd < need)
                return nullptr;
            offset = newestEnd;
        }
        else if (m_Capacity - newestEnd >= need)
            offset = newestEnd;
        else if (oldestStart >= need)
            offset = 0;
        else
            return nullptr;
    }

    EntryHeader* entry = reinterpret_cast<EntryHeader*>(m_Buffer + offset);
    entry->magic = kEntryMagic;
    entry->freed = 0;
    entry->wrapped = 0;
    entry->size = need;
    if (m_Newest != nullptr)
    {
        if (offset == 0)
            m_Newest->wrapped = 1;
    }
    else
    {
        m_Oldest = entry;
    }
    m_Newest = entry;
    return reinterpret_cast<char*>(entry) + kHeaderSize;
}

void QueueAllocator::Free(void* pointer)
{
    if (pointer == nullptr)
        return;
    EntryHeader* entry = reinterpret_cast<EntryHeader*>(static_cast<char*>(pointer) - kHeaderSize);
    TRELM_ASSERT_MSG(entry->magic == kEntryMagic, "QueueAllocator: freeing a pointer it did not hand out");
    entry->freed = 1;
}

bool QueueAllocator::IsEmpty()
{
    Reclaim(false);
    return m_Oldest == nullptr;
}

void QueueAllocator::Destroy()
{
    Reclaim(true);
    if (m_Buffer != nullptr)
        FreeLabelled(m_Buffer, m_Label);
    m_Buffer = nullptr;
    m_Capacity = 0;
}
