/*
 * Carves blocks off the front of the current page; a request that does not fit replaces that page,
 * abandoning its unused tail.
 */
#include "Runtime/Allocator/LinearBlockAllocator.h"

#include "Runtime/Allocator/PageAllocator.h"

LinearBlockAllocator::LinearBlockAllocator(PageAllocator& owner)
    : m_Owner(&owner)
{
    NewPage(kPageSize);
}

void* LinearBlockAllocator::Allocate(uint32_t size)
{
    // Past this bound the 32-bit addition of 7 wraps: 4294967295 would round to 0.
    if (size > UINT32_MAX - 7)
        return nullptr;
    const uint32_t rounded = (size + 7) & ~7u;
    if (m_Page == nullptr || uint64_t(m_Used) + rounded > m_Capacity)
    {
        NewPage(rounded > kPageSize ? rounded : kPageSize);
        if (m_Page == nullptr)
            return nullptr;
    }
    void* result = m_Page + m_Used;
    m_Used += rounded;
    return result;
}

void LinearBlockAllocator::NewPage(uint32_t size)
{
    m_Page = static_cast<char*>(m_Owner->AllocatePage(size));
    m_Used = 0;
    m_Capacity = m_Page != nullptr ? size : 0;
}
