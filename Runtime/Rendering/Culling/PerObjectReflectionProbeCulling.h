#pragma once
// Per-object reflection-probe culling: for every render node that uses reflection probes, the
// positions in the camera's probe list that can affect it: the probe it is anchored to when
// that one is listed, else every probe whose box overlaps its probe sample bounds, in list
// order. Jobs over node ranges (about 2,000 node-probe pairs each, at most 16) write their own
// index arrays and their slice of the per-node values; a combine job joins them.

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct RenderNode;
struct VisibleReflectionProbe;

// Node n's candidates are probeCandidateIndices[nodeProbeOffsets[n] .. nodeProbeOffsets[n + 1]);
// the last entry is the total. Valid once the fence has completed.
struct PerObjectReflectionProbeCullingOutput
{
    JobFence fence;
    dynamic_array<int32_t> probeCandidateIndices { kMemTempJobAlloc };
    dynamic_array<int32_t> nodeProbeOffsets { kMemTempJobAlloc };
};

namespace PerObjectReflectionProbeCulling
{
    // Nothing without nodes or probes; else schedules the jobs into output.fence. nodes and
    // probes must stay until the fence has completed.
    void Schedule(const RenderNode* nodes, uint32_t nodeCount, const VisibleReflectionProbe* probes, uint32_t probeCount,
                  PerObjectReflectionProbeCullingOutput& output);
    // ⌊N / ⌊(N × P + 1999) / 2000⌋⌋ nodes at least a job.
    int MinimumNodesPerJob(uint32_t nodeCount, uint32_t probeCount);
}
