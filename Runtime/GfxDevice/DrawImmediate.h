#pragma once
// Immediate mode: begin, one call per vertex attribute, end, written into the device's dynamic
// VBO in chunks of at most 768 vertices. The base device owns one ImmediateModeState (made by
// its constructor, freed by ReleaseSharedBuffers); no back end overrides the operations. The
// device's thread only.

#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstdint>

class GfxDevice;
class VertexDeclaration;

// The vertex written into the dynamic VBO, 88 bytes.
struct ImmediateVertexData
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexData) == 88, "an immediate vertex is 88 bytes");

class ImmediateModeState
{
public:
    static constexpr uint32_t kChunkVertices = 768;

    explicit ImmediateModeState(GfxDevice& device);

    // Position and normal 0, colour white, texture coordinates 0.
    void ResetVertex();
    void Begin(int topology, uint32_t channelMask);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    void TexCoordAll(float x, float y, float z);
    void TexCoord(int unit, float x, float y, float z);
    void Vertex(float x, float y, float z);
    void End();

    bool IsOpen() const { return m_Cursor != nullptr; }
    int GetTopology() const { return m_Topology; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    // The layout of the channels of the mask (bit i: channel i) inside the immediate vertex.
    static VertexChannelsInfo ChannelsForMask(uint32_t channelMask);

private:
    bool OpenChunk();
    void Submit();
    void Append(const ImmediateVertexData& vertex);

    GfxDevice& m_Device;
    uint32_t m_ChannelMask = 0;
    uint8_t* m_Cursor = nullptr; // null: no primitive open
    void* m_ChunkVertices = nullptr;
    void* m_ChunkIndices = nullptr;
    ImmediateVertexData m_Current;
    // The 767th vertex of a strip, repeated at the start of the next chunk.
    ImmediateVertexData m_Saved;
    int32_t m_Topology = 0;
    uint32_t m_Count = 0;
};
