/*
 * Turns the batches of batch renderer groups into render nodes and draws their visible instances.
 * The begin step holds the culling pass and hands on its fences; a fill then looks up each
 * renderer's batch in that pass by group slot and batch index and writes a node whose custom data
 * points into the pass's index list. Drawing reads matrices from the batch's property sheet,
 * either through one instanced draw per node or instance by instance, and cleanup drops the
 * references the fill took. The index lists are borrowed, so the pass must outlive the nodes'
 * draws.
 */
#include "Runtime/Rendering/RenderNodes/InstancedMeshRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"
#include "Runtime/Rendering/RenderNodes/InstancingBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace InstancedMeshRendererDetail
{
    constexpr int kPoolChunkSize = 32 * 1024;
    // Either bit means the mesh must go through CreateMesh before a node may use its buffers.
    constexpr uint8_t kUploadDirty = Mesh::kVertexDataDirty | Mesh::kIndexDataDirty;
    // Node draw flags of an instanced batch.
    constexpr uint32_t kInstancedDrawFlags = 10;
    // Node flag bits 13-17: reflection and light probe usage (a batch uses none).
    constexpr uint32_t kProbeUsageBits = 0x3E000;

    // Set between Initialize and Cleanup; while it is null, operator new yields null and operator
    // delete does nothing.
    MemoryPool* s_Pool = nullptr;

    // A node's custom data.
    struct NodeData
    {
        MeshRenderingData mesh;
        // The node owns one reference, taken in FillNode and dropped in CleanupInstancedMeshNode.
        // Null is allowed, and such a node draws nothing because its matrices live in the sheet.
        ShaderPropertySheet* properties;
        // Not taken by this system's fills; released at cleanup when set.
        ShaderPropertySheet* secondReference;
        // Points into the culling pass's list and is not owned, so cleanup leaves it alone.
        const int32_t* visibleIndices;
        int32_t visibleCount;
        // Together with batchIndex, finds the same batch again in another culling pass; see
        // DrawInstancedMeshNodeVisibleIn.
        int32_t groupSlot;
        int32_t batchIndex;
        uint8_t rendererFlags;
    };

    void Initialize(void*)
    {
        s_Pool = TRELM_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, true, "InstancedMeshRenderer", int(sizeof(InstancedMeshRenderer)), kPoolChunkSize);
        // The null argument leaves that callback slot of the type empty. The pool exists by now,
        // so a renderer can be created as soon as the type is known.
        RegisterRendererTypeCallbacks(kRendererBatchRendererGroup, PrepareInstancedMeshRenderNodesMainThread, PrepareInstancedMeshRenderNodesJob,
                                      BeginInstancedMeshRenderNodes, nullptr, &BatchRendererGroupCullingPass::Release);
    }

    void Cleanup(void*)
    {
        TRELM_DELETE(s_Pool, kMemPoolAlloc);
        s_Pool = nullptr;
    }

    // Before the groups' registry (order 0) and after it: groups still registered at
    // shut-down give their renderers back first.
    RegisterRuntimeInitializeAndCleanup s_PoolNode(&Initialize, &Cleanup, -1);

    bool NeedsUpload(const Mesh& mesh)
    {
        return (mesh.GetFlags() & kUploadDirty) != 0;
    }

    int32_t ObjectToWorldArrayName()
    {
        // The name is resolved on first use and its index is kept for later draws.
        static FastPropertyName name;
        if (!name.IsValid())
            name.Init("trelm_ObjectToWorldArray");
        return name.index;
    }

    // Writes the next node; false (nothing written or referenced) when the pages ran out.
    bool FillNode(RenderNodePrepareThreadContext& context, InstancedMeshRenderer& renderer, Mesh& mesh, const BatchVisibility& visibility,
                  const int32_t* visibleIndices, bool mainThread)
    {
        // Both blocks are allocated before the node is touched, so running out of pages leaves no
        // half-filled node and no reference to give back.
        RenderNodeMaterial* materials = static_cast<RenderNodeMaterial*>(context.pageBlock.Allocate(uint32_t(sizeof(RenderNodeMaterial))));
        // The size is rounded up to a multiple of 8: 100 bytes would become 107 & ~7 = 104.
        void* block = materials != nullptr ? context.pageBlock.Allocate(uint32_t((sizeof(NodeData) + 7) & ~size_t(7))) : nullptr;
        if (block == nullptr)
            return false;
        const SceneNode& sceneNode = context.CurrentSceneNode();
        RenderNode& node = *context.NextNode();
        RenderNode::FillTransformAndBounds(renderer, sceneNode.layer, node, context.CurrentLODFade());
        ShaderPropertySheet* sheet = renderer.GetCustomProperties();
        RenderNode::FillCustomProperties(&sheet, 1, context.pageBlock, node);
        node.rendererFlags &= ~kProbeUsageBits;
        node.probeIndices[0] = 0xFFFF;
        node.probeIndices[2] = 0xFFFF;
        // The job path reaches this point only for renderers whose materials are loaded, as Fill
        // has checked.
        if (mainThread)
            renderer.FillRenderNodeMaterialsWithCustomProps(materials);
        else
            renderer.FillRenderNodeMaterials(materials);
        node.materials = materials;
        node.materialCount = 1;
        node.assetID = mesh.GetMeshID();
        node.lodMask = 0;
        node.instanceID = 0;

        NodeData* data = new (block) NodeData();
        MeshRenderingData::Init(data->mesh, mesh, nullptr);
        // The renderer may go before the node is drawn, so the node takes its own reference to the
        // sheet.
        if (sheet != nullptr)
            sheet->AddRef();
        data->properties = sheet;
        data->secondReference = nullptr;
        // The group's batches share one index list, and the offset is where this batch's part
        // starts. With offset 40, visibleCount 12 and instanceCount 10, the node reads entries 40
        // to 49.
        data->visibleIndices = visibleIndices + visibility.offset;
        // A callback may write more than the batch holds: its own instances only.
        data->visibleCount = std::min(visibility.visibleCount, visibility.instanceCount);
        data->groupSlot = renderer.GetGroupSlot();
        data->batchIndex = renderer.GetBatchIndex();
        data->rendererFlags = uint8_t(node.rendererFlags);
        node.customData = data;
        node.drawFlags = kInstancedDrawFlags;
        node.drawKey = 0;
        node.draw = &DrawInstancedMeshNode;
        node.batchDraw = &DrawInstancedMeshNodes;
        node.cleanup = &CleanupInstancedMeshNode;
        // Advanced last, once the node is completely filled; the early return above leaves the
        // index as it was.
        ++context.outputIndex;
        return true;
    }

    // The listed instances one by one with their matrices from the batch sheet.
    void DrawInstances(const RenderNode& node, const NodeData& data, const int32_t* visibleIndices, int32_t visibleCount, uint32_t channelMask,
                       int32_t subsetIndex)
    {
        if (!IsGfxDeviceValid() || data.properties == nullptr)
            return;
        const ShaderPropertySheet& sheet = *data.properties;
        // Matrices are read from the sheet on the CPU here; without a matrix entry of that name
        // there is nothing to place, so nothing is drawn.
        const int32_t entry = sheet.FindEntry(ObjectToWorldArrayName(), kShaderPropMatrix);
        if (entry < 0)
            return;
        const uint32_t desc = sheet.GetDesc(entry);
        // An entry that is not an array counts as one matrix, so instance 0 can still be drawn
        // from it.
        const int32_t matrixCount = std::max(ShaderPropertySheet::GetArraySize(desc), 1);
        const uint8_t* matrices = sheet.GetValueBytes() + ShaderPropertySheet::GetOffset(desc);
        GfxDevice& device = GetGfxDevice();
        MeshDrawBuffers buffers;
        MeshDrawInfo drawInfo;
        // Mesh buffers and draw range are set up once for the whole list; inside the loop just the
        // world matrix changes.
        if (!DrawUtil::DrawMeshRaw(buffers, drawInfo, device, data.mesh, channelMask, uint32_t(subsetIndex), 0))
            return;
        RenderNode::ApplyCustomProperties(device, node, subsetIndex);
        for (int32_t i = 0; i < visibleCount; ++i)
        {
            const int32_t instance = visibleIndices[i];
            // The callback's indices name instances the matrices may not hold.
            if (instance < 0 || instance >= matrixCount)
                continue;
            Matrix4x4f matrix;
            // The sheet stores values as raw bytes, so the matrix is copied out instead of being
            // read through a cast pointer.
            std::memcpy(&matrix, matrices + size_t(instance) * sizeof(Matrix4x4f), sizeof(Matrix4x4f));
            device.SetWorldMatrixAndType(matrix, int(node.transformType));
            DrawUtil::DrawRange(device, buffers, drawInfo);
        }
    }

    // Both fills share this loop. The flag decides who may upload a mesh: the main thread does it
    // on the spot, while the job hands such renderers on.
    template<bool kMainThread>
    void Fill(RenderNodePrepareThreadContext& context)
    {
        const BatchRendererGroupCullingPass* pass = static_cast<const BatchRendererGroupCullingPass*>(context.owner->typeData[kRendererBatchRendererGroup]);
        const int type = context.CurrentType();
        // Stops at the first scene node of another type and leaves context.position there, so the
        // caller can go on with that type's fill.
        for (; context.position < context.endPosition && context.CurrentType() == type; ++context.position)
        {
            InstancedMeshRenderer& renderer = static_cast<InstancedMeshRenderer&>(*context.CurrentSceneNode().renderer);
            const BatchVisibility* visibility = pass != nullptr ? pass->FindBatch(renderer.GetGroupSlot(), renderer.GetBatchIndex()) : nullptr;
            // Not written (-1) or nothing visible.
            if (visibility == nullptr || visibility->visibleCount <= 0)
                continue;
            Mesh* mesh = renderer.GetMesh();
            if (mesh == nullptr)
                continue;
            if (kMainThread)
            {
                if (NeedsUpload(*mesh))
                    mesh->CreateMesh();
            }
            else if (NeedsUpload(*mesh) || !renderer.AreMaterialsLoaded())
            {
                // The job neither uploads meshes nor loads materials, so it adds the renderer as a
                // custom node instead of filling it here.
                RenderNodePrepareContext::AddCustomNode(context);
                continue;
            }
            FillNode(context, renderer, *mesh, *visibility, pass->GetVisibleIndices(renderer.GetGroupSlot()), kMainThread);
        }
    }
}

