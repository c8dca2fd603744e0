#pragma once
// The render thread client's dynamic VBO: its chunks are plain memory of the main thread, and
// releasing one sends its bytes through the command stream for the worker to write into the real
// device's dynamic VBO and draw from there. While the client does not write commands (no render
// thread, or the main thread holds the device) every call goes to the real device's dynamic VBO.
// The client's thread only.

#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include <cstdint>

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override;

    bool GetChunkImpl(uint32_t vertexStride, uint32_t maxVertices, uint32_t indexSize, uint32_t maxIndices, int topology, void** outVertices, void** outIndices) override;
    // Sends nothing without vertices, or when indices were asked for and none written.
    void ReleaseChunk(uint32_t vertices, uint32_t indices) override;
    void DrawChunk(VertexDeclaration* declaration) override;
    void ReleaseSharedBuffers() override;

private:
    // Temporary memory of a chunk, 32-byte aligned; freed when the chunk is released.
    struct Scratch
    {
        uint8_t* data = nullptr;
        size_t capacity = 0;
        bool Reserve(size_t size);
        void Free();
    };
    DynamicVBO* RealVBO() const;

    GfxDeviceClient& m_Client;
    Scratch m_Vertices;
    Scratch m_Indices;
    uint32_t m_VertexStride = 0;
    uint32_t m_IndexSize = 0;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    int32_t m_Topology = -1;
    bool m_LastChunkSent = false;
};
