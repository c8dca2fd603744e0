/*
 * Prepares the data a culling pass works on: index lists of temp-job memory, and the planes, masks
 * and LOD settings that select objects. InitIndexList and FreeIndexList are a pair using one
 * memory label, and Init does not release an array the list already holds.
 */
#include "Runtime/Camera/CullResults.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>

CullResults::CullResults()
{
    // A camera's cull rewrites the per-object switch; shadow passes keep both at 1.
    sceneCullingParameters.perObjectCulling = 1;
    sceneCullingParameters.updateShadowRecords = 1;
}

int32_t* CullResults::InitIndexList(VisibleIndexList& list, int32_t capacity)
{
    list.count = 0;
    list.capacity = std::max(capacity, 0);
    // A zero or negative capacity allocates nothing and returns null, which FreeIndexList accepts.
    list.indices = list.capacity > 0 ? static_cast<int32_t*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(int32_t) * size_t(list.capacity), 16)) : nullptr;
    return list.indices;
}

void CullResults::FreeIndexList(VisibleIndexList& list)
{
    if (list.indices != nullptr)
        TRELM_FREE(kMemTempJobAlloc, list.indices);
    list.indices = nullptr;
}

void CullResults::SetCullingPlanes(SceneCullingParameters& parameters, const LODParameters& lod, uint32_t cullingMask, uint64_t sceneCullingMask,
                                   const Plane* planes, int planeCount)
{
    parameters.lodParameters = lod;
    // Bounds the copy to the plane array; a negative count would otherwise turn into a huge
    // size_t.
    const int count = std::clamp(planeCount, 0, SceneCullingParameters::kMaxCullingPlanes);
    std::memcpy(parameters.cullingPlanes, planes, sizeof(Plane) * size_t(count));
    parameters.cullingPlaneCount = count;
    parameters.cullingMask = cullingMask;
    parameters.sceneCullingMask = sceneCullingMask;
    // Layer culling is reset here, so a caller that wants it must set layerCull after this call.
    parameters.layerCull = kLayerCullNone;
}
