/*
 * Owns the working memory and the results of one culling pass, from the renderer sources to the
 * render node snapshot. InitSources allocates the source arrays, InitSourceLists sizes their index
 * lists once the source counts are known, and jobs then fill them; SyncJobs has to finish before
 * they are read or freed. GetOrCreateRenderSceneSnapshot builds render nodes from the results on
 * first demand. DropRemovedRenderers and KeepLiveBatchRendererGroupSources repair the lists when
 * renderers or batch groups change after culling.
 */
#include "Runtime/Rendering/Culling/CullResults.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/PerObjectReflectionProbeCulling.h"
#include "Runtime/Rendering/Probes/ReflectionProbeDrawState.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void CullingCameraInfo::FromCamera(CullingCameraInfo& info, Camera& camera, const Matrix4x4f& viewMatrix)
{
    info.cameraType = camera.GetCameraType();
    // The caller's view matrix is stored beside the camera's own world-to-camera matrix, so the
    // two may differ.
    info.viewMatrix = viewMatrix;
    info.worldToCamera = camera.GetWorldToCameraMatrix();
    info.cullingMatrix = camera.GetCullingMatrix();
    // A camera without a game object has no transform to ask and gets the identity rotation.
    Transform* transform = camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().GetTransformPtr() : nullptr;
    info.rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
    info.velocity = camera.GetVelocity();
    info.farPlaneWidth = camera.CalculateFarPlaneWidth();
    info.nearPlane = camera.GetNear();
    info.farPlane = camera.GetFar();
    info.orthographic = camera.GetOrthographic() ? 1 : 0;
    info.fromView = 0;
}

CullResults::CullResults()
    : willRenderRenderers(kMemTempJobAlloc)
    , lightShadowBytes(kMemTempJobAlloc)
    , shadowedLights(kMemTempJobAlloc)
    , visibleLightRemap(kMemTempJobAlloc)
    , renderNodeProviders(kMemTempJobAlloc)
{
    // Array members cannot be given a label in the initializer list, so each element is replaced
    // by one that uses the job allocator.
    for (dynamic_array<BaseRenderer*>& list : renderersByType)
        list = dynamic_array<BaseRenderer*>(kMemTempJobAlloc);
    for (dynamic_array<const SceneNode*>& list : rendererTypeNodes)
        list = dynamic_array<const SceneNode*>(kMemTempJobAlloc);
    // A camera's cull rewrites the per-object switch; shadow passes keep both at 1.
    sceneCullingParameters.perObjectCulling = 1;
    sceneCullingParameters.updateShadowRecords = 1;
    // The record points at a member of this same object, so a bytewise copy of the results would
    // still write its output here.
    sceneCullingParameters.output = &sceneCullingOutput;
}

CullResults::~CullResults()
{
    // Comes first, because running jobs may still write to the memory released below.
    SyncJobs();
    ReleaseRenderSceneSnapshot();
    ReleaseShadowedLights();
    activeLights.Release();
    if (lightCullingCamera != nullptr)
        TRELM_DELETE(lightCullingCamera, kMemTempJobAlloc);
    if (shadowCullData != nullptr)
        TRELM_DELETE(shadowCullData, kMemTempJobAlloc);
    BatchRendererGroupCullingPass::Release(sceneCullingOutput.batchRendererGroupPass);
    if (sceneCullingOutput.visible != nullptr)
    {
        // The index lists go before the array that holds their pointers.
        for (int source = 0; source < sceneCullingOutput.sourceCount; ++source)
            FreeIndexList(sceneCullingOutput.visible[source]);
        TRELM_FREE(kMemTempJobAlloc, sceneCullingOutput.visible);
    }
    if (rendererSources != nullptr)
        TRELM_FREE(kMemTempJobAlloc, rendererSources);
    // Released after the snapshot, whose render nodes were prepared with these providers.
    for (RenderNodeProvider* provider : renderNodeProviders)
        provider->Release();
}

// Waits for the jobs of the pass, stage by stage. Callers use it before reading results and the
// destructor calls it once more, so waiting twice on the same fences is normal.
void CullResults::SyncJobs()
{
    SyncFence(sceneCullingFence);
    SyncFence(occlusionCullingFence);
    SyncFence(lightCullingFinishFence);
    SyncFence(lightCullingJobsFence);
    // After the light culling's finish, which starts the local lights' caster culling.
    for (ShadowedLightCullData& shadowed : shadowedLights)
        SyncFence(shadowed.doneFence);
    SyncFence(reflectionProbeJobsFence);
    SyncFence(reflectionProbeFinishFence);
    SyncFence(rendererGroupingFence);
    // The batch group passes carry fences of their own. A null pointer means that no such pass was
    // made.
    if (sceneCullingOutput.batchRendererGroupPass != nullptr)
        sceneCullingOutput.batchRendererGroupPass->SyncFences();
    for (ShadowedLightCullData& shadowed : shadowedLights)
        if (shadowed.batchRendererGroupPass != nullptr)
            shadowed.batchRendererGroupPass->SyncFences();
}

