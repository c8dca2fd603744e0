#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

StackAllocator::StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name)
    : BaseAllocator(name, true)
    , m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize)))
    , m_Capacity(m_Block != nullptr ? blockSize : 0)
    , m_FallbackLabel(fallbackLabel)
    , m_TopEnd(m_Block)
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

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    if (void* result = AllocateInBlock(size, alignment))
        return result;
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
    uintptr_t used = AlignUp(reinterpret_cast<uintptr_t>(m_TopEnd), alignment) - reinterpret_cast<uintptr_t>(m_Block);
    size_t room = used < m_Capacity ? m_Capacity - used : 0;
    bool aligned = (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;
    if ((size <= oldSize || pointer == m_Top) && aligned && size < oldSize + room)
    {
        Header* header = HeaderOf(pointer);
        header->sizeAndFreed = static_cast<uint32_t>(size << 1) | (header->sizeAndFreed & 1);
        if (pointer == m_Top)
            m_TopEnd = static_cast<char*>(pointer) + size;
        AdjustAllocationData(static_cast<int64_t>(size) - static_cast<int64_t>(oldSize));
        return pointer;
    }

    return MoveToNewBlock(pointer, oldSize, size, alignment);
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
    FreeInBlock(pointer);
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
            CountFree(header->sizeAndFreed >> 1);
            header->sizeAndFreed |= 1;
        }
    }
    m_Top = nullptr;
    m_TopEnd = m_Block;
}
