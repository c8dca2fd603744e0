// The Metal device's batched draw (DrawBuffersWithState): every item's slice of per-item
// constants in one upload allocation, the instance arrays in another, then per item its winding,
// textures, geometry, per-draw data bindings and its draws, each through the stereo support
// (once, once per eye or instanced).

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/DrawBatchRecord.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalPipelines.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/GfxDeviceMetal"

namespace
{
    constexpr uint64_t kAlignment = 64;
    // Rounds up to the next multiple of 64 and leaves multiples alone: 0 gives 0, 16 gives 64, 64
    // gives 64 and 65 gives 128. The 64-bit arithmetic lets callers compare a total with
    // UINT32_MAX before narrowing it.
    uint64_t RoundUp(uint64_t value) { return (value + kAlignment - 1) / kAlignment * kAlignment; }

    // Per-draw data streams of a batch: instances, item constants, the item's own buffer.
    constexpr int kInstanceStream = 1, kConstantStream = 2, kItemBufferStream = 3;

    // Binds per-draw data at the stages and slots a binding word selects.
    void BindPerDraw(MetalBufferBindings& bindings, uint32_t word, int stream, uint32_t size, const MetalBufferAllocation& allocation, uint32_t offset)
    {
        if (IsDrawBatchBindingInUse(word))
            bindings.BindPerDrawData(1, DrawBatchBindingIndex(word), stream, size, allocation, offset);
        if (IsDrawBatchFragmentBindingInUse(word))
            bindings.BindPerDrawData(2, DrawBatchFragmentBindingIndex(word), stream, size, allocation, offset);
    }

    bool AnyStage(uint32_t word) { return IsDrawBatchBindingInUse(word) || IsDrawBatchFragmentBindingInUse(word); }

    // A null array counts as 0 bytes, which the draw loop reads as "not instanced". One factor is
    // widened first so that the product is not formed in 32 bits.
    uint64_t BytesOf(const DrawBatchInstances* instances) { return instances != nullptr ? uint64_t(instances->count) * instances->elementSize : 0; }
}

