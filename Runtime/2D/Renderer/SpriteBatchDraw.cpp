#include "Runtime/2D/Renderer/SpriteBatchDraw.h"

#include "Runtime/2D/Renderer/SpriteBatching.h"
#include "Runtime/2D/Renderer/SpriteNodeDraw.h"
#include "Runtime/2D/Renderer/SpriteNodeDrawState.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SpriteMaskStencil.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Renderer/SpriteRenderer.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/PrefetchForRead.h"

#include <cstring>

namespace SpriteBatchDrawDetail
{
    constexpr uint32_t kNodeAhead = 8;

    const SpriteNodeData* DataOf(const RenderNodeQueue& queue, uint32_t index)
    {
        return static_cast<const SpriteNodeData*>(queue.GetNode(index).customData);
    }

    VertexDeclaration* DeclarationFor(GfxDevice& device, uint32_t outputChannels)
    {
        ChannelInfo layout[kShaderChannelCount];
        BuildChannelLayout(layout, outputChannels, 0);
        MeshVertexFormat* format = GetMeshVertexFormatManager().GetVertexFormat(layout);
        return format != nullptr ? format->GetVertexDeclaration(device, outputChannels) : nullptr;
    }

    // One group: its job data, chunks, job and draw; false (nothing scheduled) when any is
    // missing. The job frees the data. The meshes' references for the job are taken before it
    // starts, counted per mesh (a run cycles through an atlas page's few hundred sprites, and an
    // atomic add a sprite waited on lines the jobs had read), and counted into held for the end.
    void DrawGroup(GfxDevice& device, const SpriteNodeData* const* sprites, const Matrix4x4f* matrices, const uint32_t* colors, const SpriteBatchGroupPlan& group,
                   const SpriteBatchBlockPlan* blocks, uint32_t outputChannels, VertexDeclaration* declaration, RenderNodePairReleases& held)
    {
        const uint32_t stride = GetSpriteBatchStride(outputChannels);
        SpriteBatchJobData* data = AllocateSpriteBatchJobData(group.blockCount);
        if (data == nullptr)
            return;
        {
            RenderNodePairReferences taken;
            FillSpriteBatchJobData(*data, sprites, matrices, colors, group, blocks, outputChannels, taken);
        }
        for (uint32_t b = 0; b < group.blockCount; ++b)
            for (uint32_t s = 0; s < blocks[group.firstBlock + b].spriteCount; ++s)
                held.Add(sprites[blocks[group.firstBlock + b].firstSprite + s]->sharedData, nullptr);
        const DynamicBufferChunk vertices = GetDynamicBufferForTopology(device, kDynamicBufferVertices, group.vertexCount, stride);
        const DynamicBufferChunk indices = GetDynamicBufferForTopology(device, kDynamicBufferIndices, group.indexCount, sizeof(uint16_t));
        int job = IsDynamicBufferChunkUsable(vertices) && IsDynamicBufferChunkUsable(indices) ? device.AllocateGeometryJobIndex() : -1;
        if (job < 0)
        {
            FreeSpriteBatchJobData(data);
            return;
        }
        device.ScheduleDynamicGeometryJob(job, &SpriteBatchGeometryJob, &FreeSpriteBatchJobDataAfterJob, nullptr, data, int(group.blockCount), &vertices, &indices);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = 0;
        range.indexCount = group.indexCount;
        range.baseVertex = 0;
        range.firstVertex = 0;
        range.vertexCount = group.vertexCount;
        range.instanceCount = 1;
        device.DrawBuffersAfterGeometryJob(job, &vertices, stride, &indices, int(sizeof(uint16_t)), &range, 1, declaration);
    }
}

