#include "Modules/Audio/Public/AudioAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace audio::memory
{
void* HeapAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocateLabelled(size, alignment, m_Label, 0, "./Modules/Audio/Public/AudioAllocator", 19);
}

void HeapAllocator::Free(void* pointer)
{
    FreeLabelled(pointer, m_Label);
}
} // namespace audio::memory
