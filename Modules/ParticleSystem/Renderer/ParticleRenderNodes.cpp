/*
 * Turns particle renderers into render nodes and later updates those nodes for the pass. The
 * prepare functions and AddAsRenderNode all go through FillParticleRenderNode, which puts the
 * materials and a ParticleRenderNodeData into page memory and sets the draw functions, flags and
 * batch key. ScheduleGeometryJob then finishes the playing systems' jobs and hands over to
 * ScheduleParticleNodeGeometry, which schedules the geometry and rewrites draw data, flags and
 * key. That second step has to come before the nodes are batched.
 */
#include "Modules/ParticleSystem/Renderer/ParticleRenderNodes.h"

#include "Modules/ParticleSystem/Geometry/ParticleGeometryJob.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/RenderNodes/ParticleGeometryPass.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <new>

namespace
{
    // The casts are unchecked, so the scene node must hold a ParticleSystemRenderer.
    ParticleSystemRenderer& RendererOf(const SceneNode& node)
    {
        return static_cast<ParticleSystemRenderer&>(static_cast<Renderer&>(*node.renderer));
    }

    bool DrawsParticles(const ParticleSystemRenderer& renderer)
    {
        const ParticleRendererSettings& settings = renderer.GetSettings();
        return settings.IsBillboardMode() || settings.renderMode == kParticleRenderMesh;
    }

    // Handles the run of scene nodes that share the current type and leaves context.position at
    // the first one of another type, or at the end. With kMainThread false it changes no vertex
    // layout and passes renderers that are not ready to AddCustomNode.
    template<bool kMainThread>
    void Fill(RenderNodePrepareThreadContext& context)
    {
        const int type = context.CurrentType();
        const bool probes = (context.owner->flags & kRenderNodeSampleLightProbes) != 0;
        // The end test comes first, so the type is not read beyond the last node.
        for (; context.position < context.endPosition && context.CurrentType() == type; ++context.position)
        {
            ParticleSystemRenderer& renderer = RendererOf(context.CurrentSceneNode());
            if (!DrawsParticles(renderer))
                continue;
            if (kMainThread)
                renderer.UpdateVertexLayout(false);
            // The layout decides the batch key; building it belongs to the main thread.
            else if (renderer.GetSettings().layout.hash == 0 || !renderer.AreMaterialsLoaded())
            {
                RenderNodePrepareContext::AddCustomNode(context);
                continue;
            }
            // The output index moves on only after a successful fill, so a renderer that gives no
            // node leaves no gap.
            if (FillParticleRenderNode(renderer, context.CurrentSceneNode().layer, context.CurrentLODFade(), probes, context.owner->lightProbes, kMainThread, context.pageBlock,
                                       *context.NextNode()))
                ++context.outputIndex;
        }
    }
}

uint32_t ParticleBatchingFlags(int32_t renderMode, bool instanced, bool indices32)
{
    // Bit 0: batches with its neighbours; bits 2 and 3: drawn with the passes' procedural-
    // instancing variants. Mesh copies of 32-bit indices draw alone.
    if (renderMode != kParticleRenderMesh)
        return 1;
    // 13 is 8 + 4 + 1, bits 3, 2 and 0; 12 is the same without the batching bit.
    if (instanced)
        return indices32 ? 12 : 13;
    return indices32 ? 0 : 1;
}

// Folds the values in one after another, so their order matters. Layout 1, trail lighting 1,
// texture 2 and sprite key 3 give 32, then 1058, then 34913; with texture 3 and key 2 the result
// is 34945. Unsigned arithmetic simply wraps for large hashes.
uint32_t ParticleRenderNodeBatchKey(uint32_t layoutHash, int32_t trailLighting, int32_t spriteTexture, int32_t spriteKey)
{
    return ((((layoutHash * 33u) ^ uint32_t(trailLighting)) * 33u ^ uint32_t(spriteTexture)) * 33u) ^ uint32_t(spriteKey);
}