// Consumes part of the batch: the item array is freed before returning and the loop releases each
// item's instance array, so a caller that draws again needs new items. Ranges, geometries,
// textures and constant data are only read.
void GfxDeviceMetal::DrawBuffersWithState(const DrawBatchRecord& batch)
{
    // An item array that was allocated but holds no items still has to be freed here, because this
    // path never reaches the release at the end.
    if (batch.items == nullptr || batch.itemCount == 0)
    {
        FreeDrawBatchItems(batch.items);
        return;
    }
    MetalBufferBindings& bindings = GetBufferBindings();
    MetalScratchBuffer* upload = GetUploadScratch();

    // Item k's constants at k × the 64-aligned size; the extra room a back end may need after
    // them comes in the same allocation.
    const uint32_t constantWord = batch.bindings[kDrawBatchConstantData];
    // With 16 bytes of constants the stride is 64, so three items start at 0, 64 and 128 and take
    // 192 bytes before the extra room is added.
    const uint64_t constantStride = RoundUp(batch.constantDataSize);
    MetalBufferAllocation constants;
    const uint64_t constantBytes = constantStride * batch.itemCount + RoundUp(batch.extraConstantSize);
    // The size limit is tested on the 64-bit sum, before the narrowing casts below. When any
    // condition fails the items are still drawn, just without these constants bound.
    bool haveConstants = batch.constantDataSize != 0 && batch.constantData != nullptr && AnyStage(constantWord) && constantBytes <= UINT32_MAX;
    if (haveConstants)
    {
        uint8_t* target = upload != nullptr ? static_cast<uint8_t*>(upload->Allocate(uint32_t(constantBytes), &constants, uint32_t(kAlignment))) : nullptr;
        haveConstants = target != nullptr;
        // The source is packed at constantDataSize while the target advances by the aligned
        // stride, so one memcpy for the whole array would misplace every item after the first
        // whenever the two differ.
        for (uint32_t k = 0; haveConstants && k < batch.itemCount; ++k)
            std::memcpy(target + k * constantStride, static_cast<const uint8_t*>(batch.constantData) + size_t(k) * batch.constantDataSize, batch.constantDataSize);
    }

    // Instance arrays: each item's whole, 64-aligned, one after the other in one allocation. An
    // array's bytes fit 32 bits (DrawBatchInstances::Create), so none needs cutting into chunks.
    const uint32_t instanceWord = batch.bindings[kDrawBatchInstanceData];
    dynamic_array<uint32_t> instanceOffsets(kMemTempAlloc);
    MetalBufferAllocation instanceAllocation;
    uint8_t* instanceBytes = nullptr;
    if (AnyStage(instanceWord) && batch.instances != nullptr)
    {
        uint64_t total = 0;
        instanceOffsets.resize_uninitialized(batch.itemCount);
        for (uint32_t i = 0; i < batch.itemCount; ++i)
        {
            // Both values saturate instead of wrapping. Arrays of 80 and 10 bytes get offsets 0
            // and 128 and a total of 192; once the sum passes 32 bits, total sticks at UINT32_MAX
            // + 1, which the check after the loop still recognises as too large.
            instanceOffsets[i] = uint32_t(std::min<uint64_t>(total, UINT32_MAX));
            total = std::min<uint64_t>(total + RoundUp(BytesOf(batch.instances[i])), uint64_t(UINT32_MAX) + 1);
        }
        if (total > UINT32_MAX)
            TRELM_ERROR("Metal: batched draw's instance data is larger than one upload allocation (%llu bytes at least); its instanced items are not drawn",
                static_cast<unsigned long long>(total));
        else if (total != 0 && upload != nullptr)
            instanceBytes = static_cast<uint8_t*>(upload->Allocate(uint32_t(total), &instanceAllocation, uint32_t(kAlignment)));
        // An empty offset list doubles as the sign that no instance memory was obtained, so the
        // item loop never adds an offset to a null instanceBytes.
        if (instanceBytes == nullptr)
            instanceOffsets.clear();
    }

    BeforeDrawCall();
    StereoSupport& stereo = GetStereoSupport();
    const DrawBatchGeometry* geometry = nullptr;
    uint32_t nextGeometry = 0;
    // Running positions in the batch's shared range and texture arrays. Items store counts and no
    // start positions, so both must advance for every item, including those that are not drawn;
    // otherwise all later items would read their neighbours' entries.
    size_t range = 0, texture = 0;
    bool inverted = false;
    for (uint32_t i = 0; i < batch.itemCount; ++i)
    {
        const DrawBatchItem& item = batch.items[i];
        const bool invert = (item.flags & kDrawBatchItemInvertCulling) != 0;
        // The first item sets the winding whatever it is, since the state left by earlier draws is
        // not known here; after that only a change costs a call.
        if (i == 0 || invert != inverted)
            SetInvertCulling(invert);
        inverted = invert;
        bool texturesSet = false;
        if (item.textureCount != 0 && batch.textures != nullptr)
        {
            SetTextures(1, item.textureCount, batch.textures + texture);
            texturesSet = true;
        }
        texture += item.textureCount;
        // An item without this flag keeps the geometry of the item before it. A flag beyond the
        // last geometry gives null, and items are then skipped until another flag finds one.
        if ((item.flags & kDrawBatchItemNextGeometry) != 0)
            geometry = nextGeometry < batch.geometryCount && batch.geometries != nullptr ? &batch.geometries[nextGeometry++] : nullptr;
        const DrawBuffersRange* records = batch.ranges != nullptr ? batch.ranges + range : nullptr;
        range += item.drawCount;
        const size_t ownTextures = (item.flags & kDrawBatchItemOwnConstants) != 0 ? item.ownTextureCount : 0;
        DrawBatchInstances* held = batch.instances != nullptr ? batch.instances[i] : nullptr;

        uint32_t strides[kVertexStreamCount] = {};
        const int streamCount = geometry != nullptr ? std::clamp(geometry->streamCount, 0, int(kVertexStreamCount)) : 0;
        for (int s = 0; s < streamCount; ++s)
            strides[s] = geometry->streams[s].stride;
        metal::PipeKey key;
        // The cheap tests come first, so SetupDrawState runs only for an item that has something
        // to draw. An item that fails here still advances the texture position and releases its
        // instances below.
        const bool drawable = geometry != nullptr && geometry->declaration != nullptr && records != nullptr && item.drawCount != 0
            && SetupDrawState(geometry->declaration, strides, streamCount, false, key);
        if (drawable)
        {
            bool bound = false;
            if (haveConstants)
            {
                // Item 2 with a stride of 64 binds at offset 128. The cast cannot lose bits,
                // because the whole allocation was checked against UINT32_MAX above.
                BindPerDraw(bindings, constantWord, kConstantStream, batch.constantDataSize, constants, uint32_t(i * constantStride));
                bound = true;
            }
            if ((item.flags & kDrawBatchItemOwnConstants) != 0)
            {
                BufferMetal* own = static_cast<BufferMetal*>(item.constantBuffer);
                if (own != nullptr && own->GetAllocation().buffer)
                {
                    // Stamps the buffer as used by this frame, as BufferOffset does for the vertex
                    // and index buffers of the draws.
                    own->GetAllocationForUpdate().frame = GetMetalCurrentFrame();
                    BindPerDraw(bindings, batch.bindings[kDrawBatchItemBuffer], kItemBufferStream, uint32_t(own->GetDesc().size), own->GetAllocation(),
                        uint32_t(own->GetDataOffset()));
                    bound = true;
                }
                if (ownTextures != 0 && batch.textures != nullptr)
                {
                    // The item's own textures lie directly behind its shared ones: the position
                    // has already moved past textureCount entries and moves past these at the end
                    // of the iteration.
                    SetTextures(0, int(ownTextures), batch.textures + texture);
                    texturesSet = true;
                }
            }
            MTLRenderCommandEncoder* encoder = GetCommandState().m_RenderEncoder.get();
            if (texturesSet && encoder != nullptr)
                m_TextureBindings.ApplyRenderBindings(*encoder, false);
            const VertexStreamSource* streams = geometry->streams;
            if (i < instanceOffsets.size() && BytesOf(held) != 0)
            {
                // One draw record, drawn with the array's elements as instances.
                const uint32_t bytes = uint32_t(BytesOf(held)), offset = instanceOffsets[i];
                // Room was reserved for every item's array, but the bytes are copied only for an
                // item that reaches its draw.
                std::memcpy(instanceBytes + offset, held->GetData(), bytes);
                BindPerDraw(bindings, instanceWord, kInstanceStream, bytes, instanceAllocation, offset);
                bindings.BindWrittenConstantBuffers();
                DrawBuffersRange record = records[0];
                record.instanceCount = held->count;
                stereo.DrawStereo([&](bool instanced) { DrawRanges(key, geometry->indexBuffer, geometry->indexSize, streams, streamCount, &record, 1, instanced ? 1 : 0); });
            }
            else
            {
                if (bound)
                    bindings.BindWrittenConstantBuffers();
                // In instanced stereo the shift of 1 doubles each range's instance count;
                // otherwise the counts stay as they are, and drawing per eye runs the lambda
                // twice.
                stereo.DrawStereo([&](bool instanced) {
                    DrawRanges(key, geometry->indexBuffer, geometry->indexSize, streams, streamCount, records, int(item.drawCount), instanced ? 1 : 0);
                });
            }
        }
        texture += ownTextures;
        // Released whether or not the item was drawn. The draw reads the copy in the upload
        // allocation, so the array itself is no longer needed.
        if (held != nullptr)
            held->Release();
    }
    FreeDrawBatchItems(batch.items);
    stereo.EndStereoPass();
}
