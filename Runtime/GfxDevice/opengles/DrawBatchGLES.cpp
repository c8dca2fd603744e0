// The OpenGL ES device's batched draw (DrawBuffersWithState): the items' constant data in one
// pooled uniform buffer at the driver's offset alignment, their instance arrays cut into chunks
// a uniform block can hold in a second one, then per item its winding, textures, geometry and
// buffer ranges and its draws.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/DrawBatchRecord.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace
{
    // A run of one item's instance elements that is drawn with one uniform range. Chunks are
    // pushed in item order, so the draw loop can walk them with a single cursor.
    struct InstanceChunk
    {
        uint32_t item;
        uint32_t first;  // element
        uint32_t count;
        int64_t offset;  // in the instance buffer
    };

    // Rounds up to a multiple of alignment by division, so alignment need not be a power of two
    // but must not be 0. With alignment 256, 0 stays 0, 16 gives 256 and 257 gives 512.
    int64_t AlignUp(int64_t value, int64_t alignment)
    {
        return (value + alignment - 1) / alignment * alignment;
    }

    // Accepts null, and skips a buffer that has no data buffer behind it.
    void MarkBound(GfxBuffer* buffer)
    {
        if (buffer == nullptr)
            return;
        if (DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer())
            data->MarkBound();
    }

    // A pooled uniform buffer holding size bytes of staging; null without data.
    DataBufferGLES* UploadPooled(const dynamic_array<uint8_t>& staging)
    {
        // Null stands for "nothing to bind" in the draw loop, which tests the pointer before each
        // range it binds.
        if (staging.empty())
            return nullptr;
        DataBufferGLES* buffer = DataBuffersGLES::Get().Acquire(int64_t(staging.size()), kDataBufferDynamicConstant, false);
        if (buffer != nullptr)
            buffer->Upload(0, int64_t(staging.size()), staging.data());
        return buffer;
    }

    // The buffer is marked while this code still holds it, since Release gives up the hold. Null,
    // from an empty staging array or a failed Acquire, is accepted.
    void ReturnPooled(DataBufferGLES* buffer)
    {
        if (buffer == nullptr)
            return;
        buffer->MarkBound();
        buffer->Release();
    }
}

