#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
}

void* IphoneNewLabelAllocator::AllocateBlock(size_t size, size_t alignment)
{
    void* block = nullptr;
    if (alignment > 8)
    {
        if (posix_memalign(&block, alignment, size) != 0)
            return nullptr;
    }
    else
    {
        block = malloc(size);
    }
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
    if (size != 0 && alignment > 8)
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
    void* block = realloc(pointer, size);
    if (block == nullptr || !m_LiveBlocks.Insert(block, size))
    {
        if (block == nullptr)
        {
            m_LiveBlocks.Insert(pointer, oldSize);
            return nullptr;
        }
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
