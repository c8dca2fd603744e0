/*
 * Turns runs of visible mesh renderers into render nodes that hold their own references to mesh
 * data. The same Fill template serves both passes: the job pass defers renderers that need an
 * upload or unloaded materials, and the main-thread pass uploads such meshes and then fills the
 * node itself. FillNode takes everything from the queue's page memory, and the references that
 * MeshRenderingData::Init takes are returned by MeshNode::Cleanup.
 */
#include "Runtime/Rendering/RenderNodes/MeshRendererNodes.h"

#include "Runtime/Rendering/Probes/LightProbeProxyVolumeManager.h"
#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <new>

namespace MeshRendererNodesDetail
{
    // Either bit is enough to need an upload: changed vertices or changed indices.
    constexpr uint8_t kUploadDirty = Mesh::kVertexDataDirty | Mesh::kIndexDataDirty;
    // Node draw flags: a mesh node, drawn alone when not statically batched.
    constexpr uint32_t kMeshNode = 1;
    // A renderer outside a static batch gets 1 | 2 = 3, one inside gets 1.
    constexpr uint32_t kNotStaticallyBatched = 2;

    // The casts are unchecked. They hold because Fill is registered for kRendererMesh and stays
    // within a run of one type.
    MeshRenderer& RendererOf(const SceneNode& node)
    {
        return static_cast<MeshRenderer&>(static_cast<Renderer&>(*node.renderer));
    }

    bool NeedsUpload(const Mesh* mesh)
    {
        return mesh != nullptr && (mesh->GetFlags() & kUploadDirty) != 0;
    }

    // Static batches draw without the additional streams.
    Mesh* AdditionalMeshOf(const MeshRenderer& renderer)
    {
        // A submesh count other than zero marks a renderer in a static batch; the same test
        // chooses the draw flags in FillNode.
        return renderer.GetSubMeshCount() != 0 ? nullptr : renderer.GetCachedAdditionalMesh();
    }

