#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

StackAllocator::StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name)
    : BaseAllocator(name, true)
    , m_OwnState{}
    , m_FallbackLabel(fallbackLabel)
{
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    m_State->blockStart = block;
    m_State->blockEnd = block != nullptr ? block + blockSize : nullptr;
    m_State->topEnd = block;
    m_State->owner = this;
    AddReservedMemory(static_cast<int64_t>(m_State->blockEnd - m_State->blockStart));
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_State->blockStart, static_cast<size_t>(m_State->blockEnd - m_State->blockStart));
}

void StackAllocator::MoveStateTo(TempStackState* place)
{
    *place = *m_State;
    m_State = place;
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
    if (void* result = TempStackAllocate(*m_State, size, alignment))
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
    const size_t capacity = static_cast<size_t>(m_State->blockEnd - m_State->blockStart);
    uintptr_t used = AlignUp(reinterpret_cast<uintptr_t>(m_State->topEnd), alignment) - reinterpret_cast<uintptr_t>(m_State->blockStart);
    size_t room = used < capacity ? capacity - used : 0;
    bool aligned = (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;
    if ((size <= oldSize || pointer == m_State->top) && aligned && size < oldSize + room)
    {
        Header* header = TempStackHeaderOf(pointer);
        header->sizeAndFreed = static_cast<uint32_t>(size << 1) | (header->sizeAndFreed & 1);
        if (pointer == m_State->top)
            m_State->topEnd = static_cast<char*>(pointer) + size;
        // The count stays; used bytes (and the peak) move by the difference.
        const uint64_t usedBytes = TempStackLoad(m_State->usedBytes) - oldSize + size;
        TempStackStore(m_State->usedBytes, usedBytes);
        if (usedBytes > TempStackLoad(m_State->peakBytes))
            TempStackStore(m_State->peakBytes, usedBytes);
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
    TempStackFree(*m_State, pointer);
    return true;
}

bool StackAllocator::Contains(const void* pointer) const
{
    if (pointer != nullptr && (pointer == m_State->top || (m_State->top != nullptr && IsInBlock(pointer))))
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
    for (char* p = m_State->top; p != nullptr; p = TempStackHeaderOf(p)->previous)
    {
        Header* header = TempStackHeaderOf(p);
        if ((header->sizeAndFreed & 1) == 0)
        {
            TempStackCountFree(*m_State, header->sizeAndFreed >> 1);
            header->sizeAndFreed |= 1;
        }
    }
    m_State->top = nullptr;
    m_State->topEnd = m_State->blockStart;
}
