#pragma once
// The dynamic vertex buffers live with the meshes, above the device; the mesh layer installs
// these so that the device can make its DynamicVBO, reserve shared buffer space and find the
// offsets of chunks. Null members: not installed (the device has no dynamic VBO then).

#include <cstdint>

#include <cstddef>

class DynamicVBO;
class GfxDevice;
class Matrix4x4f;
class VertexDeclaration;
struct DynamicBufferChunk;

struct DynamicVBOHooks
{
    // Made under the device's label for the device; destroyed likewise.
    DynamicVBO* (*create)(GfxDevice& device) = nullptr;
    void (*destroy)(GfxDevice& device, DynamicVBO* vbo) = nullptr;
    // Reserves count elements in the calling thread's shared buffer of the kind.
    void (*reserveSharedBuffer)(GfxDevice& device, uint32_t kind, uint32_t count, uint32_t elementSize) = nullptr;
    // A chunk naming a shared buffer names the calling thread's (the render thread's for a chunk
    // the client handed out); others stay as they are.
    DynamicBufferChunk (*resolveChunk)(const DynamicBufferChunk& chunk) = nullptr;
    // Byte offset of the chunk in its buffer for the calling thread.
    uint64_t (*chunkOffset)(const DynamicBufferChunk& chunk) = nullptr;
    // Releases every dynamic buffer (shared and temporary) through the device.
    void (*releaseAll)(GfxDevice& device) = nullptr;
    // The chunk protocol of the device's own dynamic batches (DynamicVBO's GetChunk,
    // ReleaseChunk, DrawChunk).
    bool (*getChunk)(DynamicVBO& vbo, uint32_t stride, uint32_t maxVertices, uint32_t indexSize, uint32_t maxIndices, int topology, void** vertices, void** indices) = nullptr;
    void (*releaseChunk)(DynamicVBO& vbo, uint32_t vertices, uint32_t indices) = nullptr;
    void (*drawChunk)(DynamicVBO& vbo, VertexDeclaration* declaration) = nullptr;
    void (*releaseSharedBuffers)(DynamicVBO& vbo) = nullptr;
    // The mesh layer's CPU vertex transform of interleaved vertices and its output size.
    void (*transformVertices)(void* destination, const Matrix4x4f& matrix, size_t count, const void* source, size_t stride, size_t extraBytes, uint64_t flags) = nullptr;
    size_t (*transformedVertexSize)(uint64_t flags, size_t extraBytes) = nullptr;
};

void SetDynamicVBOHooks(const DynamicVBOHooks& hooks);
const DynamicVBOHooks& GetDynamicVBOHooks();
