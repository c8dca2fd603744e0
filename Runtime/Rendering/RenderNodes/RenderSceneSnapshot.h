#pragma once
// What the render loops read of one culling pass, reference counted so that render jobs may
// keep it past the CullResults that built it: the render node queues, the visible lights, the
// per-object light lists and the sorting groups' records.

#include "Runtime/2D/Sorting/SortingGroupManager.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/PerObjectLightCulling.h"
#include "Runtime/Rendering/Culling/PerObjectReflectionProbeCulling.h"
#include "Runtime/Rendering/Culling/ReflectionProbeCulling.h"
#include "Runtime/Rendering/Probes/ReflectionProbeSelection.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"

#include <atomic>

struct RenderSceneSnapshot
{
    explicit RenderSceneSnapshot(MemLabelId label);
    RenderSceneSnapshot(const RenderSceneSnapshot&) = delete;
    RenderSceneSnapshot& operator=(const RenderSceneSnapshot&) = delete;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops a reference; the last one waits for both queues' fences and frees the snapshot.
    static void Release(RenderSceneSnapshot* snapshot);

    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    RenderNodeQueue queues[2];
    // A copy whose entries hold references of their own.
    ActiveLights activeLights;
    // The per-object light lists of queue 0's nodes (over activeLights).
    PerObjectLightCullingOutput perObjectLights;
    // The cull's probes (every candidate), the default reflection as a sample, and the
    // per-object probe lists of queue 0's nodes (over reflectionProbes).
    dynamic_array<VisibleReflectionProbe> reflectionProbes;
    ReflectionProbeSample defaultReflectionProbes;
    PerObjectReflectionProbeCullingOutput perObjectReflectionProbes;
    // The sorting-group manager's records as culling found them.
    dynamic_array<SortingGroupData> sortingGroups;
};
