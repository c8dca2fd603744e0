/*
 * Lists for each render node the reflection probes that apply to it, as indices into the visible
 * probe array. Schedule splits the nodes into ranges, each job fills its own index array with
 * starts local to that array, and the combine step rebases the starts, joins the arrays and frees
 * the shared data. Node n's indices run from nodeProbeOffsets[n] to nodeProbeOffsets[n + 1].
 * Within a node they keep the order of the probe array; nothing is sorted by weight.
 */
#include "Runtime/Rendering/Culling/PerObjectReflectionProbeCulling.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Culling/ReflectionProbeCulling.h"
#include "Runtime/Rendering/Probes/ReflectionProbeSelection.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>

namespace PerObjectReflectionProbeCullingDetail
{
    constexpr uint64_t kPairsPerJob = 2000;
    constexpr int16_t kNoProbe = -1;

    // Each job writes just its own index array and the nodeValues slots of its own range, so the
    // jobs need no lock.
    struct JobData
    {
        const RenderNode* nodes;
        const VisibleReflectionProbe* probes;
        PerObjectReflectionProbeCullingOutput* output;
        uint32_t nodeCount;
        uint32_t probeCount;
        BatchRange ranges[kMaxBatchJobCount];
        int jobCount;
        dynamic_array<int32_t> indices[kMaxBatchJobCount];
        // One per node: its first index within its job's array.
        int32_t* nodeValues;
    };

    // A node with a preselected probe gets that one alone if it is visible; otherwise each probe
    // whose box overlaps the node's probe bounds is added.
    void CullNode(const JobData& data, uint32_t n, dynamic_array<int32_t>& indices, int32_t& value)
    {
        const RenderNode& node = data.nodes[n];
        // Stored before the early return, so a node that uses no probes still gets a start and
        // ends up with an empty range.
        value = int32_t(indices.size());
        if (((node.rendererFlags >> BaseRenderer::kReflectionProbeShift) & 3u) == 0)
            return;
        const int16_t preselected = int16_t(node.probeIndices[2]);
        if (preselected != kNoProbe)
        {
            for (uint32_t j = 0; j < data.probeCount; ++j)
            {
                // The match is on the probe's own index, but what is stored is its position j in
                // the visible array. If none matches, the overlap loop below takes over.
                if (data.probes[j].index == preselected)
                {
                    indices.push_back(int32_t(j));
                    return;
                }
            }
        }
        // A weight of exactly 0 does not count as overlap.
        for (uint32_t j = 0; j < data.probeCount; ++j)
            if (ComputeProbeOverlapWeight(node.reflectionProbeBounds, data.probes[j].box) > 0.0f)
                indices.push_back(int32_t(j));
    }

    void CullingJob(void* userData, unsigned job)
    {
        JobData& data = *static_cast<JobData*>(userData);
        const BatchRange& range = data.ranges[job];
        for (uint64_t n = range.start; n < range.start + range.count; ++n)
            CullNode(data, uint32_t(n), data.indices[job], data.nodeValues[n]);
    }

    // Runs after all the jobs, as the last user of the shared data.
    void CombineJob(void* userData)
    {
        JobData* data = static_cast<JobData*>(userData);
        PerObjectReflectionProbeCullingOutput& output = *data->output;
        size_t total = 0;
        for (int job = 0; job < data->jobCount; ++job)
            total += data->indices[job].size();
        output.probeCandidateIndices.clear();
        output.probeCandidateIndices.reserve(total);
        output.nodeProbeOffsets.resize_uninitialized(size_t(data->nodeCount) + 1);
        int32_t base = 0;
        for (int job = 0; job < data->jobCount; ++job)
        {
            const BatchRange& range = data->ranges[job];
            // If the earlier jobs hold 5 indices in total, local start 2 becomes 7.
            for (uint64_t n = range.start; n < range.start + range.count; ++n)
                output.nodeProbeOffsets[n] = data->nodeValues[n] + base;
            const dynamic_array<int32_t>& indices = data->indices[job];
            output.probeCandidateIndices.insert(output.probeCandidateIndices.end(), indices.begin(), indices.end());
            base += int32_t(indices.size());
        }
        // Closes the last node's range and equals the total.
        output.nodeProbeOffsets[data->nodeCount] = base;
        TRELM_FREE(kMemTempJobAlloc, data->nodeValues);
        TRELM_DELETE(data, kMemTempJobAlloc);
    }
}

// With 100 nodes and 60 probes, 6000 pairs make 3 batches, so at least 33 nodes a job; a result of
// 0 is raised to 1.
int PerObjectReflectionProbeCulling::MinimumNodesPerJob(uint32_t nodeCount, uint32_t probeCount)
{
    using namespace PerObjectReflectionProbeCullingDetail;
    const uint64_t pairs = uint64_t(nodeCount) * uint64_t(probeCount);
    const uint64_t batches = std::max<uint64_t>((pairs + kPairsPerJob - 1) / kPairsPerJob, 1);
    return int(std::max<uint64_t>(nodeCount / batches, 1));
}

// The jobs keep pointers to nodes, probes and output, so all three must stay alive until the fence
// is done.
void PerObjectReflectionProbeCulling::Schedule(const RenderNode* nodes, uint32_t nodeCount, const VisibleReflectionProbe* probes, uint32_t probeCount,
                                               PerObjectReflectionProbeCullingOutput& output)
{
    using namespace PerObjectReflectionProbeCullingDetail;
    // Leaves the output as it was, so a caller cannot count on offsets being there.
    if (nodeCount == 0 || probeCount == 0)
        return;
    JobData* data = TRELM_NEW(JobData, kMemTempJobAlloc)();
    data->nodes = nodes;
    data->probes = probes;
    data->output = &output;
    data->nodeCount = nodeCount;
    data->probeCount = probeCount;
    data->jobCount = ConfigureBatchRanges(data->ranges, int(nodeCount), MinimumNodesPerJob(nodeCount, probeCount));
    for (int job = 0; job < data->jobCount; ++job)
    {
        data->indices[job] = dynamic_array<int32_t>(kMemTempJobAlloc);
        // Two probes per node is a first guess at the size; the array can grow beyond it.
        data->indices[job].reserve(size_t(data->ranges[job].count) * 2);
    }
    data->nodeValues = static_cast<int32_t*>(TRELM_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * nodeCount));
    // The combine step deletes the data, so it must not be used after this call.
    ScheduleJobForEach(output.fence, CullingJob, data, data->jobCount, CombineJob);
}
