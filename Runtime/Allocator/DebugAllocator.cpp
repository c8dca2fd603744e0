/*
 * Gives each block its own mapping, laid out as slack, header, block and a last page that serves
 * as guard. Allocate moves a shared cursor forward to choose the address, places the block against
 * the guard and records it in the ownership set and the header. Deallocate asks the set first,
 * then uses the header to find the whole mapping again.
 */
#include "Runtime/Allocator/DebugAllocator.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
    inline uint64_t RoundDown(uint64_t value, uint64_t unit) { return value / unit * unit; }
    inline uint64_t RoundUp(uint64_t value, uint64_t unit) { return (value + unit - 1) / unit * unit; }
}

DebugAllocator::DebugAllocator(const char* name)
    : BaseAllocator(name, false)
    , m_PageSize(static_cast<size_t>(getpagesize()))
    , m_Granularity(m_PageSize)
{
    // Learn where the system puts fresh mappings; new ranges are taken from just above.
    void* probe = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe != MAP_FAILED)
    {
        munmap(probe, m_PageSize);
        // If the probe fails the cursor stays 0, and a null hint lets the system choose the
        // address.
        m_Cursor.store(reinterpret_cast<uint64_t>(probe) + m_PageSize);
    }
}

void* DebugAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    if (size > SIZE_MAX / 2)
        return nullptr;
    const uint64_t page = m_PageSize;
    // At least size + alignment + 16 bytes remain in front of the guard page, so the header fits
    // even after the pointer is rounded down. With 4096-byte pages, size 100 and alignment 16,
    // 8323 is rounded down to 8192, two pages.
    const uint64_t total = RoundDown(size + alignment + 2 * page + 15, page);

    char* mapping = nullptr;
    for (int attempt = 0; attempt < 32 && mapping == nullptr; ++attempt)
    {
        // The first attempt advances by total, the next ones by 1, 3, 7 and more extra pages, to
        // get past occupied ranges. The atomic add gives concurrent callers different hints.
        uint64_t step = RoundUp(total + (page << attempt) - page, m_Granularity);
        uint64_t hint = m_Cursor.fetch_add(step);
        void* result = mmap(reinterpret_cast<void*>(hint), total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (result == MAP_FAILED)
            continue;
        // The address is only a hint to mmap. A result more than one granule below it may lie in a
        // range used before, so it is given back.
        if (reinterpret_cast<uint64_t>(result) + m_Granularity < hint)
        {
            munmap(result, total);
            continue;
        }
        mapping = static_cast<char*>(result);
    }
    if (mapping == nullptr)
        return nullptr;

    char* guard = mapping + total - page;
    if (m_GuardMode == GuardMode::kInaccessible)
    {
        mprotect(guard, page, PROT_NONE);
        madvise(guard, page, MADV_DONTNEED);
    }
    else if (m_GuardMode == GuardMode::kReadOnly)
    {
        mprotect(guard, page, PROT_READ);
    }

    uint64_t end = RoundDown(reinterpret_cast<uint64_t>(mapping) + total, page) - page;
    // Continuing the example, 4096 - 100 = 3996 is rounded down to 3984, which leaves 12 bytes
    // between the block and its guard. The distance is 3984 and extra is 8092.
    char* pointer = reinterpret_cast<char*>(RoundDown(end - size, alignment));
    uint64_t distance = static_cast<uint64_t>(pointer - mapping);
    uint64_t extra = total - size;
    // Insert comes last, so it runs only once both fields are known to fit and a refusal leaves no
    // entry to take back.
    if (distance < sizeof(Header) || distance > 0xFFFF || extra > 0xFFFF || !m_LiveBlocks.Insert(pointer, size))
    {
        // The header cannot describe this block (huge alignment or pages).
        munmap(mapping, total);
        return nullptr;
    }
    Header header = { static_cast<int64_t>(size), static_cast<uint16_t>(distance), static_cast<uint16_t>(extra), kMarker };
    memcpy(pointer - sizeof(Header), &header, sizeof(Header));

    RegisterAllocationData(size, extra, size + extra);
    return pointer;
}

void DebugAllocator::Deallocate(void* pointer)
{
    // Removing the entry first lets just one of two racing frees go on. It also has to precede
    // munmap, after which the system may hand the address out again.
    if (pointer == nullptr || !m_LiveBlocks.Remove(pointer))
        return;
    char* p = static_cast<char*>(pointer);
    Header header;
    memcpy(&header, p - sizeof(Header), sizeof(Header));
    uint32_t cleared = 0;
    memcpy(p - sizeof(Header) + offsetof(Header, marker), &cleared, sizeof(cleared));
    RegisterDeallocationData(static_cast<size_t>(header.size), header.extra, static_cast<size_t>(header.size) + header.extra);
    // Size plus extra gives back the full mapping length, 100 + 8092 = 8192 in the example above.
    munmap(p - header.distance, static_cast<size_t>(header.size) + header.extra);
}

void* DebugAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    // Never resizes in place. For a pointer outside the set the old size passed on is 0.
    return MoveToNewBlock(pointer, GetPtrSize(pointer), size, alignment);
}

bool DebugAllocator::Contains(const void* pointer) const
{
    return pointer != nullptr && m_LiveBlocks.Find(pointer);
}

// The answer comes from the set, not the header. A result of 0 can mean an unknown pointer or a
// block of zero bytes.
size_t DebugAllocator::GetPtrSize(const void* pointer) const
{
    size_t size = 0;
    return pointer != nullptr && m_LiveBlocks.Find(pointer, &size) ? size : 0;
}
