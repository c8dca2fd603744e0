#include "Runtime/2D/Renderer/SpriteBatchDraw.h"

#include "Runtime/2D/Renderer/SpriteBatching.h"
#include "Runtime/2D/Renderer/SpriteNodeDraw.h"
#include "Runtime/2D/Renderer/SpriteNodeDrawState.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/2D/Masking/SpriteMaskStencil.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/PrefetchForRead.h"


namespace SpriteBatchDrawDetail
{
    constexpr uint32_t kNodeAhead = 8;

    const SpriteNodeData* DataOf(const RenderNodeQueue& queue, uint32_t index)
    {
        return static_cast<const SpriteNodeData*>(queue.GetNode(index).customData);
    }

    VertexDeclaration* DeclarationFor(GfxDevice& device, uint32_t outputChannels)
    {
        ChannelInfo layout[kShaderChannelCount] = {};
        BuildChannelLayout(layout, outputChannels, 0);
        MeshVertexFormat* format = GetMeshVertexFormatManager().GetVertexFormat(layout);
        return format != nullptr ? format->GetVertexDeclaration(device, outputChannels) : nullptr;
    }

    // The sprites of a run and where their nodes' matrices are, gathered in one walk of the
    // nodes (the geometry job reads the matrices there).
    struct SpriteRunNodes
    {
        dynamic_array<const SpriteNodeData*> sprites{ kMemTempAlloc };
        dynamic_array<const Matrix4x4f*> matrices{ kMemTempAlloc };

        bool Resize(uint32_t count)
        {
            sprites.resize_uninitialized(count);
            matrices.resize_uninitialized(count);
            return sprites.size() == count && matrices.size() == count;
        }

        // The node's sprite and matrix at slot; false for a node without a sprite to draw.
        bool Set(const RenderNode& node, uint32_t slot)
        {
            const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.customData);
            if (data == nullptr || data->sharedData == nullptr)
                return false;
            sprites[slot] = data;
            matrices[slot] = &node.worldMatrix;
            return true;
        }
    };

    // A node's sprite data is asked for a few nodes ahead of its gathering: the run's nodes fill
    // more than the core's cache by now.
    void PrefetchSpriteOf(const RenderNode& node)
    {
        if (node.customData != nullptr)
            PrefetchForRead(node.customData, sizeof(SpriteNodeData));
    }

    // One group: its job data, chunks, job and draw; false (nothing scheduled) when any is
    // missing. The job frees the data. The meshes' references for the job are taken before it
    // starts, counted per mesh (a run cycles through an atlas page's few hundred sprites, and an
    // atomic add a sprite waited on lines the jobs had read), and held until the device has run
    // it.
    void DrawGroup(GfxDevice& device, const SpriteNodeData* const* sprites, const Matrix4x4f* const* matrices, SpriteTintPacker& tints,
                   const SpriteBatchGroupPlan& group, const SpriteBatchBlockPlan* blocks, uint32_t outputChannels, VertexDeclaration* declaration,
                   SpriteMeshHolds& held)
    {
        const uint32_t stride = GetSpriteBatchStride(outputChannels);
        SpriteBatchJobData* data = AllocateSpriteBatchJobData(group.blockCount);
        if (data == nullptr)
            return;
        FillSpriteBatchJobData(*data, sprites, matrices, tints, group, blocks, outputChannels, held);
        held.Take();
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

    // DrawSpriteBatches over gathered sprites (all batchable).
    void DrawSpriteBatchRun(GfxDevice& device, const SpriteNodeData* const* sprites, const Matrix4x4f* const* matrices, uint32_t count, uint32_t channelMask)
    {
        const uint32_t outputChannels = GetSpriteOutputChannels(channelMask);
        SpriteTintPacker tints(device.GetActiveColorSpaceLinear());
        dynamic_array<SpriteBatchGroupPlan> groups(kMemTempAlloc);
        dynamic_array<SpriteBatchBlockPlan> blocks(kMemTempAlloc);
        PlanSpriteBatchGroups(sprites, count, ComputeSpriteBlockIndexBudget(GetJobQueueThreadCount()), groups, blocks);
        // The vertices are in world space.
        device.SetWorldMatrix(Matrix4x4f::identity);
        VertexDeclaration* declaration = DeclarationFor(device, outputChannels);
        // Every mesh a job reads, referenced until its job has ended.
        SpriteMeshHolds held;
        for (const SpriteBatchGroupPlan& group : groups)
            DrawGroup(device, sprites, matrices, tints, group, blocks.data(), outputChannels, declaration, held);
        // Each draw ends its job where the device carries it out: a threaded device's render
        // thread runs the jobs after the frame's nodes, and the sprites, may be gone.
        held.ReleaseAfterDeviceWork(device);
    }

    // DrawSpriteRenderNodes over gathered nodes (every one with a sprite to draw).
    void DrawSpriteNodeRuns(GfxDevice& device, const RenderNodeQueue& queue, const uint32_t* nodeIndices, const SpriteRunNodes& nodes, uint32_t count,
                            uint32_t channelMask, int32_t subsetIndex)
    {
        ApplySpriteNodeProperties(device, queue.GetNode(nodeIndices[0]), subsetIndex);
        ApplySpriteColorAndFlip(device, ColorRGBAf(1, 1, 1, 1), false, false);
        const uint32_t requested = WidenSpriteChannelMask(channelMask);
        const uint32_t channelCount = CountChannels(requested);
        const SpriteNodeData* const* sprites = nodes.sprites.data();
        for (uint32_t first = 0; first < count;)
        {
            const SpriteNodeData& head = *sprites[first];
            if (!IsSpriteBatchable(*head.sharedData, channelCount))
            {
                DrawSpriteRenderNode(queue, nodeIndices[first], channelMask, subsetIndex);
                ++first;
                continue;
            }
            const uint32_t end = FindSpriteRunEnd(sprites, count, first, requested, true);
            // Every run sets its interaction's state, so a run without masks follows one with them.
            SetSpriteMaskStencilState(device, SpriteRenderer::GetMaskStencilState(head.maskInteraction));
            DrawSpriteBatchRun(device, sprites + first, nodes.matrices.data() + first, end - first, channelMask);
            first = end;
        }
    }
}

