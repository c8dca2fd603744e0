/*
 * Passes requests to the engine's labelled allocation and frees under the same stored label,
 * keeping no record of pieces.
 */
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace orvane::memory
{
void* HeapAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocateLabelled(size, alignment, m_Label, kAllocateOptionNone, kSourceTag, 30);
}

void HeapAllocator::Deallocate(void* pointer)
{
    FreeLabelled(pointer, m_Label);
}
} // namespace orvane::memory
