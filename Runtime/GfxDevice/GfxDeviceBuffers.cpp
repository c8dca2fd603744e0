// The base device's buffers: the buffer list, the shared default vertex streams and quad index
// buffers, range updates and constant-buffer blocks.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/Jobs.h"

#include <cstdint>
#include <cstring>

namespace
{
    // The most quads that 16-bit indices can address: 4 * 16384 = 65536 vertices, with 65535 as
    // the highest index.
    constexpr int kSharedQuads16 = 16384;
    // Per vertex of default stream 0: position, colour and further channels as bytes.
    const uint8_t kDefaultStream0Vertex[20] = {
        0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00,
    };
    // Per vertex of default stream 1: a normal and a tangent.
    const float kDefaultStream1Vertex[7] = { 0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f };

    // Doubles from 1 until the value is reached: 0 and 1 give 1, 5 gives 8. The value must not
    // exceed 2^31, since the next shift would give 0 and the loop would not end; GetDynamicBuffer
    // starts from an int, which stays below that.
    uint32_t NextPowerOfTwo(uint32_t value)
    {
        uint32_t result = 1;
        while (result < value)
            result <<= 1;
        return result;
    }

    template<typename Index>
    void FillQuadIndices(Index* indices, int quadCount)
    {
        for (int q = 0; q < quadCount; ++q)
        {
            // Each quad owns four vertices in a row and is drawn as the triangles 0, 1, 2 and 0,
            // 2, 3 from its base. Quad 2 gives 8, 9, 10, 8, 10, 11.
            const Index base = static_cast<Index>(4 * q);
            Index* quad = indices + 6 * q;
            quad[0] = base;
            quad[1] = static_cast<Index>(base + 1);
            quad[2] = static_cast<Index>(base + 2);
            quad[3] = base;
            quad[4] = static_cast<Index>(base + 2);
            quad[5] = static_cast<Index>(base + 3);
        }
    }
}

// ---------------------------------------------------------------- buffer list
void GfxDevice::LinkBuffer(GfxBuffer* buffer)
{
    // m_BufferList is the fixed head of a ring and not a real entry, so it cannot be linked
    // itself.
    if (buffer == nullptr || buffer == m_BufferList || m_BufferList == nullptr)
        return;
    // A buffer that is already in the ring is taken out first, so linking again moves it to the
    // front.
    UnlinkBuffer(buffer);
    buffer->m_Next = m_BufferList->m_Next;
    buffer->m_Prev = m_BufferList;
    // Must come before the head's m_Next is replaced, because it reaches the old first buffer
    // through that pointer.
    m_BufferList->m_Next->m_Prev = buffer;
    m_BufferList->m_Next = buffer;
}

void GfxDevice::UnlinkBuffer(GfxBuffer* buffer)
{
    // A null m_Next is the mark of an unlinked buffer, which makes a second unlink harmless. In
    // the ring, linked buffers have non-null neighbours, so no end cases are needed.
    if (buffer == nullptr || buffer->m_Next == nullptr)
        return;
    buffer->m_Prev->m_Next = buffer->m_Next;
    buffer->m_Next->m_Prev = buffer->m_Prev;
    buffer->m_Prev = buffer->m_Next = nullptr;
}

bool GfxDevice::IsBufferLinked(const GfxBuffer* buffer) const
{
    return buffer != nullptr && buffer->m_Next != nullptr;
}

// ---------------------------------------------------------------- shared buffers
void GfxDevice::DeleteSharedBuffer(GfxBuffer*& buffer)
{
    if (buffer != nullptr)
        DeleteBuffer(buffer);
    // The parameter is a reference to the device's own pointer, so clearing it here lets the next
    // request build a new buffer.
    buffer = nullptr;
}

