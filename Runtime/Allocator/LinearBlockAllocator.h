#pragma once
// LinearBlockAllocator: bump allocation from pages of a PageAllocator (32 KiB, or one page of
// exactly the request when it is larger). Pages are freed only all at once by the owner's
// ReleaseAll. Single-threaded.

#include <cstdint>

class PageAllocator;

class LinearBlockAllocator
{
public:
    static constexpr uint32_t kPageSize = 32768;

    // Takes a first page from owner.
    explicit LinearBlockAllocator(PageAllocator& owner);

    // size rounded up to 8 bytes; null when the owner has no page left.
    void* Allocate(uint32_t size);
    // Allocate's answer when size fits the current page; null, with nothing taken, otherwise.
    void* AllocateInPage(uint32_t size)
    {
        const uint64_t rounded = (uint64_t(size) + 7) & ~uint64_t(7);
        if (m_Page == nullptr || uint64_t(m_Used) + rounded > m_Capacity)
            return nullptr;
        void* result = m_Page + m_Used;
        m_Used += uint32_t(rounded);
        return result;
    }
    void NewPage(uint32_t size);

    uint32_t GetUsed() const { return m_Used; }
    uint32_t GetPageCapacity() const { return m_Capacity; }

private:
    char* m_Page = nullptr;
    uint32_t m_Used = 0;
    uint32_t m_Capacity = 0;
    PageAllocator* m_Owner;
};
