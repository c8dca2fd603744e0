/*
 * Culls each renderer list of a scene in parallel blocks and leaves one gapless index list per
 * source. CullScene schedules block jobs and a combine job for every list that isn't empty, then
 * joins their fences into one. Blocks write straight into the final output array, each in its own
 * range, and the combine step closes the gaps in place. Parameters and output are held by pointer,
 * so both must live until the returned fence completes.
 */
#include "Runtime/Rendering/Culling/SceneCulling.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Culling/CullingFilters.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace SceneCullingDetail
{
    constexpr int kMinimumNodesPerJob = 256;

    struct ListJobData
    {
        const SceneCullingParameters* parameters;
        RendererCullList list;
        VisibleIndexList* output;
        BatchRange ranges[kMaxBatchJobCount];
        int blockCount;
    };

    // The slice points into the shared output at the block's start, with the block's node count as
    // capacity, so blocks never write over each other.
    void CullBlock(void* userData, unsigned block)
    {
        ListJobData& data = *static_cast<ListJobData*>(userData);
        const SceneCullingParameters& parameters = *data.parameters;
        BatchRange& range = data.ranges[block];
        VisibleIndexList slice;
        slice.indices = data.output->indices + range.start;
        slice.capacity = int32_t(range.count);
        CullSceneNodeRange(parameters, data.list.nodes, data.list.bounds, int32_t(range.start), int32_t(range.start + range.count), slice);
        if (parameters.userCallback != nullptr)
            parameters.userCallback(data.list.nodes, data.list.bounds, slice, parameters.userData);
        // From here on count means indices kept instead of nodes to test. It is read after the
        // user callback has run.
        range.count = uint64_t(slice.count);
    }

    void CombineBlocks(void* userData)
    {
        ListJobData* data = static_cast<ListJobData*>(userData);
        data->output->count = CombineSceneNodeBlockSlices(data->output->indices, data->ranges, data->blockCount);
        // Allocated in CullScene and freed here, after all blocks have finished.
        TRELM_DELETE(data, kMemTempJobAlloc);
    }
}

int ComputeSceneCullingBlocks(BatchRange* ranges, int nodeCount, int workerCount)
{
    return FillBatchRanges(ranges, nodeCount, GetBatchJobCount(nodeCount, SceneCullingDetail::kMinimumNodesPerJob, workerCount));
}

// Block 0 is already in place. With starts 0 and 256 and counts 100 and 40, the second block's 40
// indices move from 256 to 100 and the result is 140. Blocks must be in ascending order so that a
// move doesn't overwrite indices still to be read.
int CombineSceneNodeBlockSlices(int32_t* indices, const BatchRange* ranges, int blockCount)
{
    if (blockCount <= 0)
        return 0;
    uint64_t total = ranges[0].count;
    for (int block = 1; block < blockCount; ++block)
    {
        std::memmove(indices + total, indices + ranges[block].start, sizeof(int32_t) * ranges[block].count);
        total += ranges[block].count;
    }
    return int(total);
}

JobFence CullScene(const JobFence& dependency, const SceneCullingParameters& parameters, SceneCullingOutput& output)
{
    using namespace SceneCullingDetail;
    JobBatchDispatcher dispatcher;
    dynamic_array<JobFence> fences(kMemTempJobAlloc);
    const int workers = GetJobQueueThreadCount();
    for (int source = 0; source < parameters.rendererCount && source < output.sourceCount; ++source)
    {
        const RendererCullList& list = parameters.renderers[source];
        // No job is made for an empty list, so its output entry stays as the caller left it.
        if (list.count == 0)
            continue;
        ListJobData* data = TRELM_NEW(ListJobData, kMemTempJobAlloc)();
        data->parameters = &parameters;
        data->list = list;
        data->output = &output.visible[source];
        data->blockCount = ComputeSceneCullingBlocks(data->ranges, int(list.count), workers);
        // The reference is used before the next emplace_back, which may move the array's elements.
        JobFence& fence = fences.emplace_back();
        dispatcher.ScheduleJobForEach(fence, CullBlock, data, data->blockCount, CombineBlocks, dependency);
    }
    JobFence combined;
    dispatcher.CombineFences(combined, fences.data(), int(fences.size()), kMemTempJobAlloc);
    dispatcher.KickJobs();
    return combined;
}