// A layer outside 0 to 31 falls back to 0, so the value always fits a 32-bit layer mask.
InstancedMeshRenderer::InstancedMeshRenderer(const BatchDescription& batch, int32_t slot, int32_t batchIndex)
    : BaseRenderer(kRendererBatchRendererGroup)
    , m_MeshID(batch.meshID)
    , m_MaterialID(batch.materialID)
    , m_Layer(batch.layer >= 0 && batch.layer <= 31 ? batch.layer : 0)
    , m_Slot(slot)
    , m_BatchIndex(batchIndex)
{
    // The submesh is stored in 16 bits. A value that does not fit is replaced by 0 rather than
    // truncated: 65537 gives 0, where a plain cast would give 1.
    m_FirstSubMesh = uint16_t(batch.subMesh >= 0 && batch.subMesh <= 0xFFFF ? batch.subMesh : 0);
    m_SubMeshCount = 1;
    m_RendererFlags |= kVisibleBit;
    // With an identity matrix local and world space are the same, which is why both boxes below
    // take the batch's bounds unchanged.
    m_TransformInfo.worldMatrix = Matrix4x4f::identity;
    m_TransformInfo.localAABB = batch.bounds;
    m_TransformInfo.worldAABB = batch.bounds;
    // The renderer holds its own reference, so the caller may drop the one in the description
    // afterwards.
    if (batch.properties != nullptr)
        batch.properties->AddRef();
    m_CustomProperties = batch.properties;
}

