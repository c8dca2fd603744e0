// Immediate mode over the device's dynamic VBO. A chunk holds 768 vertices, a multiple of 2, 3
// and 4, so lists of lines, triangles and quads split on primitive boundaries; a triangle strip
// goes on in the next chunk from its last two vertices; a line strip loses the segment between.
#include "Runtime/GfxDevice/DrawImmediate.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBOHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/DrawImmediate"

namespace DrawImmediateDetail
{
    constexpr uint32_t kStride = sizeof(ImmediateVertexData);
    constexpr uint8_t kFloat = 0;
    // Channel, offset and dimension of the immediate vertex's channels: position, normal,
    // colour and texture coordinates 0 to 3 (no tangent).
    struct ChannelPlace
    {
        int channel;
        uint8_t offset;
        uint8_t dimension;
    };
    // The channel number serves twice: as the bit tested in the mask and as the index into the
    // layout's channels. Channel 2 has no row, so its bit in a mask changes nothing.
    constexpr ChannelPlace kPlaces[] = {
        { 0, offsetof(ImmediateVertexData, position), 3 },
        { 1, offsetof(ImmediateVertexData, normal), 3 },
        { 3, offsetof(ImmediateVertexData, color), 4 },
        { 4, offsetof(ImmediateVertexData, texCoords[0]), 3 },
        { 5, offsetof(ImmediateVertexData, texCoords[1]), 3 },
        { 6, offsetof(ImmediateVertexData, texCoords[2]), 3 },
        { 7, offsetof(ImmediateVertexData, texCoords[3]), 3 },
    };
    static_assert(offsetof(ImmediateVertexData, color) == 24 && offsetof(ImmediateVertexData, texCoords[3]) == 76, "the immediate vertex layout");
}

// Describes the fixed 88-byte vertex, not a packed one: offsets stay the same whatever the mask
// leaves out. Mask 0x9 (bits 0 and 3) gives position, 3 floats at offset 0, and colour, 4 floats
// at offset 24; the other channels stay zero.
VertexChannelsInfo ImmediateModeState::ChannelsForMask(uint32_t channelMask)
{
    using namespace DrawImmediateDetail;
    VertexChannelsInfo info;
    std::memset(&info, 0, sizeof(info));
    for (const ChannelPlace& place : kPlaces)
        if ((channelMask >> place.channel) & 1u)
            info.channels[place.channel] = VertexChannelDesc{ 0, place.offset, kFloat, place.dimension };
    return info;
}

ImmediateModeState::ImmediateModeState(GfxDevice& device) : m_Device(device)
{
    ResetVertex();
    m_Saved = m_Current;
}

void ImmediateModeState::ResetVertex()
{
    std::memset(&m_Current, 0, sizeof(m_Current));
    for (float& channel : m_Current.color)
        channel = 1.0f;
}

// Clears the old chunk's pointers and count first, so that on each failure path the cursor stays
// null and IsOpen() is false. Vertex() and End() then do nothing until a later Begin() gets a
// chunk.
bool ImmediateModeState::OpenChunk()
{
    m_Cursor = nullptr;
    m_ChunkVertices = m_ChunkIndices = nullptr;
    m_Count = 0;
    const DynamicVBOHooks& hooks = GetDynamicVBOHooks();
    DynamicVBO* vbo = m_Device.GetDynamicVBO();
    if (vbo == nullptr || hooks.getChunk == nullptr)
        return false;
    // Topology goes in with the request, so m_Topology must be set before this call, as Begin()
    // does. A call that reports success without vertex memory counts as a failure.
    if (!hooks.getChunk(*vbo, DrawImmediateDetail::kStride, kChunkVertices, 2, 0, m_Topology, &m_ChunkVertices, &m_ChunkIndices) || m_ChunkVertices == nullptr)
    {
        m_ChunkVertices = m_ChunkIndices = nullptr;
        return false;
    }
    m_Cursor = static_cast<uint8_t*>(m_ChunkVertices);
    return true;
}

