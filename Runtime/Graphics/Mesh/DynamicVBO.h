#pragma once
// Dynamic vertex buffers: geometry rebuilt every frame is written into shared, growing device
// buffers instead of buffers of its own.
//   shared buffers ...... one vertex and one index buffer per rendering thread, reserved chunk by
//                         chunk (EnsureSharedDynamicBuffer, the device's reserve operation)
//   DynamicVBO .......... the device's object with the chunk protocol get / release / draw
//   temporary buffers ... standalone buffers valid until the end of the frame
// InstallDynamicVBO hands the device its hooks (start-up; tests that draw through it).

#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;

constexpr int32_t kDynamicBufferModeUndecided = 5;
constexpr int32_t kDynamicBufferModeWholeBuffer = 1;
constexpr int32_t kDynamicBufferModeAppend = 2;

void InstallDynamicVBO();

// --- shared buffers (any thread; each thread reserves in its own) ---
// Reserves count elements of elementSize bytes in the calling thread's shared buffer of the
// kind: its chunk start and write cursor move on (append mode) or start again at 0.
void EnsureSharedDynamicBuffer(GfxDevice& device, uint32_t kind, uint64_t count, uint32_t elementSize);
// The device's reserve operation, then a chunk naming the calling thread's shared buffer (empty
// when there is none). Behind the render thread: a reference (no buffer, the kind) that the
// render thread resolves to its own.
DynamicBufferChunk GetDynamicBufferForTopology(GfxDevice& device, uint32_t kind, uint32_t count, uint32_t elementSize);
// A chunk with a buffer, or a reference the render thread resolves: what geometry jobs and
// their draws accept.
bool IsDynamicBufferChunkUsable(const DynamicBufferChunk& chunk);
// 0 for a standalone or empty chunk; else the calling thread's chunk start of the kind (bytes).
uint64_t GetDynamicBufferChunkOffset(const DynamicBufferChunk& chunk);
// A shared chunk names the calling thread's buffer (the graphics worker at replay).
DynamicBufferChunk ResolveDynamicBufferChunk(const DynamicBufferChunk& chunk);
bool UsesPersistentDynamicBuffers(const GfxDevice& device);
// The global mode (kDynamicBufferMode*); decided once, by the first reservation of any thread.
int32_t GetDynamicBufferMode();
// Tests: undecided again, so that the next reservation decides (one thread at a time).
void ResetDynamicBufferModeForTests();

// --- temporary buffers (the thread that first allocated one this run; frame end there) ---
// A standalone chunk of at least size bytes until RecycleTemporaryDynamicBuffers; empty (no
// buffer) when the device refuses it or the call comes from another thread (logged).
DynamicBufferChunk AllocateTemporaryDynamicBuffer(GfxDevice& device, uint32_t kind, uint32_t size);
// End of frame, before presenting: buffers in use go back to their pools.
void RecycleTemporaryDynamicBuffers();
// Device shut-down: every temporary and shared buffer is released through the device.
void ReleaseAllDynamicBuffers(GfxDevice& device);

// The pool of the buffers of other renderers than the persistent ones (the render-texture
// layer's temporary buffers); without one they are kept in the lists here.
struct DynamicTemporaryBufferPool
{
    GfxBuffer* (*get)(uint64_t size, uint32_t targetBits, uint32_t stride) = nullptr;
    void (*release)(GfxBuffer* buffer, int delay) = nullptr;
};
void SetDynamicTemporaryBufferPool(const DynamicTemporaryBufferPool& pool);

// The device's per-frame geometry: GetChunk, write, ReleaseChunk, DrawChunk. One thread uses it
// at a time (the device's); a chunk stays drawable from its release to the next GetChunk.
class DynamicVBO
{
public:
    explicit DynamicVBO(GfxDevice& device);
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Write pointers for at least the maxima, 16-bit indices; false with null pointers.
    bool GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t maxIndices, int topology, void** outVertices, void** outIndices)
    {
        return GetChunkImpl(vertexStride, maxVertices, 2, maxIndices, topology, outVertices, outIndices);
    }
    virtual bool GetChunkImpl(uint32_t vertexStride, uint32_t maxVertices, uint32_t indexSize, uint32_t maxIndices, int topology, void** outVertices, void** outIndices);
    // The counts written; always follows a successful GetChunk.
    virtual void ReleaseChunk(uint32_t vertices, uint32_t indices);
    // Draws what was released; changes no state.
    virtual void DrawChunk(VertexDeclaration* declaration);
    // Releases the shared buffers of every thread.
    virtual void ReleaseSharedBuffers();

    int GetTopology() const { return m_Topology; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetIndexCount() const { return m_IndexCount; }
    const DynamicBufferChunk& GetVertexChunk() const { return m_VertexChunk; }
    const DynamicBufferChunk& GetIndexChunk() const { return m_IndexChunk; }

private:
    void ConvertQuads();

    DynamicBufferChunk m_VertexChunk;
    DynamicBufferChunk m_IndexChunk;
    uint32_t m_VertexStride = 0;
    uint32_t m_IndexSize = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    int32_t m_Topology = -1;
    bool m_HasIndices = false;
    // The quad conversion wrote one batch's indices, drawn again for every batch of vertices.
    bool m_QuadIndicesGenerated = false;
    GfxDevice& m_Device;
    dynamic_array<uint16_t> m_QuadScratch;
};
