#pragma once
// CullResults: what one culling pass produces and one render consumes. A camera's culling entry
// fills its scene-culling parameters and renderer sources and starts the culling jobs; the jobs
// write the visible-index lists and the per-renderer-type lists. Every array is temp-job memory
// owned by the record. Main thread; the jobs' fences must be completed (SyncJobs) before the
// lists are read and before destruction.

#include "Runtime/Camera/SceneCullingParameters.h"

#include <cstdint>

class CullResults
{
public:
    CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // capacity indices (label TempJob, 16-byte aligned); count 0.
    static int32_t* InitIndexList(VisibleIndexList& list, int32_t capacity);
    static void FreeIndexList(VisibleIndexList& list);
    // Copies the LOD parameters, planes (at most SceneCullingParameters::kMaxCullingPlanes) and
    // masks; layer culling off.
    static void SetCullingPlanes(SceneCullingParameters& parameters, const LODParameters& lod, uint32_t cullingMask, uint64_t sceneCullingMask,
                                 const Plane* planes, int planeCount);

    SceneCullingOutput sceneCullingOutput;
    SceneCullingParameters sceneCullingParameters;
};
