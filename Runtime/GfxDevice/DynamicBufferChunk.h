#pragma once
// A reference to a range of a dynamic vertex or index buffer, as the device and the geometry
// jobs pass it around. A standalone chunk names a buffer of its own (a temporary buffer); any
// other chunk stands for the shared buffer of its kind of whichever thread uses it.

#include <cstddef>
#include <cstdint>

class GfxBuffer;

constexpr uint32_t kDynamicBufferVertices = 1;
constexpr uint32_t kDynamicBufferIndices = 2;

// What a device may attach to a dynamic buffer it makes; freed under the device label.
class DynamicVBOScratchMemory
{
public:
    virtual ~DynamicVBOScratchMemory() = default;
    // Called before bytes more of the buffer are written for a new chunk.
    virtual void AcquireChunk(GfxBuffer* buffer, size_t bytes) = 0;
};

struct DynamicBufferChunk
{
    GfxBuffer* buffer = nullptr;
    uint8_t isStandalone = 0;
    uint32_t kind = 0; // kDynamicBufferVertices, kDynamicBufferIndices, 0: empty
    DynamicVBOScratchMemory* deviceData = nullptr; // owned
    void* mappedData = nullptr; // write pointer of a temporary buffer
};

static_assert(sizeof(DynamicBufferChunk) == 32, "a chunk reference is 32 bytes");
