/*
 * Points the given buffer at a fresh piece of scratch memory.
 */
#include "Runtime/GfxDevice/metal/MetalDynamicVBOScratchMemory.h"

#include "Runtime/GfxDevice/metal/BuffersMetal.h"

#include <cstdint>

void MetalDynamicVBOScratchMemory::AcquireChunk(GfxBuffer* buffer, size_t bytes)
{
    // The size is kept in 32 bits, so a larger request leaves the buffer as it was.
    if (buffer == nullptr || bytes > UINT32_MAX)
        return;
    m_LastSize = uint32_t(bytes);
    if (m_Scratch.Allocate(m_LastSize, &m_Allocation, 64) == nullptr && !m_Allocation.buffer)
        return;
    m_Held = m_Allocation;
    static_cast<BufferMetal*>(buffer)->WrapAllocation(m_Allocation);
}