// A second Begin() before End() is ignored, keeping the open primitive's topology and mask.
// Attributes set before Begin() are lost, because the current vertex is reset here.
void ImmediateModeState::Begin(int topology, uint32_t channelMask)
{
    if (IsOpen())
        return;
    m_Topology = topology;
    m_ChannelMask = channelMask;
    ResetVertex();
    OpenChunk();
}

void ImmediateModeState::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeState::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeState::TexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 4; ++unit)
        TexCoord(unit, x, y, z);
}

void ImmediateModeState::TexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 3)
        return;
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

// Copies the whole vertex, including channels outside the mask, because the stride is fixed. It
// checks neither the cursor nor the room left: the caller makes sure that a chunk is open and not
// full.
void ImmediateModeState::Append(const ImmediateVertexData& vertex)
{
    std::memcpy(m_Cursor, &vertex, sizeof(vertex));
    m_Cursor += sizeof(vertex);
    ++m_Count;
}

// The position completes a vertex: the normal, colour and texture coordinates set last are written
// with it and stay in force for the following vertices, across chunks too.
void ImmediateModeState::Vertex(float x, float y, float z)
{
    if (!IsOpen())
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    Append(m_Current);
    // m_Count already includes this vertex, so 767 means the last but one of the chunk. It is kept
    // in m_Saved because the next call overwrites m_Current.
    if (m_Count == kChunkVertices - 1 && m_Topology == kPrimitiveTriangleStrip)
        m_Saved = m_Current;
    if (m_Count < kChunkVertices)
        return;
    // Submitting as soon as the chunk is full keeps a free place for the next Append(). The
    // strip's new chunk starts with vertices 767 and 768, so vertex 769 forms the triangle it
    // would have formed in one long strip. As 766 triangles came before, an even number, the
    // winding order also carries on unchanged.
    Submit();
    if (OpenChunk() && m_Topology == kPrimitiveTriangleStrip)
    {
        Append(m_Saved);
        Append(m_Current);
    }
}

void ImmediateModeState::End()
{
    if (IsOpen())
        Submit();
}

// Hands the chunk back with the number of vertices really written, then draws it. The state is
// closed afterwards, so a strip or list that goes on needs OpenChunk() again.
void ImmediateModeState::Submit()
{
    // Taken before m_Count is cleared below. Too few vertices for one primitive give 0 and no
    // draw, as when a strip ends exactly at a chunk's end and the new chunk holds just the two
    // repeated vertices.
    const uint64_t primitives = GfxPrimitiveCount(m_Topology, m_Count);
    bool failed = false;
    if (!m_Device.IsShaderActive(1))
    {
        TRELM_ERROR("GL.End requires material.SetPass before!");
        failed = true;
    }
    VertexDeclaration* declaration = m_Device.GetVertexDeclarationCached(ChannelsForMask(m_ChannelMask), 1);
    const DynamicVBOHooks& hooks = GetDynamicVBOHooks();
    // The chunk came from these hooks: they are installed.
    DynamicVBO& vbo = *m_Device.GetDynamicVBO();
    // The release comes before the draw and also happens when nothing is drawn, so that no chunk
    // stays open after an error.
    hooks.releaseChunk(vbo, m_Count, 0);
    if (primitives > 0 && !failed)
        hooks.drawChunk(vbo, declaration);
    m_ChunkVertices = m_ChunkIndices = nullptr;
    m_Cursor = nullptr;
    m_Count = 0;
}

// ---------------------------------------------------------------- the device's operations
void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    // Without an immediate mode object, after DestroyImmediateMode() for instance, this and the
    // operations below do nothing.
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->Normal(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->TexCoordAll(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->TexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateBegin(int topology, int channelMask)
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->Begin(topology, uint32_t(channelMask));
}

void GfxDevice::ImmediateEnd()
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->End();
}

void GfxDevice::CreateImmediateMode()
{
    // The object keeps a reference to this device and must not outlive it.
    m_ImmediateMode = TRELM_NEW(ImmediateModeState, kMemGfxDevice)(*this);
}

void GfxDevice::DestroyImmediateMode()
{
    TRELM_DELETE(m_ImmediateMode, kMemGfxDevice);
    m_ImmediateMode = nullptr;
}
