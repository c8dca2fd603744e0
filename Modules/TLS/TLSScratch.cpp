/*
 * Picks the inline array or the heap once, by size, and frees only what came from the heap.
 */
#include "Modules/TLS/TLSScratch.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace TLS
{
ScratchBuffer::ScratchBuffer(size_t size)
    : m_Data(size <= kStackBytes ? m_Stack : static_cast<uint8_t*>(TRELM_MALLOC(kMemTempAlloc, size)))
    , m_Size(size)
{
}

ScratchBuffer::~ScratchBuffer()
{
    if (m_Data != m_Stack)
        TRELM_FREE(kMemTempAlloc, m_Data);
}
} // namespace TLS