void DrawSpriteBatches(const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t count, uint32_t channelMask)
{
    using namespace SpriteBatchDrawDetail;
    if (count == 0 || !IsGfxDeviceValid())
        return;
    SpriteRunNodes nodes;
    if (!nodes.Resize(count))
        return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (i + kNodeAhead < count)
            PrefetchSpriteOf(queue.GetNode(nodeIndices[i + kNodeAhead]));
        kept += nodes.Set(queue.GetNode(nodeIndices[i]), kept) ? 1 : 0;
    }
    DrawSpriteBatchRun(GetGfxDevice(), nodes.sprites.data(), nodes.matrices.data(), kept, channelMask);
}

void DrawSpriteRenderNodes(const RenderNodeQueue& queue, const uint32_t* nodeIndices, int32_t count, uint32_t channelMask, int32_t subsetIndex)
{
    using namespace SpriteBatchDrawDetail;
    if (count <= 0 || !IsGfxDeviceValid())
        return;
    SpriteRunNodes nodes;
    if (!nodes.Resize(uint32_t(count)))
        return;
    for (uint32_t i = 0; i < uint32_t(count); ++i)
    {
        if (i + kNodeAhead < uint32_t(count))
            PrefetchSpriteOf(queue.GetNode(nodeIndices[i + kNodeAhead]));
        if (!nodes.Set(queue.GetNode(nodeIndices[i]), i))
            return;
    }
    DrawSpriteNodeRuns(GetGfxDevice(), queue, nodeIndices, nodes, uint32_t(count), channelMask, subsetIndex);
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
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    indices.resize_uninitialized(batch.count);
    if (indices.size() != batch.count)
        return;
    for (uint32_t i = 0; i < batch.count; ++i)
        indices[i] = batch.entries[i].nodeIndex;
    DrawSpriteRenderNodes(queue, indices.data(), int32_t(batch.count), channelMask, batch.entries[0].subMesh);
}