InstancedMeshRenderer::~InstancedMeshRenderer() = default;

InstancedMeshRenderer* InstancedMeshRenderer::Create(const BatchDescription& batch, int32_t slot, int32_t batchIndex)
{
    // The class's operator new is noexcept, so when it returns null the constructor is skipped and
    // this expression is null. Callers must check the result.
    return new InstancedMeshRenderer(batch, slot, batchIndex);
}

void* InstancedMeshRenderer::operator new(size_t size) noexcept
{
    using namespace InstancedMeshRendererDetail;
    return s_Pool != nullptr ? s_Pool->Allocate(size) : nullptr;
}

void InstancedMeshRenderer::operator delete(void* block)
{
    using namespace InstancedMeshRendererDetail;
    if (s_Pool != nullptr)
        s_Pool->Deallocate(block);
}

// The ID is resolved on each call instead of caching a pointer, so the result may be null once the
// mesh is gone; Fill skips the renderer then.
Mesh* InstancedMeshRenderer::GetMesh() const
{
    return PPtr<Mesh>(m_MeshID).Get();
}

void PrepareInstancedMeshRenderNodesMainThread(RenderNodePrepareThreadContext& context)
{
    InstancedMeshRendererDetail::Fill<true>(context);
}

void PrepareInstancedMeshRenderNodesJob(RenderNodePrepareThreadContext& context)
{
    InstancedMeshRendererDetail::Fill<false>(context);
}

