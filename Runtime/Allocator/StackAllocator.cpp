#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    inline uintptr_t AlignUp(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1); }
    // The header keeps 31 bits of size.
    constexpr size_t kMaxStackAllocationSize = 0x7FFFFFFF;
}

StackAllocator::StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name)
    : BaseAllocator(name, true)
    , m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize)))
    , m_Capacity(m_Block != nullptr ? blockSize : 0)
    , m_FallbackLabel(fallbackLabel)
{
    AddReservedMemory(static_cast<int64_t>(m_Capacity));
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block, m_Capacity);
}

BaseAllocator* StackAllocator::GetFallbackAllocator() const
{
    return GetMemoryManager().GetAllocator(m_FallbackLabel);
}

BaseAllocator* StackAllocator::GetSpillOwner(const void* pointer)
{
    // Only two fallbacks exist: label 2 (every thread but the main one, and label 1 requests of
    // threads without a stack) and label 3 (the main thread). Label 2's allocator knows its own
    // blocks exactly; label 3's ownership test would also accept label 2 blocks while it has
    // overflow allocations, so it is not asked.
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* overflow = manager.GetAllocator(kMemTempOverflow);
    if (overflow != nullptr && overflow->Contains(pointer))
        return overflow;
    return manager.GetAllocator(kMemTempJobAlloc);
}

bool StackAllocator::IsInBlock(const void* pointer) const
{
    const char* p = static_cast<const char*>(pointer);
    return p >= m_Block && p < m_Block + m_Capacity;
}

char* StackAllocator::TopEnd() const
{
    return m_Top != nullptr ? m_Top + SizeOf(m_Top) : m_Block;
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    uintptr_t start = reinterpret_cast<uintptr_t>(m_Block);
    uintptr_t limit = start + m_Capacity;
    uintptr_t p = AlignUp(reinterpret_cast<uintptr_t>(TopEnd()), alignment);
    size_t headerRoom = AlignUp(sizeof(Header), alignment);
    if (size <= kMaxStackAllocationSize && p >= start && p < limit && limit - p >= AlignUp(size + headerRoom, alignment))
    {
        char* result = reinterpret_cast<char*>(p + headerRoom);
        Header* header = HeaderOf(result);
        header->previous = m_Top;
        header->sizeAndFreed = static_cast<uint32_t>(size << 1);
        m_Top = result;
        RegisterAllocationData(size, sizeof(Header));
        return result;
    }
    BaseAllocator* fallback = GetFallbackAllocator();
    return fallback != nullptr ? fallback->Allocate(size, AlignUp(alignment, 16)) : nullptr;
}

void* StackAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (!IsInBlock(pointer))
    {
        BaseAllocator* owner = GetSpillOwner(pointer);
        return owner != nullptr ? owner->Reallocate(pointer, size, AlignUp(alignment, 16)) : nullptr;
    }

    size_t oldSize = SizeOf(pointer);
    uintptr_t used = AlignUp(reinterpret_cast<uintptr_t>(TopEnd()), alignment) - reinterpret_cast<uintptr_t>(m_Block);
    size_t room = used < m_Capacity ? m_Capacity - used : 0;
    bool aligned = (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;
    if ((size <= oldSize || pointer == m_Top) && aligned && size < oldSize + room)
    {
        Header* header = HeaderOf(pointer);
        header->sizeAndFreed = static_cast<uint32_t>(size << 1) | (header->sizeAndFreed & 1);
        AdjustAllocationData(static_cast<int64_t>(size) - static_cast<int64_t>(oldSize));
        return pointer;
    }

    return MoveToNewBlock(pointer, oldSize, size, alignment);
}

void StackAllocator::Pop()
{
    m_Top = HeaderOf(m_Top)->previous;
    while (m_Top != nullptr && (HeaderOf(m_Top)->sizeAndFreed & 1) != 0)
        m_Top = HeaderOf(m_Top)->previous;
}

bool StackAllocator::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return true;
    if (!IsInBlock(pointer))
    {
        if (BaseAllocator* owner = GetSpillOwner(pointer))
            owner->Deallocate(pointer);
        return true;
    }
    Header* header = HeaderOf(pointer);
    if (header->sizeAndFreed & 1)
        return true; // already freed, waiting to be popped
    RegisterDeallocationData(header->sizeAndFreed >> 1, sizeof(Header));
    header->sizeAndFreed |= 1;
    if (pointer == m_Top)
        Pop();
    return true;
}

bool StackAllocator::Contains(const void* pointer) const
{
    if (pointer != nullptr && (pointer == m_Top || (m_Top != nullptr && IsInBlock(pointer))))
        return true;
    BaseAllocator* fallback = GetFallbackAllocator();
    return fallback != nullptr && fallback->Contains(pointer);
}

size_t StackAllocator::GetPtrSize(const void* pointer) const
{
    if (IsInBlock(pointer))
        return SizeOf(pointer);
    BaseAllocator* owner = GetSpillOwner(pointer);
    return owner != nullptr ? owner->GetPtrSize(pointer) : 0;
}

void StackAllocator::FreeAll()
{
    for (char* p = m_Top; p != nullptr; p = HeaderOf(p)->previous)
    {
        Header* header = HeaderOf(p);
        if ((header->sizeAndFreed & 1) == 0)
        {
            RegisterDeallocationData(header->sizeAndFreed >> 1, sizeof(Header));
            header->sizeAndFreed |= 1;
        }
    }
    m_Top = nullptr;
}
