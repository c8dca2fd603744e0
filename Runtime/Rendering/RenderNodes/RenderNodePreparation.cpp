/*
 * Turns the visible lists of a culling pass into an array of render nodes in two phases. Begin
 * sizes the queue's node array once, gives each job a contiguous range of it and schedules the
 * jobs, whose combine step then closes the gaps they left. End waits for that, appends the nodes
 * of the entries the jobs deferred, then those of the providers and the projectors, and trims the
 * array. Both phases walk entries through the same thread records and the same fill loop, and
 * differ in which column of the per-type table they pick. A single renderer can also be converted
 * on its own, through a one-entry list built on the stack.
 */
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/Projector.h"
#include "Runtime/Rendering/Probes/ReflectionProbeAnchorManager.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <new>

namespace RenderNodePreparationDetail
{
    RendererTypeCallbacks s_Table[kRendererTypeTableRows] = {};

    constexpr int kMinimumRenderersPerJob = 128;

    // VisibleCount and PrepareJob must leave out the same list: the job ranges are cut from the
    // one's total and mapped back to list positions by the other, so a difference would shift
    // every later list.
    bool SkipsList(int list)
    {
        return list == kModuleRenderersB;
    }

    uint32_t VisibleCount(const SceneCullingOutput& visible)
    {
        // Summed in 64 bits with negative counts taken as zero, then clamped to INT32_MAX, because
        // Begin passes the result on as an int.
        uint64_t count = 0;
        for (int list = 0; list < visible.sourceCount; ++list)
            if (!SkipsList(list))
                count += uint64_t(std::max(visible.visible[list].count, 0));
        return uint32_t(std::min<uint64_t>(count, INT32_MAX));
    }

    // Group 0 means no LOD group. Missing LOD data, a data set index or group out of range, or a
    // set without fade values also gives 0, so the array reads below stay in bounds.
    float LODFade(const SceneNode& node, const CullingLODData* lodData)
    {
        const uint32_t group = node.lodWord & SceneNode::kLODGroupIndexMask;
        if (group == 0 || node.lodMask == 0 || lodData == nullptr || node.lodDataIndex >= lodData->setCount)
            return 0.0f;
        const LODDataSet& set = lodData->sets[node.lodDataIndex];
        if (group >= set.groupCount || set.fadeValues == nullptr)
            return 0.0f;
        return ComputeRendererLODFade(node.lodMask, set.activeMasks[group], set.fadeValues[group]);
    }

    // Defers the whole run of entries of one type. The position is tested before the type, since
    // reading the type at the end position would index past the entries this walk owns.
    void DefaultJobFill(RenderNodePrepareThreadContext& context)
    {
        const int type = context.CurrentType();
        while (context.position < context.endPosition && context.CurrentType() == type)
        {
            RenderNodePrepareContext::AddCustomNode(context);
            ++context.position;
        }
    }

    void DefaultMainThreadFill(RenderNodePrepareThreadContext& context)
    {
        const int type = context.CurrentType();
        while (context.position < context.endPosition && context.CurrentType() == type)
        {
            RenderNodeSource source{ context.CurrentLODFade(), int32_t(context.outputIndex), &context.pageBlock };
            const int32_t written = context.CurrentSceneNode().renderer->AddAsRenderNode(*context.owner->queue, source);
            // A result of -1 means no node was written, so the slot is offered to the next entry.
            if (written != -1)
                context.outputIndex = uint32_t(written) + 1;
            ++context.position;
        }
    }

    // A row is used only when its main-thread fill is set. With that set but no job fill, the jobs
    // defer the type's entries and the registered main-thread fill takes them in End; a row with
    // only a job fill is ignored in both phases.
    void SelectFills(RendererTypeFillFunction* fills[kRendererTypeTableRows], bool job)
    {
        for (int type = 0; type < kRendererTypeTableRows; ++type)
        {
            const RendererTypeCallbacks& row = s_Table[type];
            RendererTypeFillFunction* registered = job ? row.fillJob : row.fillMainThread;
            fills[type] = row.fillMainThread != nullptr && registered != nullptr ? registered : (job ? DefaultJobFill : DefaultMainThreadFill);
        }
    }

    // Points the thread record at one list's tables. The position and end position still belong to
    // the previous list afterwards, so the caller must set both before running fills.
    void SelectList(RenderNodePrepareThreadContext& thread, int list)
    {
        const RenderNodePrepareContext& context = *thread.owner;
        const VisibleIndexList& visible = context.visible->visible[list];
        const RendererCullList& table = context.lists[list];
        thread.listIndex = uint32_t(list);
        thread.indices = visible.indices;
        thread.listCapacity = visible.capacity;
        thread.bounds = table.bounds;
        thread.sceneNodes = table.nodes;
        thread.sceneNodeCount = table.count;
    }