    // Writes the next node; false (nothing written or referenced) when the pages ran out.
    bool FillNode(RenderNodePrepareThreadContext& context, MeshRenderer& renderer, Mesh& mesh, Mesh* additional, bool mainThread)
    {
        const int32_t materialCount = renderer.GetMaterialCount();
        // An array is worth its memory only from two slots up. A single slot is resolved to one
        // sheet further down.
        const bool perSlot = renderer.HasPerSlotCustomProperties() && materialCount > 1;
        RenderNodeMaterial* materials = materialCount > 0 ? static_cast<RenderNodeMaterial*>(context.pageBlock.Allocate(uint32_t(materialCount) * uint32_t(sizeof(RenderNodeMaterial)))) : nullptr;
        RenderNodeCustomProperties* entries = perSlot ? static_cast<RenderNodeCustomProperties*>(context.pageBlock.Allocate(uint32_t(materialCount) * uint32_t(sizeof(RenderNodeCustomProperties)))) : nullptr;
        void* meshData = context.pageBlock.Allocate(uint32_t(sizeof(MeshRenderingData)));
        // Every block is checked before the node is written or a mesh reference taken, so
        // returning false leaves nothing to release. Null is a failure only for a block that was
        // asked for.
        if ((materialCount > 0 && materials == nullptr) || (perSlot && entries == nullptr) || meshData == nullptr)
            return false;

        const SceneNode& sceneNode = context.CurrentSceneNode();
        RenderNode& node = *context.NextNode();
        RenderNode::FillTransformAndBounds(renderer, sceneNode.layer, node, context.CurrentLODFade());
        if (perSlot)
        {
            renderer.FillCustomPropertiesEntries(entries);
            node.customProperties = entries;
            node.customPropertiesInfo = RenderNode::kCustomPropertiesArray;
            node.customPropertiesExtra = 0;
        }
        else
        {
            // One slot: its own sheet, else the renderer-wide one.
            ShaderPropertySheet* sheet = renderer.HasPerSlotCustomProperties() && materialCount == 1 ? renderer.GetCustomPropertiesAt(0) : nullptr;
            // A slot without a sheet falls back to the renderer-wide one, which is also the choice
            // when there are no per-slot properties at all.
            if (sheet == nullptr)
                sheet = renderer.GetCustomProperties();
            RenderNode::FillCustomProperties(&sheet, 1, context.pageBlock, node);
        }
        node.lodMask = sceneNode.lodMask;
        node.instanceID = renderer.GetInstanceID();
        if ((context.owner->flags & kRenderNodeSampleLightProbes) != 0)
        {
            const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager();
            // -1 stands for no proxy volume, also when there is no manager to ask.
            const int32_t volume = volumes != nullptr ? volumes->GetProxyVolumeIndex(renderer) : -1;
            RenderNode::FillLightingData(renderer.GetProbeAnchor().GetInstanceID(), renderer.GetLightProbeCache(), volume, context.owner->lightProbes, node);
        }
        if (mainThread)
            renderer.FillRenderNodeMaterialsWithCustomProps(materials);
        else
            renderer.FillRenderNodeMaterials(materials);
        node.materials = materials;
        node.materialCount = materialCount;
        node.assetID = mesh.GetMeshID();
        // Page memory is raw, so the object is constructed in place before Init fills it. Nothing
        // runs its destructor here; the cleanup function set below is what gives the references
        // back.
        MeshRenderingData* data = new (meshData) MeshRenderingData();
        MeshRenderingData::Init(*data, mesh, additional);
        node.customData = data;
        node.drawFlags = kMeshNode | (renderer.GetSubMeshCount() == 0 ? kNotStaticallyBatched : 0);
        node.draw = MeshNode::Draw;
        node.batchDraw = MeshNode::DrawBatch;
        node.cleanup = MeshNode::Cleanup;
        // Makes the slot count as written, so it comes after the last field.
        ++context.outputIndex;
        return true;
    }

    template<bool kMainThread>
    void Fill(RenderNodePrepareThreadContext& context)
    {
        const int type = context.CurrentType();
        // Consumes just the run of this renderer type and leaves position at the first node of the
        // next one.
        for (; context.position < context.endPosition && context.CurrentType() == type; ++context.position)
        {
            MeshRenderer& renderer = RendererOf(context.CurrentSceneNode());
            Mesh* mesh = renderer.GetCachedMesh();
            if (mesh == nullptr)
                continue;
            Mesh* additional = AdditionalMeshOf(renderer);
            if (kMainThread)
            {
                // The upload has to precede FillNode, whose Init takes references on the uploaded
                // buffers as well as on the mesh data. Both checks accept null, so a renderer
                // without additional streams needs no separate case.
                if (NeedsUpload(mesh))
                    mesh->CreateMesh();
                if (NeedsUpload(additional))
                    additional->CreateMesh();
            }
            else if (NeedsUpload(mesh) || NeedsUpload(additional) || !renderer.AreMaterialsLoaded())
            {
                // Deferred before anything is allocated or referenced, so the main-thread pass
                // starts from scratch for this renderer. One dirty mesh of the two is enough.
                RenderNodePrepareContext::AddCustomNode(context);
                continue;
            }
            FillNode(context, renderer, *mesh, additional, kMainThread);
        }
    }
}

void PrepareMeshRenderNodesJob(RenderNodePrepareThreadContext& context)
{
    MeshRendererNodesDetail::Fill<false>(context);
}

void PrepareMeshRenderNodesMainThread(RenderNodePrepareThreadContext& context)
{
    MeshRendererNodesDetail::Fill<true>(context);
}

void RegisterMeshRendererNodeFills()
{
    RegisterRendererTypeCallbacks(kRendererMesh, PrepareMeshRenderNodesMainThread, PrepareMeshRenderNodesJob, nullptr, nullptr, nullptr);
}
