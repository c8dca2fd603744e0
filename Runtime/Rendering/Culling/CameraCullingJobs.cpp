#include "Runtime/Rendering/Culling/CameraCullingJobs.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/ReflectionProbeCulling.h"
#include "Runtime/Rendering/Culling/LightCulling.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>

namespace CameraCullingJobsDetail
{
    constexpr int kMinimumRenderersPerGroupingJob = 500;

    struct GroupingData;

    // One source's share: its visible list cut into batches; batch b keeps positions from
    // ranges[b].start on and leaves how many in ranges[b].count.
    struct SourceGrouping
    {
        GroupingData* owner;
        const RendererCullList* list;
        const VisibleIndexList* visible;
        BatchRange ranges[kMaxBatchJobCount];
        int batchCount;
        int32_t* kept;
    };

    struct GroupingData
    {
        CullResults* results;
        // Captured once: types whose callback list is not empty, and whether any is.
        bool typeTakesPart[CullResults::kRendererTypeCount];
        bool anyTypeTakesPart;
        int sourceCount;
        SourceGrouping* sources;
    };

    int TypeOf(const SceneNode& node)
    {
        return node.renderer != nullptr ? int(node.GetRendererType()) & (CullResults::kRendererTypeCount - 1) : 0;
    }

    void GroupBatch(void* userData, unsigned batch)
    {
        SourceGrouping& source = *static_cast<SourceGrouping*>(userData);
        const GroupingData& data = *source.owner;
        BatchRange& range = source.ranges[batch];
        const SceneNode* nodes = source.list->nodes;
        const int32_t* indices = source.visible->indices;
        int32_t kept = 0;
        // Without a type that takes part nothing of the node's type is looked at.
        const bool byType = data.anyTypeTakesPart;
        for (uint64_t position = range.start; position < range.start + range.count; ++position)
        {
            const SceneNode& node = nodes[indices[position]];
            if (node.WantsWillRenderObject() || (byType && node.renderer != nullptr && data.typeTakesPart[TypeOf(node)]))
                source.kept[range.start + uint64_t(kept++)] = int32_t(position);
        }
        range.count = uint64_t(kept);
    }

    // Walks the kept positions source by source and batch by batch, so each list keeps the
    // order of the visible lists.
    void FinishGrouping(void* userData)
    {
        GroupingData* data = static_cast<GroupingData*>(userData);
        CullResults& results = *data->results;
        for (int s = 0; s < data->sourceCount; ++s)
        {
            SourceGrouping& source = data->sources[s];
            for (int b = 0; b < source.batchCount; ++b)
            {
                for (uint64_t k = 0; k < source.ranges[b].count; ++k)
                {
                    const int32_t position = source.kept[source.ranges[b].start + k];
                    const SceneNode& node = source.list->nodes[source.visible->indices[position]];
                    if (node.WantsWillRenderObject())
                        results.willRenderRenderers.push_back(node.renderer);
                    const int type = TypeOf(node);
                    if (node.renderer != nullptr && data->typeTakesPart[type])
                    {
                        results.renderersByType[type].push_back(node.renderer);
                        results.rendererTypeNodes[type].push_back(&node);
                    }
                }
            }
            if (source.kept != nullptr)
                TRELM_FREE(kMemTempJobAlloc, source.kept);
        }
        TRELM_FREE(kMemTempJobAlloc, data->sources);
        TRELM_DELETE(data, kMemTempJobAlloc);
    }

}