void GfxDeviceGLES::DrawBuffersWithState(const DrawBatchRecord& batch)
{
    if (batch.items == nullptr || batch.itemCount == 0)
    {
        // The call owns batch.items on this path as well, so they are freed even when there is
        // nothing to draw.
        FreeDrawBatchItems(batch.items);
        return;
    }
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // At least 1, because AlignUp divides by it.
    const int64_t alignment = std::max(1, gles.uniformBufferOffsetAlignment);

    // Every item's constant data in one buffer, each slice at an aligned offset.
    const bool constantsInUse = IsDrawBatchBindingInUse(batch.bindings[kDrawBatchConstantData]) && batch.constantDataSize != 0 && batch.constantData != nullptr;
    // Distance between two items' slices: 16 bytes of data at alignment 256 give a stride of 256,
    // at alignment 16 a stride of 16.
    const int64_t constantStride = AlignUp(batch.constantDataSize, alignment);
    dynamic_array<uint8_t> staging(kMemTempAlloc);
    if (constantsInUse)
    {
        const uint8_t* source = static_cast<const uint8_t*>(batch.constantData);
        // The last slice carries no padding: three items of 16 bytes at stride 256 take 16 + 256 *
        // 2 = 528 bytes.
        staging.resize_initialized(size_t(batch.constantDataSize + constantStride * (batch.itemCount - 1)), 0);
        // Source slices are tightly packed, so when the stride adds no padding one copy moves them
        // all.
        if (constantStride == batch.constantDataSize)
            std::memcpy(staging.data(), source, size_t(batch.constantDataSize) * batch.itemCount);
        else
            for (uint32_t i = 0; i < batch.itemCount; ++i)
                std::memcpy(staging.data() + size_t(constantStride) * i, source + size_t(batch.constantDataSize) * i, batch.constantDataSize);
    }
    DataBufferGLES* constants = UploadPooled(staging);

    // Instance arrays in chunks one uniform block holds (128 instances at most on Adreno).
    dynamic_array<InstanceChunk> chunks(kMemTempAlloc);
    // The constants are uploaded by now, so the array can be reused. It must be emptied, or
    // UploadPooled would upload the constants again when no instance data follows.
    staging.clear();
    const bool instancesInUse = IsDrawBatchBindingInUse(batch.bindings[kDrawBatchInstanceData]) && batch.instances != nullptr;
    if (instancesInUse)
    {
        // Two passes: the first lays out the chunks and finds the total size, the second copies
        // once the staging array has that size.
        int64_t size = 0;
        for (uint32_t i = 0; i < batch.itemCount; ++i)
        {
            const DrawBatchInstances* instances = batch.instances[i];
            if (instances == nullptr || instances->elementSize == 0 || instances->count == 0)
                continue;
            // The inner max keeps a negative limit from turning into a huge unsigned number, and
            // the outer one keeps the step of the loop below above 0. A 32-byte block with 16-byte
            // elements gives 2.
            uint32_t perChunk = std::max<uint32_t>(1, uint32_t(std::max(0, gles.maxUniformBlockSize)) / instances->elementSize);
            if (gles.adrenoLimit > 0)
                perChunk = std::min(perChunk, uint32_t(gles.adrenoLimit));
            for (uint32_t first = 0; first < instances->count; first += perChunk)
            {
                // The last chunk takes the remainder: 5 elements at 2 per chunk give counts 2, 2
                // and 1.
                const uint32_t count = std::min(perChunk, instances->count - first);
                // Each chunk is bound as a range of its own, so it must start at an aligned
                // offset. Those three chunks of 16-byte elements lie at 0, 256 and 512 with
                // alignment 256.
                const int64_t offset = AlignUp(size, alignment);
                chunks.push_back({ i, first, count, offset });
                size = offset + int64_t(count) * instances->elementSize;
            }
        }
        staging.resize_initialized(size_t(size), 0);
        for (const InstanceChunk& chunk : chunks)
        {
            const DrawBatchInstances& instances = *batch.instances[chunk.item];
            std::memcpy(staging.data() + chunk.offset, instances.GetData() + size_t(chunk.first) * instances.elementSize, size_t(chunk.count) * instances.elementSize);
        }
    }
    DataBufferGLES* instanceBuffer = UploadPooled(staging);

    BeforeDrawCall();
    const bool baseVertexDraws = gles.hasDrawBaseVertex;
    const uint32_t inputMask = m_CurrentProgram != nullptr ? m_CurrentProgram->GetVertexInputMask() : 0;
    const DrawBatchGeometry* geometry = nullptr;
    uint32_t nextGeometry = 0;
    // Items store counts but no offsets, so these cursors must move past every item's share, drawn
    // or not, or later items would read their neighbours' entries.
    size_t range = 0, texture = 0, chunk = 0;
    bool inverted = false;
    for (uint32_t i = 0; i < batch.itemCount; ++i)
    {
        const DrawBatchItem& item = batch.items[i];
        const bool invert = (item.flags & kDrawBatchItemInvertCulling) != 0;
        // The winding set before the batch is not known here, so the first item always sets it.
        // Later items set it only on a change.
        if (i == 0 || invert != inverted)
            SetInvertCulling(invert);
        inverted = invert;
        if (item.textureCount != 0 && batch.textures != nullptr)
            SetTextures(2, item.textureCount, batch.textures + texture);
        texture += item.textureCount;
        // An item without the flag keeps the geometry of the item before it. Running out of
        // geometries gives null, which makes the item undrawable below.
        if ((item.flags & kDrawBatchItemNextGeometry) != 0)
            geometry = nextGeometry < batch.geometryCount && batch.geometries != nullptr ? &batch.geometries[nextGeometry++] : nullptr;
        const DrawBuffersRange* records = batch.ranges != nullptr ? batch.ranges + range : nullptr;
        range += item.drawCount;
        if (constants != nullptr)
            m_Api.BindUniformBufferRange(DrawBatchBindingIndex(batch.bindings[kDrawBatchConstantData]), constants->GetName(), GLintptr(constantStride * i), GLsizeiptr(batch.constantDataSize));
        // The item's own textures follow its shared ones in batch.textures, so this cursor step
        // must come after the one above.
        if ((item.flags & kDrawBatchItemOwnConstants) != 0)
        {
            if (IsDrawBatchBindingInUse(batch.bindings[kDrawBatchItemBuffer]) && item.constantBuffer != nullptr)
                if (DataBufferGLES* data = static_cast<BufferGLES*>(item.constantBuffer)->GetDataBuffer())
                {
                    m_Api.BindUniformBuffer(DrawBatchBindingIndex(batch.bindings[kDrawBatchItemBuffer]), data->GetName());
                    data->MarkBound();
                }
            if (item.ownTextureCount != 0 && batch.textures != nullptr)
                SetTextures(1, item.ownTextureCount, batch.textures + texture);
            texture += item.ownTextureCount;
        }
        // The batch's hold is kept apart from the pointer used for drawing, because it is released
        // below even if the instance data is not used.
        DrawBatchInstances* held = batch.instances != nullptr ? batch.instances[i] : nullptr;
        DrawBatchInstances* instances = instancesInUse && instanceBuffer != nullptr ? held : nullptr;
        const bool drawable = geometry != nullptr && geometry->declaration != nullptr && records != nullptr && item.drawCount != 0;
        if (drawable)
        {
            int attributeRange = 0;
            // The attributes must cover the furthest vertex that any of the item's records
            // reaches, so the largest count wins: records of 4 and 8 vertices give 8.
            for (uint32_t r = 0; r < item.drawCount; ++r)
                attributeRange = std::max(attributeRange, int(records[r].vertexCount));
            const VertexChannelsInfo& channels = static_cast<VertexDeclarationGLES*>(geometry->declaration)->channels;
            // With base vertex draws one binding at base 0 serves all of the item's records.
            if (baseVertexDraws)
                BindVertexAttributes(*this, inputMask, channels, geometry->streams, geometry->streamCount, 0, attributeRange);
            if (instances != nullptr)
            {
                // One draw record, drawn once per chunk with the chunk's elements as instances.
                for (; chunk < chunks.size() && chunks[chunk].item == i; ++chunk)
                {
                    const InstanceChunk& part = chunks[chunk];
                    m_Api.BindUniformBufferRange(DrawBatchBindingIndex(batch.bindings[kDrawBatchInstanceData]), instanceBuffer->GetName(), GLintptr(part.offset),
                        GLsizeiptr(int64_t(part.count) * instances->elementSize));
                    // A copy, since the batch's records are const and the instance count differs
                    // from chunk to chunk.
                    DrawBuffersRange record = records[0];
                    record.instanceCount = part.count;
                    GetStereoSupport().DrawStereo([&](bool stereoInstancing) {
                        DrawBuffersStereo(geometry->indexBuffer, geometry->indexSize, geometry->streams, geometry->streamCount, &record, 1, geometry->declaration, attributeRange, stereoInstancing);
                    });
                }
            }
            else
                GetStereoSupport().DrawStereo([&](bool stereoInstancing) {
                    DrawBuffersStereo(geometry->indexBuffer, geometry->indexSize, geometry->streams, geometry->streamCount, records, item.drawCount, geometry->declaration,
                        attributeRange, stereoInstancing);
                });
            MarkBound(geometry->indexBuffer);
            for (int s = 0; s < geometry->streamCount; ++s)
                MarkBound(geometry->streams[s].buffer);
        }
        // Passes over chunks the item did not draw, for instance without geometry. The cursor
        // would otherwise stay on this item and later items would find no chunks.
        while (chunk < chunks.size() && chunks[chunk].item == i)
            ++chunk;
        // Drops the hold the batch had on this item's array. A caller that wants to read the array
        // afterwards needs a hold of its own.
        if (held != nullptr)
            held->Release();
    }
    m_ConstantBuffers.MarkAllBound();
    GetStereoSupport().EndStereoPass();
    // The pooled buffers go back only after the last draw that reads them.
    ReturnPooled(constants);
    ReturnPooled(instanceBuffer);
    // The items are gone after the call, so a caller must allocate new ones for its next batch.
    FreeDrawBatchItems(batch.items);
}
