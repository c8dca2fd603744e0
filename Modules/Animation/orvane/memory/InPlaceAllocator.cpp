#include "Modules/Animation/orvane/memory/InPlaceAllocator.h"

namespace orvane::memory
{
void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    const uintptr_t aligned = AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Buffer) + m_Size;
    // Compared as room left so a huge size cannot wrap the address.
    if (aligned > end || size > end - aligned)
        return nullptr;
    m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}
} // namespace orvane::memory
