#pragma once
// The dynamic vertex buffer's memory on Metal: each chunk it writes is a fresh sub-allocation of
// the device's shared upload scratch memory, which the dynamic buffer then points at. Device
// thread.

#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

class MetalDynamicVBOScratchMemory : public DynamicVBOScratchMemory
{
public:
    explicit MetalDynamicVBOScratchMemory(MetalScratchBuffer& scratch) : m_Scratch(scratch) {}

    // bytes (alignment 64) into the buffer's allocation; its size becomes the allocation's.
    void AcquireChunk(GfxBuffer* buffer, size_t bytes) override;
    const MetalBufferAllocation& GetAllocation() const { return m_Allocation; }

private:
    MetalScratchBuffer& m_Scratch;
    MetalBufferAllocation m_Allocation;
    // The allocation the buffer was last given, holding its own reference on the chunk's buffer.
    MetalBufferAllocation m_Held;
    uint32_t m_LastSize = 0;
};
