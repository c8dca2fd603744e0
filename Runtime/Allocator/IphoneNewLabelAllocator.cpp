#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
    // What malloc and realloc guarantee; larger alignments need posix_memalign and a copy to
    // grow. A heap that hands out less (a sanitizer's) is caught by the check on each result.
    constexpr size_t kHeapAlignment = alignof(std::max_align_t);

    bool IsAligned(const void* block, size_t alignment) { return (reinterpret_cast<uintptr_t>(block) & (alignment - 1)) == 0; }

    void* AlignedBlock(size_t size, size_t alignment)
    {
        void* block = nullptr;
        return posix_memalign(&block, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) == 0 ? block : nullptr;
    }
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
}

void* IphoneNewLabelAllocator::AllocateBlock(size_t size, size_t alignment)
{
    void* block = alignment <= kHeapAlignment ? malloc(size) : nullptr;
    if (block != nullptr && !IsAligned(block, alignment))
    {
        free(block);
        block = nullptr;
    }
    if (block == nullptr)
        block = AlignedBlock(size, alignment);
    if (block != nullptr && !m_LiveBlocks.Insert(block, size))
    {
        free(block);
        return nullptr;
    }
    return block;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocateBlock(size, alignment);
}

void* IphoneNewLabelAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (size != 0 && alignment > kHeapAlignment)
    {
        void* block = AllocateBlock(size, alignment);
        if (block == nullptr)
            return nullptr;
        size_t oldSize = 0;
        if (pointer != nullptr && m_LiveBlocks.Remove(pointer, &oldSize))
        {
            memcpy(block, pointer, oldSize < size ? oldSize : size);
            free(pointer);
        }
        return block;
    }

    // realloc: the old block leaves the set first, so an address the heap hands out again at
    // once is never unregistered by us afterwards.
    size_t oldSize = 0;
    bool owned = pointer != nullptr && m_LiveBlocks.Remove(pointer, &oldSize);
    if (!owned)
        return size != 0 ? AllocateBlock(size, alignment) : nullptr;
    if (size == 0)
    {
        free(pointer);
        return nullptr;
    }
    // In place where the heap can grow the block, else the heap moves it.
    void* block = realloc(pointer, size);
    if (block == nullptr)
    {
        m_LiveBlocks.Insert(pointer, oldSize);
        return nullptr;
    }
    if (!IsAligned(block, alignment))
    {
        // Only a heap weaker than the C guarantee gets here. Without memory for the copy the
        // moved block is kept as it is rather than losing its bytes.
        if (void* aligned = AlignedBlock(size, alignment))
        {
            memcpy(aligned, block, size);
            free(block);
            block = aligned;
        }
    }
    if (!m_LiveBlocks.Insert(block, size))
    {
        free(block);
        return nullptr;
    }
    return block;
}

void IphoneNewLabelAllocator::Deallocate(void* pointer)
{
    TryDeallocate(pointer);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* pointer)
{
    if (pointer == nullptr || !m_LiveBlocks.Remove(pointer))
        return false;
    free(pointer);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* pointer) const
{
    return pointer != nullptr && m_LiveBlocks.Find(pointer);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* pointer) const
{
    size_t size = 0;
    return m_LiveBlocks.Find(pointer, &size) ? size : 0;
}