    // Calls fills until the position reaches the end, skipping removed nodes; a fill that
    // consumes nothing would spin, so its entry is dropped.
    void RunFills(RenderNodePrepareThreadContext& thread, RendererTypeFillFunction* const fills[kRendererTypeTableRows])
    {
        while (thread.position < thread.endPosition)
        {
            const int type = thread.CurrentType();
            // A negative type must not reach the call below, where it would index before the fill
            // table.
            if (type < 0)
            {
                ++thread.position;
                continue;
            }
            const uint32_t before = thread.position;
            fills[type](thread);
            if (thread.position == before)
                ++thread.position;
        }
    }

    // The job's range counts through all lists laid end to end, without the skipped one. With
    // lists of 100 and 200 entries and a range starting at 90 with count 60, the job walks
    // positions 90 to 99 of the first list and 0 to 49 of the second.
    void PrepareJob(void* userData, unsigned job)
    {
        RenderNodePrepareContext& context = *static_cast<RenderNodePrepareContext*>(userData);
        RendererTypeFillFunction* fills[kRendererTypeTableRows];
        SelectFills(fills, true);
        RenderNodePrepareThreadContext& thread = context.Thread(int(job));
        const uint64_t rangeStart = context.ranges[job].start;
        const uint64_t rangeEnd = rangeStart + context.ranges[job].count;
        uint64_t listStart = 0;
        for (int list = 0; list < context.visible->sourceCount && listStart < rangeEnd; ++list)
        {
            if (SkipsList(list))
                continue;
            const uint64_t count = uint64_t(std::max(context.visible->visible[list].count, 0));
            const uint64_t listEnd = listStart + count;
            if (count != 0 && listEnd > rangeStart)
            {
                SelectList(thread, list);
                thread.position = uint32_t(std::max(rangeStart, listStart) - listStart);
                thread.endPosition = uint32_t(std::min(count, rangeEnd - listStart));
                RunFills(thread, fills);
            }
            listStart = listEnd;
        }
    }

    // Closes the gaps deferred renderers left: each gap position takes the last node of the
    // last later range that still has nodes.
    void CombineJob(void* userData)
    {
        RenderNodePrepareContext& context = *static_cast<RenderNodePrepareContext*>(userData);
        RenderNode* nodes = context.queue->GetNodes().data();
        const int n = context.jobCount;
        // From here on a range's count is the number of nodes written, no longer the number of
        // renderers to read; the start stays the same.
        for (int j = 0; j < n; ++j)
            context.ranges[j].count = context.Thread(j).outputIndex - context.ranges[j].start;
        for (int j = 0; j + 1 < n; ++j)
        {
            // Say ranges start at 0 and 3 with room for three nodes each, and wrote two and three.
            // Position 2 is free and takes node 5, leaving nodes 0 to 4 without a gap. Node order
            // therefore does not follow the visible order.
            uint64_t position = context.ranges[j].start + context.ranges[j].count;
            while (position < context.ranges[j + 1].start)
            {
                const int source = CombineJobResultsTakeLast(context.ranges, n, j);
                if (source < 0)
                    break;
                nodes[position++] = nodes[source];
                ++context.ranges[j].count;
            }
        }
        context.queue->SetNodeCount(uint32_t(CombineJobResultsEnd(context.ranges, n)));
    }

    // The thread records were built by placement new in raw storage, so deleting the context does
    // not destroy them. The job count must still be what it was at construction, as it decides how
    // many are destroyed.
    void DestroyContext(RenderNodePrepareContext* context)
    {
        for (int i = 0; i < context->ThreadCount(); ++i)
            context->Thread(i).~RenderNodePrepareThreadContext();
        TRELM_DELETE(context, kMemTempJobAlloc);
    }
}

int ComputeRenderNodeJobRanges(BatchRange* ranges, int visibleCount, int workerCount)
{
    return FillBatchRanges(ranges, visibleCount, GetBatchJobCount(visibleCount, RenderNodePreparationDetail::kMinimumRenderersPerJob, workerCount));
}

// One row per renderer type: a type's row is its index.
static_assert(kRendererTypeCount == kRendererTypeTableRows);

// Jobs read the table without a lock, so a row must not change between a Begin and its End; the
// type's end function would also receive data made by another begin function.
void RegisterRendererTypeCallbacks(RendererType type, RendererTypeFillFunction* fillMainThread, RendererTypeFillFunction* fillJob,
                                   RendererTypeBeginFunction* begin, RendererTypeEndFunction* end, RendererTypeReleaseFunction* release)
{
    RenderNodePreparationDetail::s_Table[type] = RendererTypeCallbacks{ begin, end, fillMainThread, fillJob, release };
}

const RendererTypeCallbacks& GetRendererTypeCallbacks(RendererType type)
{
    return RenderNodePreparationDetail::s_Table[type];
}

