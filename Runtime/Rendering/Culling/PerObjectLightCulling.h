#pragma once
// Per-object light culling: for every render node lit per object, which of the camera's visible
// lights reach it, most important first. Jobs over node ranges (about 500 node-light pairs
// each, at most 16) write their own candidate arrays and slices of the per-node values; a
// combine job joins them into the output. The eligibility bits are computed on the calling
// thread before the jobs start; the jobs only read the nodes, the lights and the bits.

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct AABB;
struct ActiveLight;
struct ActiveLights;
struct RenderNode;

struct LightCandidate
{
    int32_t activeLightIndex;
    float importance;
};

// Node n's candidates run from the low 31 bits of nodeLightOffsets[n] to those of
// nodeLightOffsets[n + 1]; bit 31 of entry n: one of them is an off-screen light. The last
// entry is the total. Valid once the fence has completed.
struct PerObjectLightCullingOutput
{
    static constexpr uint32_t kOffScreenBit = 0x80000000u;
    static constexpr uint32_t kOffsetMask = 0x7FFFFFFFu;

    JobFence fence;
    dynamic_array<LightCandidate> lightCandidates { kMemTempJobAlloc };
    dynamic_array<int32_t> nodeLightOffsets { kMemTempJobAlloc };
};

namespace PerObjectLightCulling
{
    // Nothing without nodes or visible lights; else schedules the jobs into output.fence.
    // nodes and lights must stay until the fence has completed.
    void Schedule(uint32_t renderingPath, const RenderNode* nodes, uint32_t nodeCount, const ActiveLights& lights, PerObjectLightCullingOutput& output);
    // The node counts of the jobs: ⌊(N × L + 499) / 500⌋ pairs-per-500 batches, at least
    // ⌊N / b⌋ nodes a job.
    int MinimumNodesPerJob(uint32_t nodeCount, size_t lightCount);
    // Appends (index, importance): directional lights by brightness (× 16 with shadows), the
    // others by brightness / (1 + 25 d² / r²) from position; plus the render-mode bias.
    void AddCandidate(const ActiveLights& lights, const Vector3f& position, int32_t lightIndex, dynamic_array<LightCandidate>& candidates);
    // The spot light does not reach the node: the basic tests fail, the boxes do not overlap, or
    // the node's local box lies outside the cone.
    bool SpotLightMisses(const ActiveLight& light, uint32_t layerBit, bool lightmapped, const AABB& worldBounds, const AABB& localBounds,
                         const RenderNode& node);
    // Every node on paths other than 2 and 3.
    bool IsNodeEligible(uint32_t renderingPath, const RenderNode& node, const ActiveLights& lights);
}