void GroupVisibleRenderersByType(CullResults& results)
{
    using namespace CameraCullingJobsDetail;
    // The batches depend on the visible counts, which the scene-culling jobs write: complete
    // them first so the split is made from the final lists.
    SyncFence(results.sceneCullingFence);
    GroupingData* data = TRELM_NEW(GroupingData, kMemTempJobAlloc)();
    data->results = &results;
    dynamic_array<JobFence> fences(kMemTempJobAlloc);
    data->anyTypeTakesPart = false;
    for (int type = 0; type < CullResults::kRendererTypeCount; ++type)
    {
        data->typeTakesPart[type] = GlobalCallbacks::Get().RendererTypeVisible(type).GetCount() != 0;
        data->anyTypeTakesPart = data->anyTypeTakesPart || data->typeTakesPart[type];
    }
    const SceneCullingOutput& output = results.sceneCullingOutput;
    data->sourceCount = output.sourceCount;
    data->sources = static_cast<SourceGrouping*>(TRELM_MALLOC(kMemTempJobAlloc, sizeof(SourceGrouping) * size_t(std::max(output.sourceCount, 1))));
    const int workers = GetJobQueueThreadCount();
    for (int s = 0; s < output.sourceCount; ++s)
    {
        SourceGrouping& source = data->sources[s];
        source = SourceGrouping{};
        source.owner = data;
        source.list = &results.rendererSources[s];
        source.visible = &output.visible[s];
        const int count = output.visible[s].count;
        if (count <= 0)
            continue;
        source.batchCount = FillBatchRanges(source.ranges, count, GetBatchJobCount(count, kMinimumRenderersPerGroupingJob, workers));
        source.kept = static_cast<int32_t*>(TRELM_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(count)));
        JobFence& fence = fences.emplace_back();
        ScheduleJobForEach(fence, GroupBatch, &source, source.batchCount, nullptr);
    }
    if (fences.empty())
        FinishGrouping(data);
    else
        results.rendererGroupingFence = ScheduleDependencies(FinishGrouping, data, fences.data(), int(fences.size()));
}

void SendWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    if (renderers.empty())
        return;
    // By instance ID: a message may destroy a renderer later in the list.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.reserve(renderers.size());
    for (BaseRenderer* renderer : renderers)
        ids.push_back(static_cast<Renderer*>(renderer)->GetInstanceID());
    RendererScene& scene = GetRendererScene();
    scene.SetPreventAddRemoveRenderer(true);
    for (const int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->IsDerivedFrom(Renderer::GetTypeStatic()))
            static_cast<Renderer*>(object)->SendMessageAny(EngineMessages::kOnWillRenderObjectMessage, nullptr);
    }
    scene.SetPreventAddRemoveRenderer(false);
}

void ScheduleCameraCulling(CullResults& results)
{
    SceneCullingOutput& output = results.sceneCullingOutput;
    results.sceneCullingFence = CullScene(JobFence(), results.sceneCullingParameters, output);
    GroupVisibleRenderersByType(results);
    // Beside the scene culling: both wait only for the (empty) start fence.
    if (results.sceneCullingParameters.cullLights)
    {
        const SceneCullingParameters& parameters = results.sceneCullingParameters;
        const QualitySettings* quality = GetQualitySettingsPtr();
        const float farClip = parameters.camera.farClip;
        const float shadowDistance = quality != nullptr ? std::min(quality->GetShadowDistance(), farClip) : farClip;
        const bool stableFit = quality != nullptr && quality->GetCurrent().shadowProjection == 1;
        SetupShadowCullData(parameters, results.replacementShader, &results, stableFit, results.GetOrCreateShadowCullData(), shadowDistance);
        FillLightCullingCameraData(parameters, results.GetOrCreateLightCullingCamera());
        ScheduleLightCulling(results, JobFence());
    }
    // Waits for no fence; the render loops complete its fences before they read.
    if (results.sceneCullingParameters.cullReflectionProbes)
        CullReflectionProbes(results);
    SyncFence(results.sceneCullingFence);
    // Scripts run from here on: no job may still read the lists. The scene stays locked until
    // the renderers the scripts removed are out of the per-type lists.
    SyncFence(results.rendererGroupingFence);
    // Each shadow light's view of the batch renderer groups, before scripts read the lists.
    CullShadowCasterBatchRendererGroups(results);
    RendererScene& scene = GetRendererScene();
    scene.SetPreventAddRemoveRenderer(true);
    GetCullingDoneCallbacks().Invoke(output.visible, output.sourceCount);
    SendWillRenderObject(results.willRenderRenderers);
    results.DropRemovedRenderers();
    scene.SetPreventAddRemoveRenderer(false);
    // Changes made in "OnWillRenderObject".
    RendererUpdateManager::Get().UpdateAll(nullptr);
}