ShadowCullData& CullResults::GetOrCreateShadowCullData()
{
    if (shadowCullData == nullptr)
        shadowCullData = TRELM_NEW(ShadowCullData, kMemTempJobAlloc)();
    return *shadowCullData;
}

// Waits for the light culling's finish first, since that step starts the caster culling behind the
// fences waited on below. Pointers are nulled and the array is cleared, so a second call finds
// nothing to free.
void CullResults::ReleaseShadowedLights()
{
    SyncFence(lightCullingFinishFence);
    for (ShadowedLightCullData& shadowed : shadowedLights)
    {
        SyncFence(shadowed.doneFence);
        BatchRendererGroupCullingPass::Release(shadowed.batchRendererGroupPass);
        shadowed.batchRendererGroupPass = nullptr;
        // A light may have a batch group pass but no index lists, so this test comes after the
        // pass is released.
        if (shadowed.visible == nullptr)
            continue;
        for (int32_t list = 0; list < shadowed.listCount; ++list)
            FreeIndexList(shadowed.visible[list]);
        TRELM_FREE(kMemTempJobAlloc, shadowed.visible);
        shadowed.visible = nullptr;
    }
    shadowedLights.clear();
}

LightCullingCameraData& CullResults::GetOrCreateLightCullingCamera()
{
    if (lightCullingCamera == nullptr)
        lightCullingCamera = TRELM_NEW(LightCullingCameraData, kMemTempJobAlloc)();
    return *lightCullingCamera;
}

// Overwrites the list's pointer without freeing it, so a list in use must go through FreeIndexList
// first. A capacity of zero or less gives a null pointer and no allocation; 100 gives 400 bytes.
// The memory is uninitialized, and the count of 0 marks that no entry is valid yet.
int32_t* CullResults::InitIndexList(VisibleIndexList& list, int32_t capacity)
{
    list.count = 0;
    list.capacity = std::max(capacity, 0);
    list.indices = list.capacity > 0 ? static_cast<int32_t*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(int32_t) * size_t(list.capacity), 16)) : nullptr;
    return list.indices;
}

// Count and capacity keep their values; InitIndexList sets them again before the list is reused.
void CullResults::FreeIndexList(VisibleIndexList& list)
{
    if (list.indices != nullptr)
        TRELM_FREE(kMemTempJobAlloc, list.indices);
    list.indices = nullptr;
}

void CullResults::InitSources(int sourceCount)
{
    // The first call decides the number of sources; a later call with another number changes
    // nothing.
    if (rendererSources != nullptr)
        return;
    const size_t count = size_t(std::max(sourceCount, 0));
    rendererSources = static_cast<RendererCullList*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(RendererCullList) * count, 16));
    // The allocation is raw memory, so each element is constructed in place before anything reads
    // it.
    for (size_t i = 0; i < count; ++i)
        new (rendererSources + i) RendererCullList();
    sceneCullingOutput.visible = static_cast<VisibleIndexList*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(VisibleIndexList) * count, 16));
    for (size_t i = 0; i < count; ++i)
        new (sceneCullingOutput.visible + i) VisibleIndexList();
    // This count bounds the loops that free and reset the lists, so it must match the allocated
    // length.
    sceneCullingOutput.sourceCount = int32_t(count);
    sceneCullingParameters.renderers = rendererSources;
    sceneCullingParameters.rendererCount = int32_t(count);
}

// Gives each list room for one index per renderer of its source, enough if all of them are
// visible. Source counts are size_t and capacities int32_t, hence the clamp to INT32_MAX.
void CullResults::InitSourceLists()
{
    for (int source = 1; source < sceneCullingOutput.sourceCount; ++source)
        InitIndexList(sceneCullingOutput.visible[source], int32_t(std::min<size_t>(rendererSources[source].count, INT32_MAX)));
    // Source 0 is handled apart: it gets no index list while occlusionVisibility is set.
    if (sceneCullingOutput.sourceCount > 0 && sceneCullingOutput.occlusionVisibility == nullptr)
        InitIndexList(sceneCullingOutput.visible[0], int32_t(std::min<size_t>(rendererSources[0].count, INT32_MAX)));
}