void* BeginInstancedMeshRenderNodes(RenderNodePrepareContext& context)
{
    BatchRendererGroupCullingPass* pass = context.visible->batchRendererGroupPass;
    if (pass == nullptr)
        return nullptr;
    // This reference belongs to the queue's cleanup table and keeps the index lists alive for the
    // nodes that point into them.
    pass->AddRef();
    // If the table does not take the entry, nobody would release the reference later, so it is
    // given back at once.
    if (!context.queue->AddCleanup(kRendererBatchRendererGroup, &BatchRendererGroupCullingPass::Release, pass))
        BatchRendererGroupCullingPass::Release(pass);
    // The fills read visibility that culling jobs may still be writing, so their fences become
    // dependencies. Null fences have nothing to wait for.
    for (const BatchCullingContext& culling : pass->GetContexts())
        if (!culling.fence.IsNull())
            context.beginDependencies.push_back(culling.fence);
    return pass;
}

void DrawInstancedMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex)
{
    using namespace InstancedMeshRendererDetail;
    const NodeData* data = static_cast<const NodeData*>(queue.GetNode(nodeIndex).customData);
    if (data != nullptr)
        DrawInstances(queue.GetNode(nodeIndex), *data, data->visibleIndices, data->visibleCount, channelMask, subsetIndex);
}

void DrawInstancedMeshNodes(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask)
{
    using namespace InstancedMeshRendererDetail;
    // A pass without instancing variants draws the instances one by one.
    if (batch.instancing == nullptr || !batch.instancing->IsUsable() || !IsGfxDeviceValid())
    {
        // Each entry carries its own submesh, so the run is walked entry by entry.
        for (uint32_t i = 0; i < batch.count; ++i)
            DrawInstancedMeshNode(queue, batch.entries[i].nodeIndex, channelMask, batch.entries[i].subMesh);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Gathers the fences of the packing jobs from all nodes, so the jobs can run side by side and
    // are waited for once at the end.
    dynamic_array<JobFence> fences(kMemTempAlloc);
    for (uint32_t i = 0; i < batch.count; ++i)
    {
        const RenderNode& node = queue.GetNode(batch.entries[i].nodeIndex);
        const NodeData* data = static_cast<const NodeData*>(node.customData);
        if (data == nullptr || data->properties == nullptr)
            continue;
        // A batch uses no light probes: the instances take the default light data. Culling turns
        // as the node's transform type says (bit 2: an odd negative scale), as one by one.
        InstancedLightData light;
        light.invertCulling = (node.transformType & 4) != 0;
        DrawInstancedNode(device, *batch.instancing, fences, data->mesh, data->properties, uint32_t(batch.entries[i].subMesh), channelMask,
                          data->visibleIndices, data->visibleCount, light);
    }
    // The packing jobs read the culling pass's lists and the sheets: done before they may go.
    for (JobFence& fence : fences)
        SyncFence(fence);
}

void DrawInstancedMeshNodeVisibleIn(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex,
                                    const BatchRendererGroupCullingPass& pass)
{
    using namespace InstancedMeshRendererDetail;
    const NodeData* data = static_cast<const NodeData*>(queue.GetNode(nodeIndex).customData);
    if (data == nullptr)
        return;
    const BatchVisibility* visibility = pass.FindBatch(data->groupSlot, data->batchIndex);
    const int32_t* indices = pass.GetVisibleIndices(data->groupSlot);
    if (visibility == nullptr || indices == nullptr || visibility->visibleCount <= 0)
        return;
    // Mesh, sheet and transform type still come from the node; just the index list is replaced.
    // The count gets the same clamp as in FillNode, so a list that is too long cannot run into the
    // next batch's part.
    DrawInstances(queue.GetNode(nodeIndex), *data, indices + visibility->offset, std::min(visibility->visibleCount, visibility->instanceCount), channelMask,
                  subsetIndex);
}

void CleanupInstancedMeshNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    using namespace InstancedMeshRendererDetail;
    NodeData* data = static_cast<NodeData*>(queue.GetNode(nodeIndex).customData);
    if (data == nullptr)
        return;
    // Gives back what FillNode took. The data block itself came from the page allocator and is not
    // freed here, and the index list belongs to the pass.
    MeshRenderingData::Release(data->mesh);
    queue.ReleaseNodeReference(data->properties);
    queue.ReleaseNodeReference(data->secondReference);
}
