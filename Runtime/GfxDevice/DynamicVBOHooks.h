#pragma once
// The dynamic vertex buffers live with the meshes, above the device; the mesh layer installs
// these so that the device can make its DynamicVBO, reserve shared buffer space and find the
// offsets of chunks. Null members: not installed (the device has no dynamic VBO then).

#include <cstdint>

class DynamicVBO;
class GfxDevice;
struct DynamicBufferChunk;

struct DynamicVBOHooks
{
    // Made under the device's label for the device; destroyed likewise.
    DynamicVBO* (*create)(GfxDevice& device) = nullptr;
    void (*destroy)(GfxDevice& device, DynamicVBO* vbo) = nullptr;
    // Reserves count elements in the calling thread's shared buffer of the kind.
    void (*reserveSharedBuffer)(GfxDevice& device, uint32_t kind, uint32_t count, uint32_t elementSize) = nullptr;
    // Byte offset of the chunk in its buffer for the calling thread.
    uint64_t (*chunkOffset)(const DynamicBufferChunk& chunk) = nullptr;
    // Releases every dynamic buffer (shared and temporary) through the device.
    void (*releaseAll)(GfxDevice& device) = nullptr;
};

void SetDynamicVBOHooks(const DynamicVBOHooks& hooks);
const DynamicVBOHooks& GetDynamicVBOHooks();