void CullResults::ResetSourceLists()
{
    // Freed first, because InitSourceLists overwrites the pointers.
    for (int source = 0; source < sceneCullingOutput.sourceCount; ++source)
        FreeIndexList(sceneCullingOutput.visible[source]);
    InitSourceLists();
}

void CullResults::SetCullingPlanes(SceneCullingParameters& parameters, const LODParameters& lod, uint32_t cullingMask, uint64_t sceneCullingMask,
                                   const Plane* planes, int planeCount)
{
    parameters.lodParameters = lod;
    // The record has room for ten planes: 12 become 10, and a negative count becomes 0, which
    // keeps the copy size below from wrapping around.
    const int count = std::clamp(planeCount, 0, SceneCullingParameters::kMaxCullingPlanes);
    std::memcpy(parameters.cullingPlanes, planes, sizeof(Plane) * size_t(count));
    parameters.cullingPlaneCount = count;
    parameters.cullingMask = cullingMask;
    parameters.sceneCullingMask = sceneCullingMask;
    // The planes come from the caller, so layer distances left in the record by an earlier set-up
    // must not take part.
    parameters.layerCull = kLayerCullNone;
}

bool CullResults::PrepareRenderNodes(uint32_t flags, RenderNodeQueue& queue)
{
    uint32_t reserved = 0;
    // The total is needed before preparation begins, since it is passed to the begin step: two
    // providers that reserve 10 and 5 nodes make 15.
    for (const RenderNodeProvider* provider : renderNodeProviders)
        reserved += provider->GetReservedNodeCount();
    // One dispatcher serves the begin and the end step, so it has to live until the end step
    // returns.
    JobBatchDispatcher dispatcher;
    RenderNodePrepareContext* context = BeginRenderNodePreparation(queue, sceneCullingOutput, rendererSources, &lodData, reserved, flags, dispatcher);
    return EndRenderNodePreparation(context, renderNodeProviders, dispatcher);
}

RenderSceneSnapshot* CullResults::GetOrCreateRenderSceneSnapshot()
{
    // Later calls return the same snapshot, even if the results have changed since, until
    // ReleaseRenderSceneSnapshot clears it.
    if (m_Snapshot != nullptr)
        return m_Snapshot;
    m_Snapshot = TRELM_NEW(RenderSceneSnapshot, kMemTempJobAlloc)(kMemTempJobAlloc);
    // Projectors draw their own material over the covered nodes, which a replacement render
    // would not show.
    const uint32_t projectors = replacementShader == nullptr ? uint32_t(kRenderNodeAddProjectors) : 0u;
    PrepareRenderNodes(projectors | kRenderNodeSampleLightProbes, m_Snapshot->queues[0]);
    // The visible lights are final once this fence is done; copying them earlier could catch a
    // half-written set.
    SyncFence(lightCullingFinishFence);
    m_Snapshot->activeLights.CopyFrom(activeLights);
    // Needs the node queue and the light copy made above. The scheduled work is given the
    // snapshot's own data, not the members of the results.
    if (sceneCullingParameters.perObjectCulling)
    {
        const RenderNodeQueue& queue = m_Snapshot->queues[0];
        PerObjectLightCulling::Schedule(sceneCullingParameters.renderingPath, queue.GetNodes().data(), queue.GetNodeCount(), m_Snapshot->activeLights,
                                        m_Snapshot->perObjectLights);
    }
    SyncFence(reflectionProbeFinishFence);
    // Copied before scheduling, because the call below receives the address of this copy; resizing
    // the array afterwards could move it.
    m_Snapshot->reflectionProbes.assign(visibleReflectionProbes);
    m_Snapshot->defaultReflectionProbes = GetDefaultReflectionProbeSample();
    if (sceneCullingParameters.perObjectCulling)
    {
        const RenderNodeQueue& queue = m_Snapshot->queues[0];
        PerObjectReflectionProbeCulling::Schedule(queue.GetNodes().data(), queue.GetNodeCount(), m_Snapshot->reflectionProbes.data(),
                                                  uint32_t(m_Snapshot->reflectionProbes.size()), m_Snapshot->perObjectReflectionProbes);
    }
    // There may be no sorting group manager, in which case the snapshot's group data stays as
    // constructed.
    if (const SortingGroupManager* sortingGroups = SortingGroupManager::Get())
        sortingGroups->CopyGroupData(m_Snapshot->sortingGroups);
    return m_Snapshot;
}