void GfxDevice::ReleaseSharedBuffers()
{
    ReleaseDynamicVBO();
    DestroyImmediateMode();
    DeleteSharedBuffer(m_DefaultStreams[0]);
    DeleteSharedBuffer(m_DefaultStreams[1]);
    DeleteSharedBuffer(m_QuadIndices16);
    DeleteSharedBuffer(m_QuadIndices32);
    // Must go to 0 with the buffer: with an old capacity left, GetQuadIndexBuffer would see no
    // need to build and return null.
    m_Quad32Capacity = 0;
}

// Creates each stream with a single vertex; later requests for more replace it.
void GfxDevice::CreateDefaultStreams()
{
    GetDynamicBuffer(0, 1);
    GetDynamicBuffer(1, 1);
}

// Returns a shared buffer with at least vertexCount copies of one default vertex. The device owns
// it, and a later, larger request for the same index deletes it, so callers should ask again
// instead of keeping the pointer.
GfxBuffer* GfxDevice::GetDynamicBuffer(int index, int vertexCount, int* stride)
{
    // Set first, so every path that returns null reports a stride of 0.
    if (stride != nullptr)
        *stride = 0;
    if (GetGraphicsCaps().disableDefaultVertexStreams || index < 0 || index > 1)
        return nullptr;
    const uint32_t vertexStride = index == 1 ? 28 : 20;
    // Rounding up keeps slowly growing counts from rebuilding each time: 5 vertices allocate 8,
    // and 6 to 8 then reuse them.
    const uint32_t count = NextPowerOfTwo(vertexCount < 1 ? 1u : static_cast<uint32_t>(vertexCount));
    // A buffer's size is 32-bit: a count whose bytes do not fit gets no stream.
    if (count > UINT32_MAX / vertexStride)
        return nullptr;
    GfxBuffer*& stream = m_DefaultStreams[index];
    // Only a stream that is too small is replaced; a larger one serves smaller requests.
    if (stream != nullptr && stream->GetSize() < count * vertexStride)
        DeleteSharedBuffer(stream);
    if (stream == nullptr)
    {
        uint8_t* data = static_cast<uint8_t*>(TRELM_MALLOC(m_MemLabel, count * vertexStride));
        if (data == nullptr)
            return nullptr;
        for (uint32_t v = 0; v < count; ++v)
        {
            if (index == 1)
                std::memcpy(data + v * vertexStride, kDefaultStream1Vertex, vertexStride);
            else
                std::memcpy(data + v * vertexStride, kDefaultStream0Vertex, vertexStride);
        }
        GfxBufferDesc desc;
        desc.size = count * vertexStride;
        desc.target = kGfxBufferTargetVertex;
        desc.usage = kGfxBufferUsageStatic;
        desc.stride = vertexStride;
        stream = CreateBuffer(desc);
        if (stream != nullptr)
            UpdateBuffer(stream, data, 0);
        TRELM_FREE(m_MemLabel, data);
    }
    if (stream != nullptr && stride != nullptr)
        *stride = static_cast<int>(vertexStride);
    return stream;
}

GfxBuffer* GfxDevice::BuildQuadIndexBuffer(int quadCount, bool wide)
{
    const uint32_t indexSize = wide ? 4 : 2;
    // Computed as size_t, so the product can be compared with the 32-bit limit before it is
    // narrowed for the descriptor. A wide quad takes 24 bytes.
    const size_t bytes = static_cast<size_t>(quadCount) * 6 * indexSize;
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    void* data = TRELM_MALLOC(m_MemLabel, bytes);
    if (data == nullptr)
        return nullptr;
    if (wide)
        FillQuadIndices(static_cast<uint32_t*>(data), quadCount);
    else
        FillQuadIndices(static_cast<uint16_t*>(data), quadCount);
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(bytes);
    desc.target = kGfxBufferTargetIndex;
    desc.usage = kGfxBufferUsageStatic;
    desc.stride = indexSize;
    GfxBuffer* buffer = CreateBuffer(desc);
    if (buffer != nullptr)
        UpdateBuffer(buffer, data, 0);
    TRELM_FREE(m_MemLabel, data);
    return buffer;
}