void DrawSpriteBatches(const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t count, uint32_t channelMask)
{
    using namespace SpriteBatchDrawDetail;
    if (count == 0 || !IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    const uint32_t outputChannels = GetSpriteOutputChannels(channelMask);
    const bool linear = device.GetActiveColorSpaceLinear();
    dynamic_array<const SpriteNodeData*> sprites(kMemTempAlloc);
    dynamic_array<Matrix4x4f> matrices(kMemTempAlloc);
    dynamic_array<uint32_t> colors(kMemTempAlloc);
    sprites.resize_uninitialized(count);
    matrices.resize_uninitialized(count);
    colors.resize_uninitialized(count);
    if (sprites.size() != count || matrices.size() != count || colors.size() != count)
        return;
    uint32_t kept = 0;
    // Sprites come in runs of one tint: the last tint's bytes are packed once for its run.
    ColorRGBAf packedTint;
    uint32_t packed = 0;
    bool anyPacked = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        // A node's matrix and sprite data are asked for a few nodes ahead: the run's nodes fill
        // more than the core's cache by now.
        if (i + kNodeAhead < count)
        {
            const RenderNode& ahead = queue.GetNode(nodeIndices[i + kNodeAhead]);
            PrefetchForRead(&ahead.worldMatrix, sizeof(Matrix4x4f));
            if (ahead.customData != nullptr)
                PrefetchForRead(ahead.customData, sizeof(SpriteNodeData));
        }
        const SpriteNodeData* data = DataOf(queue, nodeIndices[i]);
        if (data == nullptr || data->sharedData == nullptr)
            continue;
        if (!anyPacked || std::memcmp(&packedTint, &data->color, sizeof(ColorRGBAf)) != 0)
        {
            packedTint = data->color;
            packed = PackSpriteVertexColor(data->color, linear);
            anyPacked = true;
        }
        sprites[kept] = data;
        matrices[kept] = queue.GetNode(nodeIndices[i]).worldMatrix;
        colors[kept] = packed;
        ++kept;
    }
    sprites.resize_uninitialized(kept);
    matrices.resize_uninitialized(kept);
    colors.resize_uninitialized(kept);
    dynamic_array<SpriteBatchGroupPlan> groups(kMemTempAlloc);
    dynamic_array<SpriteBatchBlockPlan> blocks(kMemTempAlloc);
    PlanSpriteBatchGroups(sprites.data(), uint32_t(sprites.size()), ComputeSpriteBlockIndexBudget(GetJobQueueThreadCount()), groups, blocks);
    // The vertices are in world space.
    device.SetWorldMatrix(Matrix4x4f::identity);
    VertexDeclaration* declaration = DeclarationFor(device, outputChannels);
    // Every mesh a job reads, referenced until its job has ended.
    RenderNodePairReleases held;
    for (const SpriteBatchGroupPlan& group : groups)
        DrawGroup(device, sprites.data(), matrices.data(), colors.data(), group, blocks.data(), outputChannels, declaration, held);
    // Each draw ended its job: the geometry has been written.
    held.Flush();
}

void DrawSpriteRenderNodes(const RenderNodeQueue& queue, const uint32_t* nodeIndices, int32_t count, uint32_t channelMask, int32_t subsetIndex)
{
    using namespace SpriteBatchDrawDetail;
    if (count <= 0 || !IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    dynamic_array<const SpriteNodeData*> sprites(kMemTempAlloc);
    sprites.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const SpriteNodeData* data = DataOf(queue, nodeIndices[i]);
        if (data == nullptr || data->sharedData == nullptr)
            return;
        sprites.push_back(data);
    }
    ApplySpriteNodeProperties(device, queue.GetNode(nodeIndices[0]), subsetIndex);
    ApplySpriteColorAndFlip(device, ColorRGBAf(1, 1, 1, 1), false, false);
    const uint32_t requested = WidenSpriteChannelMask(channelMask);
    const uint32_t channelCount = CountChannels(requested);
    for (uint32_t first = 0; first < uint32_t(count);)
    {
        const SpriteNodeData& head = *sprites[first];
        if (!IsSpriteBatchable(*head.sharedData, channelCount))
        {
            DrawSpriteRenderNode(queue, nodeIndices[first], channelMask, subsetIndex);
            ++first;
            continue;
        }
        const uint32_t end = FindSpriteRunEnd(sprites.data(), uint32_t(count), first, requested, true);
        // Every run sets its interaction's state, so a run without masks follows one with them.
        SetSpriteMaskStencilState(device, SpriteRenderer::GetMaskStencilState(head.maskInteraction));
        DrawSpriteBatches(queue, nodeIndices + first, end - first, channelMask);
        first = end;
    }
}

void DrawSpriteRenderNodeBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask)
{
    if (batch.count == 0 || !IsGfxDeviceValid())
        return;
    if (!batch.dynamicBatching)
    {
        GfxDevice& device = GetGfxDevice();
        for (uint32_t i = 0; i < batch.count; ++i)
        {
            const RenderNode& node = queue.GetNode(batch.entries[i].nodeIndex);
            device.SetWorldMatrixAndType(node.worldMatrix, int(node.transformType));
            DrawSpriteRenderNode(queue, batch.entries[i].nodeIndex, channelMask, batch.entries[i].subMesh);
        }
        return;
    }
    dynamic_array<uint32_t> nodes(kMemTempAlloc);
    nodes.resize_uninitialized(batch.count);
    for (uint32_t i = 0; i < batch.count; ++i)
        nodes[i] = batch.entries[i].nodeIndex;
    DrawSpriteRenderNodes(queue, nodes.data(), int32_t(batch.count), channelMask, batch.entries[0].subMesh);
}