float RenderNodePrepareThreadContext::GroupLODFade(const SceneNode& node) const
{
    return RenderNodePreparationDetail::LODFade(node, owner->lodData);
}

void RenderNodePrepareContext::AddCustomNode(RenderNodePrepareThreadContext& context)
{
    // List 2 at position 7 becomes 7 in the high half and 2 in the low half. The position indexes
    // the visible list, not the scene nodes.
    context.deferred.push_back(uint64_t(context.listIndex) | uint64_t(context.position) << 32);
}

RenderNodePrepareContext* BeginRenderNodePreparation(RenderNodeQueue& queue, const SceneCullingOutput& visible, const RendererCullList* lists,
                                                     const CullingLODData* lodData, uint32_t reservedNodeCount, uint32_t flags,
                                                     JobBatchDispatcher& dispatcher)
{
    using namespace RenderNodePreparationDetail;
    if (ReflectionProbeAnchorManager* anchors = GetReflectionProbeAnchorManagerPtr())
        anchors->Update();
    const uint32_t visibleCount = VisibleCount(visible);
    if (visibleCount == 0 && reservedNodeCount == 0)
        return nullptr;

    RenderNodePrepareContext* context = TRELM_NEW(RenderNodePrepareContext, kMemTempJobAlloc)();
    // The queue, visible lists, cull lists and LOD data are borrowed, not copied. They must
    // outlive the matching End, which reads them again for deferred entries and providers.
    context->queue = &queue;
    context->visible = &visible;
    context->lists = lists;
    context->lodData = lodData;
    context->flags = flags;
    if ((flags & kRenderNodeSampleLightProbes) != 0)
    {
        const LightProbes* probes = GetSceneLightProbes();
        context->lightProbes = probes != nullptr ? &probes->GetData() : nullptr;
    }
    context->beginDependencies = dynamic_array<JobFence>(kMemTempJobAlloc);

    const RenderManager* manager = GetRenderManagerPtr();
    const size_t projectors = (flags & kRenderNodeAddProjectors) != 0 && manager != nullptr ? manager->GetProjectors().size() : 0;
    // The array gets its full size before the thread records take its data pointer; growing it
    // while jobs run could move the nodes away under them. 300 visible renderers, 10 reserved
    // nodes and 2 projectors give 312 slots.
    queue.GetNodes().resize_uninitialized(size_t(visibleCount) + reservedNodeCount + projectors, true);

    if (visibleCount > 0)
        context->jobCount = ComputeRenderNodeJobRanges(context->ranges, int(visibleCount), GetJobQueueThreadCount());
    // One record is built even without jobs, because End takes page memory for providers and
    // projectors from record 0.
    for (int i = 0; i < context->ThreadCount(); ++i)
    {
        RenderNodePrepareThreadContext* thread = new (context->threadStorage[i]) RenderNodePrepareThreadContext(queue);
        thread->deferred = dynamic_array<uint64_t>(kMemTempJobAlloc);
        thread->nodes = queue.GetNodes().data();
        // A job writes from the same offset at which it reads, so one that writes at most one node
        // per entry stays within its own range and needs no locking.
        thread->outputIndex = uint32_t(context->ranges[i].start);
        thread->owner = context;
    }
    context->nodeCountAtBegin = queue.GetNodeCount();

    // Begin functions run once the context is filled in but before the fences are combined, so
    // that a fence they add still holds back the jobs.
    for (int type = 0; type < kRendererTypeTableRows; ++type)
        context->typeData[type] = s_Table[type].begin != nullptr ? s_Table[type].begin(*context) : nullptr;

    JobFence dependency;
    dispatcher.CombineFences(dependency, context->beginDependencies.data(), int(context->beginDependencies.size()), kMemTempJobAlloc);
    // With nothing visible no job is scheduled, and the combined dependency becomes the fence, so
    // End still waits for work the begin functions started.
    if (visibleCount > 0)
        dispatcher.ScheduleJobForEach(context->fence, PrepareJob, context, context->jobCount, CombineJob, dependency);
    else
        context->fence = dependency;
    return context;
}