bool FillParticleRenderNode(ParticleSystemRenderer& renderer, uint32_t layer, float lodFade, bool sampleLightProbes, const LightProbeData* lightProbes, bool mainThread,
                            RenderNodePageBlock& pages, RenderNode& node)
{
    if (!DrawsParticles(renderer))
        return false;
    const int32_t materialCount = renderer.GetMaterialCount();
    RenderNodeMaterial* materials =
        materialCount > 0 ? static_cast<RenderNodeMaterial*>(pages.Allocate(uint32_t(materialCount) * uint32_t(sizeof(RenderNodeMaterial)))) : nullptr;
    void* storage = pages.Allocate(uint32_t(sizeof(ParticleRenderNodeData)));
    // Both allocations are checked before the node is written, so a failure leaves it untouched.
    // Null materials are an error only if the renderer has some.
    if ((materialCount > 0 && materials == nullptr) || storage == nullptr)
        return false;
    RenderNode::FillTransformAndBounds(renderer, layer, node, lodFade);
    ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    RenderNode::FillCustomProperties(&sheet, 1, pages, node);
    node.instanceID = renderer.GetInstanceID();
    if (sampleLightProbes)
        RenderNode::FillLightingData(renderer.GetProbeAnchor().GetInstanceID(), renderer.GetLightProbeCache(), -1, lightProbes, node);
    if (mainThread)
        renderer.FillRenderNodeMaterialsWithCustomProps(materials);
    else
        renderer.FillRenderNodeMaterials(materials);
    node.materials = materials;
    node.materialCount = materialCount;

    const ParticleRendererSettings& settings = renderer.GetSettings();
    // Built in page memory, so nothing here deletes it, and the node's customData must not be used
    // after the pages are gone.
    ParticleRenderNodeData* data = new (storage) ParticleRenderNodeData();
    // A copy: later changes in the renderer reach the node only when ScheduleParticleNodeGeometry
    // copies the draw data again.
    data->draw = renderer.GetDrawData();
    data->renderMode = settings.renderMode;
    node.customData = data;
    const int32_t mask = renderer.GetMaskInteraction();
    node.draw = GetParticleNodeDraw(mask);
    node.batchDraw = GetParticleBatchDraw(mask);
    // The last pass's sprites and index size; the pass's geometry set-up settles both.
    node.drawKey = ParticleRenderNodeBatchKey(settings.layout.hash, settings.layout.trailLighting, int32_t(data->draw.spriteTexture), data->draw.spriteKey);
    node.drawFlags = ParticleBatchingFlags(settings.renderMode, settings.layout.meshInstanced != 0, data->draw.meshIndices32 != 0);
    node.particleValue = 1;
    node.sortingFudge = settings.sortingFudge;
    return true;
}

int32_t ParticleSystemRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeSource& source)
{
    // Brings the layout up to date first, because its hash goes into the node's batch key. The
    // result is the node's index, or -1 if nothing was filled.
    UpdateVertexLayout(false);
    RenderNode& node = queue.GetNode(uint32_t(source.nodeIndex));
    return FillParticleRenderNode(*this, uint32_t(GetLayer()), source.lodFade, false, nullptr, true, *source.pages, node) ? source.nodeIndex : -1;
}

// Updates vertex layouts on the way, so it belongs on the main thread.
void PrepareParticleRenderNodes(RenderNodePrepareThreadContext& context)
{
    Fill<true>(context);
}

void PrepareParticleRenderNodesChecked(RenderNodePrepareThreadContext& context)
{
    Fill<false>(context);
}

void ScheduleParticleNodeGeometry(RenderNodeQueue& queue, const uint32_t* nodes, int count, const ParticleRenderPassContext& pass)
{
    // Three parallel arrays: index i means the same node in each, so a skipped node must be left
    // out of all of them.
    dynamic_array<ParticleSystemRenderer*> renderers(kMemTempAlloc);
    dynamic_array<ParticleRenderNodeData*> data(kMemTempAlloc);
    dynamic_array<RenderNode*> filled(kMemTempAlloc);
    renderers.reserve(size_t(count));
    data.reserve(size_t(count));
    filled.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        RenderNode& node = queue.GetNode(nodes[i]);
        // Scripts ran since the nodes were filled: a renderer destroyed meanwhile is not asked.
        Object* object = Object::IDToPointer(node.instanceID);
        // The stored renderer pointer is only compared, not followed. The object is used only once
        // its ID has led back to that same pointer.
        if (object == nullptr || object != static_cast<Object*>(static_cast<Renderer*>(node.renderer)) || node.customData == nullptr ||
            !object->IsDerivedFrom(ParticleSystemRenderer::GetTypeStatic()))
            continue;
        renderers.push_back(static_cast<ParticleSystemRenderer*>(object));
        data.push_back(static_cast<ParticleRenderNodeData*>(node.customData));
        filled.push_back(&node);
    }
    if (renderers.empty())
        return;
    // Must precede the loop below, which reads the draw data that this set-up settles.
    ParticleSystemGeometryJob::ScheduleAll(renderers.data(), int(renderers.size()), pass);
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        const ParticleRendererDrawData& draw = renderers[i]->GetDrawData();
        const ParticleRendererSettings& settings = renderers[i]->GetSettings();
        // Replaces the values copied at fill time, including the job indices, offsets and counts
        // that the draw functions test and use.
        data[i]->draw = draw;
        // Whether the pass draws instanced, with which indices and sprites, is known now, before
        // any pass is applied for the node or it is batched.
        filled[i]->drawFlags = ParticleBatchingFlags(data[i]->renderMode, draw.meshInstanced != 0, draw.meshIndices32 != 0);
        filled[i]->drawKey = ParticleRenderNodeBatchKey(settings.layout.hash, settings.layout.trailLighting, int32_t(draw.spriteTexture), draw.spriteKey);
    }
}

void ParticleSystem::ScheduleGeometryJob(RenderNodeQueue& queue, const uint32_t* nodes, int count, const ParticleRenderPassContext& pass)
{
    // The playing systems' bounds come from their update jobs: every one is finished first.
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        for (ParticleSystem* system : manager->playing)
            system->SyncJobs(false);
    ScheduleParticleNodeGeometry(queue, nodes, count, pass);
}