GfxBuffer* GfxDevice::GetQuadIndexBuffer(int quadCount)
{
    if (quadCount <= kSharedQuads16)
    {
        // Built at full size on first use, so any count up to the limit is served by this one
        // buffer.
        if (m_QuadIndices16 == nullptr)
            m_QuadIndices16 = BuildQuadIndexBuffer(kSharedQuads16, false);
        return m_QuadIndices16;
    }
    if (!GetGraphicsCaps().has32BitIndexBuffer)
        return nullptr;
    if (static_cast<uint32_t>(quadCount) > m_Quad32Capacity)
    {
        DeleteSharedBuffer(m_QuadIndices32);
        // Cleared before the build, so if that fails the capacity stays 0 and the next call tries
        // again.
        m_Quad32Capacity = 0;
        m_QuadIndices32 = BuildQuadIndexBuffer(quadCount, true);
        if (m_QuadIndices32 != nullptr)
            m_Quad32Capacity = static_cast<uint32_t>(quadCount);
    }
    return m_QuadIndices32;
}

// ---------------------------------------------------------------- buffer operations
void GfxDevice::UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRegion* regions, int count, size_t begin, size_t end, uint32_t)
{
    if (buffer == nullptr || end < begin)
        return;
    const size_t size = end - begin;
    // Maps the range once for all regions; the copies below use offsets from its start, not from
    // the start of the buffer.
    uint8_t* mapped = static_cast<uint8_t*>(BeginBufferWrite(buffer, begin, size));
    if (mapped == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // Regions are relative to the mapped range and must stay inside it.
        if (regions[i].size == 0 || regions[i].offset > size || regions[i].size > size - regions[i].offset)
            continue;
        // Reached only if the region fits. The test subtracts instead of adding offset and size,
        // which cannot overflow: in a range of 8, offset 5 with size 3 passes, while offset 6 with
        // size 4 fails because only 2 bytes remain.
        std::memcpy(mapped + regions[i].offset, regions[i].source, regions[i].size);
    }
    EndBufferWrite(buffer, size);
}

void GfxDevice::DrawBuffersDefaultTopology(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration)
{
    if (ranges == nullptr || rangeCount <= 0)
        return;
    // The caller's ranges are const, so the topology is filled in on temporary copies.
    dynamic_array<DrawBuffersRange> copies(kMemTempAlloc);
    copies.insert(copies.end(), ranges, ranges + rangeCount);
    for (DrawBuffersRange& range : copies)
        range.topology = indices != nullptr ? indices->GetTopology() : kPrimitiveQuads;
    DrawBuffers(indices, indices != nullptr ? int(indices->GetStride()) : 2, streams, streamCount, copies.data(), rangeCount, declaration);
}

// ---------------------------------------------------------------- constant-buffer blocks
void GfxDevice::AllocateConstantBufferData(void** blocks, const size_t* sizes, int count)
{
    // Temporary blocks aligned to 16 bytes. SubmitConstantBufferData frees them, so each
    // allocation needs a matching submit with the same count.
    for (int i = 0; i < count; ++i)
        blocks[i] = TRELM_MALLOC_ALIGNED(kMemTempAlloc, sizes[i], 16);
}

void GfxDevice::SubmitConstantBufferData(JobFence* fence, void** blocks, const uint64_t* keys, const size_t* sizes, int count)
{
    // Waits first, so that jobs still writing to the blocks are done before these are uploaded and
    // freed.
    if (fence != nullptr && !fence->IsNull())
        SyncFence(*fence);
    for (int i = 0; i < count; ++i)
    {
        // Only the low 32 bits of the key name the constant buffer.
        UpdateConstantBuffer(ConstantBufferID(uint32_t(keys[i])), blocks[i], sizes[i]);
        TRELM_FREE(kMemTempAlloc, blocks[i]);
        // Clears the caller's pointer, so it does not keep the address of a freed block.
        blocks[i] = nullptr;
    }
}