bool EndRenderNodePreparation(RenderNodePrepareContext* context, const dynamic_array<RenderNodeProvider*>& providers, JobBatchDispatcher& dispatcher)
{
    using namespace RenderNodePreparationDetail;
    if (context == nullptr)
        return false;
    // Kicked before the wait, so that the fence is not waited on while its jobs are still held by
    // the dispatcher.
    dispatcher.KickJobs();
    if (!context->fence.IsNull())
        SyncFence(context->fence);

    RenderNodeQueue& queue = *context->queue;
    RendererTypeFillFunction* fills[kRendererTypeTableRows];
    SelectFills(fills, false);
    // Deferred nodes go after the combined ones, each thread continuing where the previous ended.
    // If 20 of 300 entries were deferred and the rest each gave a node, the jobs leave 280 and
    // these fill 280 to 299, so the room suffices at one node per entry.
    uint32_t running = queue.GetNodeCount();
    for (int i = 0; i < context->ThreadCount(); ++i)
    {
        RenderNodePrepareThreadContext& thread = context->Thread(i);
        thread.outputIndex = running;
        for (const uint64_t entry : thread.deferred)
        {
            SelectList(thread, int(uint32_t(entry)));
            thread.position = uint32_t(entry >> 32);
            // Each entry runs alone, since the position after it may already have been handled by
            // the job.
            thread.endPosition = thread.position + 1;
            RunFills(thread, fills);
        }
        running = thread.outputIndex;
    }
    queue.SetNodeCount(running);

    // Each provider starts at the count the previous one returned, so the node count must be
    // updated between calls.
    for (RenderNodeProvider* provider : providers)
        queue.SetNodeCount(provider->AddRenderNodes(queue, queue.GetNodeCount(), context->lodData, context->Thread(0).pageBlock));

    // Projector nodes lie behind the ordinary ones and are counted apart. The reset keeps an
    // earlier count from surviving when no projectors are added.
    queue.SetProjectorNodeCount(0);
    const RenderManager* manager = GetRenderManagerPtr();
    if ((context->flags & kRenderNodeAddProjectors) != 0 && manager != nullptr)
    {
        // The node array was sized for the projectors the manager held at Begin.
        const dynamic_array<Projector*>& projectors = manager->GetProjectors();
        const size_t capacity = queue.GetNodes().size();
        uint32_t added = 0;
        for (size_t i = 0; i < projectors.size() && queue.GetNodeCount() + added < capacity; ++i)
            added += uint32_t(Projector::AddRenderNode(queue.GetNodeCount() + added, *projectors[i], queue, context->Thread(0).pageBlock));
        queue.SetProjectorNodeCount(added);
    }
    queue.GetNodes().resize_uninitialized(queue.GetNodeCount() + queue.GetProjectorNodeCount());

    // End functions come after the last fill that may use the type data. A type without a begin
    // function gets null here.
    for (int type = 0; type < kRendererTypeTableRows; ++type)
        if (s_Table[type].end != nullptr)
            s_Table[type].end(context->typeData[type]);

    // Taken before the context, which holds the starting count, is destroyed.
    const bool gained = queue.GetNodeCount() + queue.GetProjectorNodeCount() != context->nodeCountAtBegin;
    DestroyContext(context);
    return gained;
}

int32_t PrepareRendererRenderNode(RenderNodeQueue& queue, BaseRenderer& renderer, uint32_t nodeIndex)
{
    using namespace RenderNodePreparationDetail;
    if (nodeIndex >= queue.GetNodes().size())
        return -1;
    Renderer* component = dynamic_cast<Renderer*>(&renderer);
    // For a Renderer the bounds come from GetWorldBounds, while other renderers hand over their
    // transform info as it is.
    const TransformInfo& info = component != nullptr ? component->GetWorldBounds() : renderer.GetTransformInfo();
    SceneNode node;
    node.renderer = &renderer;
    node.layer = uint16_t(component != nullptr ? component->GetLayer() : 0);
    node.rendererType = uint16_t(renderer.GetRendererType());
    const int32_t listIndex = 0;
    const AABB bounds = info.worldAABB;

    // No LOD data is set, so the fade is 0, and no begin or end function runs, so a type's fill
    // finds null type data here.
    RenderNodePrepareContext* context = TRELM_NEW(RenderNodePrepareContext, kMemTempAlloc)();
    context->queue = &queue;
    context->nodeCountAtBegin = nodeIndex;
    RenderNodePrepareThreadContext& thread = *new (context->threadStorage[0]) RenderNodePrepareThreadContext(queue);
    thread.owner = context;
    thread.nodes = queue.GetNodes().data();
    thread.outputIndex = nodeIndex;
    thread.indices = &listIndex;
    thread.position = 0;
    thread.endPosition = 1;
    thread.listCapacity = 1;
    thread.bounds = &bounds;
    thread.sceneNodes = &node;
    thread.sceneNodeCount = 1;
    RendererTypeFillFunction* fills[kRendererTypeTableRows];
    // The main-thread fills are required: an entry deferred by a job fill would never be picked
    // up, as no End follows.
    SelectFills(fills, false);
    RunFills(thread, fills);
    const int32_t written = thread.outputIndex > nodeIndex ? int32_t(nodeIndex) : -1;
    thread.~RenderNodePrepareThreadContext();
    // Freed here and not through DestroyContext, which deletes under a different memory label from
    // the one this context was allocated with.
    TRELM_DELETE(context, kMemTempAlloc);
    return written;
}