void CullResults::ReleaseRenderSceneSnapshot()
{
    RenderSceneSnapshot::Release(m_Snapshot);
    m_Snapshot = nullptr;
}

// Closes the gaps in place and keeps the order. With A, B and C where B was removed, C moves to
// index 1 and the size becomes 2. The two arrays run in parallel, so both are moved with the same
// index.
void CullResults::DropRemovedRenderers()
{
    for (int type = 0; type < kRendererTypeCount; ++type)
    {
        dynamic_array<BaseRenderer*>& renderers = renderersByType[type];
        dynamic_array<const SceneNode*>& nodes = rendererTypeNodes[type];
        size_t kept = 0;
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            // The node is asked, not the renderer, which may already be destroyed. The node
            // remains while the scene is locked, so this has to run before the lock is dropped.
            if (nodes[i]->IsRemovedWhileLocked())
                continue;
            renderers[kept] = renderers[i];
            nodes[kept] = nodes[i];
            ++kept;
        }
        renderers.resize_uninitialized(kept);
        nodes.resize_uninitialized(kept);
    }
}

// Sources from kRendererSourceCount upwards belong to batch renderer groups, one per registry
// slot: source kRendererSourceCount + 2 is slot 2. A group whose arrays have moved gets its new
// pointers, and a group that is gone has its source emptied.
void CullResults::KeepLiveBatchRendererGroupSources(uint64_t changes)
{
    const dynamic_array<BatchRendererGroup*>& groups = BatchRendererGroup::GetRegistry();
    for (int source = kRendererSourceCount; source < sceneCullingOutput.sourceCount; ++source)
    {
        RendererCullList& list = rendererSources[source];
        const size_t slot = size_t(source - kRendererSourceCount);
        const BatchRendererGroup* group = slot < groups.size() ? groups[slot] : nullptr;
        // An empty source holds no pointers to repair, and one whose nodes and bounds both match
        // is still current.
        if (list.count == 0 || (group != nullptr && group->GetSceneNodes() == list.nodes && group->GetBounds() == list.bounds))
            continue;
        // Compared as addresses only: a destroyed group's nodes are gone.
        const uintptr_t oldFirst = reinterpret_cast<uintptr_t>(list.nodes);
        const uintptr_t oldEnd = oldFirst + list.count * sizeof(SceneNode);
        const SceneNode* moved = group != nullptr ? group->GetSceneNodes() : nullptr;
        if (group != nullptr)
        {
            // Batches are only ever added: this pass's indices still name the same batches.
            list.nodes = moved;
            list.bounds = group->GetBounds();
        }
        else
        {
            // The counts are zeroed together with the source, here and in the shadowed lights'
            // lists, so that no leftover index leads into the vanished nodes.
            list = RendererCullList();
            sceneCullingOutput.visible[source].count = 0;
            for (ShadowedLightCullData& shadowed : shadowedLights)
                if (shadowed.visible != nullptr && source < shadowed.listCount)
                    shadowed.visible[source].count = 0;
        }
        for (int type = 0; type < kRendererTypeCount; ++type)
        {
            dynamic_array<BaseRenderer*>& renderers = renderersByType[type];
            dynamic_array<const SceneNode*>& nodes = rendererTypeNodes[type];
            size_t kept = 0;
            for (size_t i = 0; i < renderers.size(); ++i)
            {
                const uintptr_t address = reinterpret_cast<uintptr_t>(nodes[i]);
                // A half-open range: the address just past the last node may belong to something
                // else.
                const bool inSource = address >= oldFirst && address < oldEnd;
                if (inSource && moved == nullptr)
                    continue;
                renderers[kept] = renderers[i];
                // Moves the pointer to the same position in the new array: a node that was three
                // places after the old start becomes moved + 3. Nodes of other sources are kept as
                // they are.
                nodes[kept] = inSource ? moved + (address - oldFirst) / sizeof(SceneNode) : nodes[i];
                ++kept;
            }
            renderers.resize_uninitialized(kept);
            nodes.resize_uninitialized(kept);
        }
    }
    // Advances by the caller's number, whether or not a source needed repair.
    sourceChangeCount += changes;
}

void CullResults::InvokeRendererTypeCallbacks(const CullingCameraInfo& info)
{
    for (int type = 0; type < kRendererTypeCount; ++type)
    {
        const dynamic_array<BaseRenderer*>& list = renderersByType[type];
        // Listeners of a type without visible renderers are not called. The others receive a
        // pointer into the list itself, so the list must not change during the call.
        if (!list.empty())
            GlobalCallbacks::Get().RendererTypeVisible(type).Invoke(list.data(), int(list.size()), info);
    }
}
