/*
 * Hands out temporary memory for geometry and, on release, passes what was written to the command
 * stream. A chunk goes through GetChunkImpl, ReleaseChunk and DrawChunk in that order: the first
 * records sizes and topology, the second builds a command from them and notes whether it was sent,
 * and the third writes a draw only if it was. Each of these asks anew whether the client is
 * serializing and otherwise forwards to the real device, so the answer must not change in the
 * middle of a chunk.
 */
#include "Runtime/Graphics/Mesh/ThreadedDynamicVBO.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <limits>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/ThreadedDynamicVBO"

bool ThreadedDynamicVBO::Scratch::Reserve(size_t size)
{
    // While serializing, a block is still held here only if a chunk was requested again without a
    // release. It is reused when large enough; otherwise it is freed first and its contents are
    // lost.
    if (capacity >= size && data != nullptr)
        return true;
    Free();
    data = static_cast<uint8_t*>(AllocateLabelled(size, 32, kMemTempAlloc, kAllocateOptionMayFail, TRELM_LOG_SOURCE, __LINE__));
    capacity = data != nullptr ? size : 0;
    return data != nullptr;
}

void ThreadedDynamicVBO::Scratch::Free()
{
    if (data != nullptr)
        FreeLabelled(data, kMemTempAlloc);
    data = nullptr;
    capacity = 0;
}

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client) : DynamicVBO(client), m_Client(client) {}

ThreadedDynamicVBO::~ThreadedDynamicVBO()
{
    m_Vertices.Free();
    m_Indices.Free();
}

DynamicVBO* ThreadedDynamicVBO::RealVBO() const
{
    GfxDevice* real = m_Client.GetRealDevice();
    return real != nullptr ? real->GetDynamicVBO() : nullptr;
}

bool ThreadedDynamicVBO::GetChunkImpl(uint32_t vertexStride, uint32_t maxVertices, uint32_t indexSize, uint32_t maxIndices, int topology, void** outVertices, void** outIndices)
{
    if (!m_Client.IsSerializing())
    {
        DynamicVBO* real = RealVBO();
        return real != nullptr && real->GetChunkImpl(vertexStride, maxVertices, indexSize, maxIndices, topology, outVertices, outIndices);
    }
    *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
    m_VertexStride = vertexStride;
    m_IndexSize = indexSize;
    m_MaxVertices = maxVertices;
    m_MaxIndices = maxIndices;
    m_Topology = topology;
    // The stream carries 32-bit sizes.
    const uint64_t vertexBytes = uint64_t(vertexStride) * maxVertices;
    const uint64_t indexBytes = uint64_t(indexSize) * maxIndices;
    constexpr uint64_t kLargest = std::numeric_limits<uint32_t>::max();
    // The products are 64-bit so that this test sees the true size: a stride of 65536 with 65536
    // vertices is 4294967296, one past kLargest, while a 32-bit product would wrap to 0 and pass.
    bool ok = vertexBytes <= kLargest && indexBytes <= kLargest;
    if (ok && vertexBytes != 0)
    {
        ok = m_Vertices.Reserve(size_t(vertexBytes));
        *outVertices = ok ? m_Vertices.data : nullptr;
    }
    if (ok && indexBytes != 0)
    {
        ok = outIndices != nullptr && m_Indices.Reserve(size_t(indexBytes));
        if (ok)
            *outIndices = m_Indices.data;
    }
    if (ok)
        return true;
    *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
    m_Vertices.Free();
    m_Indices.Free();
    m_VertexStride = m_IndexSize = m_MaxVertices = m_MaxIndices = 0;
    // A topology of -1 marks the failed request, so a ReleaseChunk that still follows sends
    // nothing.
    m_Topology = -1;
    return false;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t vertices, uint32_t indices)
{
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->ReleaseChunk(vertices, indices);
        return;
    }
    // Never more than was reserved: the bytes sent are read from the chunk's memory.
    vertices = std::min(vertices, m_MaxVertices);
    indices = std::min(indices, m_MaxIndices);
    // A maximum of 0 indices means none were requested. With 4 vertices and 0 indices written, a
    // chunk that reserved 6 indices is dropped, while one that reserved none is sent.
    m_LastChunkSent = m_Topology >= 0 && vertices > 0 && (indices > 0 || m_MaxIndices == 0);
    if (m_LastChunkSent)
    {
        const GfxDynamicVBOChunkCommand chunk{m_VertexStride, m_IndexSize, vertices, indices, m_Topology};
        m_Client.WriteDynamicVBOChunk(chunk, m_Vertices.data, m_Indices.data);
    }
    // The memory goes away at once, so the write above must be finished with the bytes when it
    // returns.
    m_Vertices.Free();
    m_Indices.Free();
}

void ThreadedDynamicVBO::DrawChunk(VertexDeclaration* declaration)
{
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->DrawChunk(declaration);
        return;
    }
    m_Client.BeforeDrawCall();
    if (m_LastChunkSent)
        m_Client.WriteDynamicVBODraw(declaration);
}

void ThreadedDynamicVBO::ReleaseSharedBuffers()
{
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->ReleaseSharedBuffers();
        return;
    }
    m_Client.WriteDynamicVBOEndFrame();
}
