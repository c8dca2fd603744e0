/*
 * Turns runs of visible line and trail renderers into render nodes that draw from a copied draw
 * record. Fill walks one run of a single renderer type and calls FillNode for each renderer that
 * has vertices, while the job version passes renderers with unloaded materials on through
 * AddCustomNode. Vertex counts and draw records are read here, not built, so the preparation that
 * Register attaches to the type's visible callback has to have run before the fill.
 */
#include "Runtime/Rendering/RenderNodes/LineRendererNodes.h"

#include "Runtime/Rendering/RenderNodes/DynamicGeometryNode.h"
#include "Runtime/Rendering/RenderNodes/LineRendererGeometry.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <new>

namespace LineRendererNodesDetail
{
    // Node flags beside the lighting-data bit: a line's 0xC, a trail's 0xA.
    constexpr uint32_t kLineNodeFlags = 0xC;
    constexpr uint32_t kTrailNodeFlags = 0xA;

    // Writes the next node; false (nothing written or referenced) when the pages ran out.
    template<class RendererClass>
    bool FillNode(RenderNodePrepareThreadContext& context, RendererClass& renderer, uint32_t kindFlags, bool mainThread)
    {
        const int32_t materialCount = renderer.GetMaterialCount();
        const bool perSlot = renderer.HasPerSlotCustomProperties();
        // All three blocks are requested before the node is touched, so a shortage can still be
        // answered by returning false with nothing to undo. With no materials the pointer stays
        // null, which the check below does not count as a failure.
        RenderNodeMaterial* materials =
            materialCount > 0 ? static_cast<RenderNodeMaterial*>(context.pageBlock.Allocate(uint32_t(materialCount) * uint32_t(sizeof(RenderNodeMaterial)))) : nullptr;
        RenderNodeCustomProperties* entries = perSlot && materialCount > 0
                                                  ? static_cast<RenderNodeCustomProperties*>(context.pageBlock.Allocate(uint32_t(materialCount) * uint32_t(sizeof(RenderNodeCustomProperties))))
                                                  : nullptr;
        void* storage = context.pageBlock.Allocate(uint32_t(sizeof(DynamicGeometryNodeData)));
        if ((materialCount > 0 && materials == nullptr) || (perSlot && materialCount > 0 && entries == nullptr) || storage == nullptr)
            return false;

        const SceneNode& sceneNode = context.CurrentSceneNode();
        // The slot is claimed only when outputIndex moves at the end. Until then the same slot
        // would be handed to the next renderer.
        RenderNode& node = *context.NextNode();
        RenderNode::FillTransformAndBounds(renderer, sceneNode.layer, node, context.CurrentLODFade());
        if (entries != nullptr)
        {
            renderer.FillCustomPropertiesEntries(entries);
            node.customProperties = entries;
            node.customPropertiesInfo = RenderNode::kCustomPropertiesArray;
            node.customPropertiesExtra = 0;
        }
        else
        {
            // Also reached when the renderer has per-slot properties but no materials, since no
            // entries were allocated then.
            ShaderPropertySheet* sheet = renderer.GetCustomProperties();
            RenderNode::FillCustomProperties(&sheet, 1, context.pageBlock, node);
        }
        node.lodMask = sceneNode.lodMask;
        node.instanceID = renderer.GetInstanceID();
        if ((context.owner->flags & kRenderNodeSampleLightProbes) != 0)
            RenderNode::FillLightingData(renderer.GetProbeAnchor().GetInstanceID(), renderer.GetLightProbeCache(), -1, context.owner->lightProbes, node);
        // The variant with custom properties is kept to the main-thread pass; the job pass uses
        // the plain one.
        if (mainThread)
            renderer.FillRenderNodeMaterialsWithCustomProps(materials);
        else
            renderer.FillRenderNodeMaterials(materials);
        node.materials = materials;
        node.materialCount = materialCount;
        // The record is copied into page memory, so drawing reads the node's data and not the
        // renderer.
        DynamicGeometryNodeData* data = new (storage) DynamicGeometryNodeData();
        data->record = renderer.GetDrawRecord();
        data->vertexCount = uint32_t(renderer.GetVertexCount());
        node.customData = data;
        node.subMeshCount = 1;
        node.drawFlags = uint32_t(data->record.lightingData) | kindFlags;
        // Nodes batch only when they draw from one buffer of one layout: the pass's slot.
        node.drawKey = (uint32_t(data->record.geometryJob) << 1) | data->record.lightingData;
        node.draw = &DrawUtil::DrawDynamicGeometryNode;
        node.batchDraw = &DrawUtil::DrawDynamicGeometryNodes;
        ++context.outputIndex;
        return true;
    }

    template<class RendererClass, bool kMainThread>
    void Fill(RenderNodePrepareThreadContext& context)
    {
        const int type = context.CurrentType();
        const uint32_t kindFlags = type == kRendererTrail ? kTrailNodeFlags : kLineNodeFlags;
        // Stops at the first scene node of another type, leaving position there for that type's
        // fill. The range test comes first so that CurrentType is not asked past the end.
        for (; context.position < context.endPosition && context.CurrentType() == type; ++context.position)
        {
            RendererClass& renderer = static_cast<RendererClass&>(static_cast<Renderer&>(*context.CurrentSceneNode().renderer));
            // No vertices means no geometry to draw, so the renderer gets no node and no hand-over
            // to the main thread.
            if (renderer.GetVertexCount() == 0)
                continue;
            if (!kMainThread && !renderer.AreMaterialsLoaded())
            {
                RenderNodePrepareContext::AddCustomNode(context);
                continue;
            }
            FillNode(context, renderer, kindFlags, kMainThread);
        }
    }

    template<class RendererClass>
    void Register(RendererType type, void (*prepare)(BaseRenderer* const*, int, const CullingCameraInfo&))
    {
        RegisterRendererTypeCallbacks(type, &Fill<RendererClass, true>, &Fill<RendererClass, false>, nullptr, nullptr, nullptr);
        const auto callbacks = GlobalCallbacks::Get().RendererTypeVisible(type);
        // Guards against a second registration, which would run the geometry preparation twice for
        // one visible callback.
        if (!callbacks.IsRegistered(prepare))
            callbacks.Register(prepare);
    }
}

void RegisterLineRendererCallbacks()
{
    LineRendererNodesDetail::Register<LineRenderer>(kRendererLine, &PrepareLineRendererGeometry);
    LineRendererNodesDetail::Register<TrailRenderer>(kRendererTrail, &PrepareTrailRendererGeometry);
}
