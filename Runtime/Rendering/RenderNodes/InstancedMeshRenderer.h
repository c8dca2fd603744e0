#pragma once
// The renderer of one batch of a batch renderer group (renderer type 13): the batch's mesh,
// submesh, material, layer and sheet, placed at the batch's world box (its instances bring
// their own matrices). Its blocks come from the "InstancedMeshRenderer" pool that start-up
// makes, together with the type's render node fills; its group destroys it. Main thread,
// except the job fill, which reads it.

#include "Runtime/Graphics/Renderer/BaseRenderer.h"

#include <cstddef>
#include <cstdint>

class BatchRendererGroupCullingPass;
class Mesh;
class RenderNodeQueue;
struct RenderNodeBatch;
struct BatchDescription;
struct RenderNodePrepareContext;
struct RenderNodePrepareThreadContext;

class InstancedMeshRenderer : public BaseRenderer
{
public:
    // Null when the pool is gone (before start-up, after shut-down).
    static InstancedMeshRenderer* Create(const BatchDescription& batch, int32_t slot, int32_t batchIndex);
    ~InstancedMeshRenderer() override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int32_t) const override { return m_MaterialID; }

    Mesh* GetMesh() const;
    int32_t GetGroupSlot() const { return m_Slot; }
    int32_t GetBatchIndex() const { return m_BatchIndex; }

private:
    InstancedMeshRenderer(const BatchDescription& batch, int32_t slot, int32_t batchIndex);

    int32_t m_MeshID;
    int32_t m_MaterialID;
    int32_t m_Layer;
    int32_t m_Slot;
    int32_t m_BatchIndex;
};

// The type's row: its fills, begin (the cull's pass, held by the queue's cleanup table) and
// the node draw and cleanup.
void PrepareInstancedMeshRenderNodesMainThread(RenderNodePrepareThreadContext& context);
void PrepareInstancedMeshRenderNodesJob(RenderNodePrepareThreadContext& context);
void* BeginInstancedMeshRenderNodes(RenderNodePrepareContext& context);
void DrawInstancedMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex);
// A run of nodes: one instanced draw per node (DrawInstancedNode) where the pass has instancing
// variants, else each node's instances one by one.
void DrawInstancedMeshNodes(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask);
// The node's instances that a later cull of the groups finds visible (a shadow split's own,
// say) instead of those of the cull that made the node; nothing when that cull has no entry
// for the node's batch (a group made or grown since, or a destroyed one). Its fences complete.
void DrawInstancedMeshNodeVisibleIn(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex,
                                    const BatchRendererGroupCullingPass& pass);
void CleanupInstancedMeshNode(RenderNodeQueue& queue, uint32_t nodeIndex);
