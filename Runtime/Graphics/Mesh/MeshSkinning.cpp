/*
 * Builds and frees the block one skinning reads, and settles how many blend shapes and bones it
 * uses. Create hands out one reference with the arrays placed behind the header; the holder that
 * drops the last one in Release tears the block down. The two Compute functions keep no state and
 * do not touch the block.
 */
#include "Runtime/Graphics/Mesh/MeshSkinning.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#define TRELM_LOG_SOURCE "./Runtime/Graphics/Mesh/MeshSkinning"

MeshSkinningData* MeshSkinningData::Create(int32_t boneCount, int32_t blendShapeCount)
{
    const size_t matrices = size_t(std::max(boneCount, 1));
    const size_t weights = size_t(std::max(blendShapeCount, 0));
    const size_t size = kHeaderSize + sizeof(Matrix4x4f) * matrices + sizeof(float) * weights;
    void* block = AllocateLabelled(size, 64, kMemTempJobAlloc, 0, TRELM_LOG_SOURCE, __LINE__);
    if (block == nullptr)
        return nullptr;
    // Clears the header alone: matrices and weights stay uninitialised, and the counts start at 0
    // whatever sizes were asked for. Create(3, 2) puts the weights at 192 + 3 x 64 = 384.
    std::memset(block, 0, kHeaderSize);
    MeshSkinningData* data = new (block) MeshSkinningData();
    data->boneWeights = nullptr;
    data->bonesPerVertex = 0;
    data->boneCount = 0;
    data->vertexCount = 0;
    data->blendShapeCount = 0;
    data->blendShapeData = nullptr;
    data->managerValue = 0;
    data->sharedData = nullptr;
    data->referenceCount.store(1, std::memory_order_relaxed);
    data->further = 1;
    data->skinMatrices = reinterpret_cast<Matrix4x4f*>(static_cast<uint8_t*>(block) + kHeaderSize);
    data->blendShapeWeights = weights > 0 ? reinterpret_cast<float*>(data->skinMatrices + matrices) : nullptr;
    if ((reinterpret_cast<uintptr_t>(block) & 63) != 0)
        TRELM_ERROR("cachedPose should be cache line aligned");
    return data;
}

void MeshSkinningData::Release(MeshSkinningData* data)
{
    if (data == nullptr || data->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Jobs may still read the shared data and the block, so the wait comes before either is let
    // go.
    SyncFence(data->fence);
    if (data->sharedData != nullptr)
        SharedObject::Release(data->sharedData);
    data->~MeshSkinningData();
    FreeLabelled(data, kMemTempJobAlloc);
}

int32_t ComputeActiveBlendShapeCount(const float* weights, size_t weightCount, const BlendShapeData& shapes)
{
    if (weights == nullptr || weightCount == 0)
        return 0;
    const size_t n = std::min(weightCount, shapes.channels.size());
    for (float full : shapes.fullWeights)
    {
        if (full < 0.0f)
            return int32_t(n);
    }
    // Searching from the end keeps zeros between active shapes: { 0, 0.5, 0, 0 } gives 2. The sign
    // is ignored, so -0.2 counts.
    for (size_t i = n; i > 0; --i)
    {
        if (std::fabs(weights[i - 1]) > 0.0001f)
            return int32_t(i);
    }
    return 0;
}

int32_t ComputeBonesPerVertex(int32_t rendererQuality, bool useQualityLevel, int32_t qualityLevelBones, int32_t meshBonesPerVertex)
{
    // Zero means no limit (255) for the renderer but no bones for the quality level; 3 rounds up
    // to 4. Quality 3, level 2 and mesh 4 give 2.
    const auto fromQuality = [](int32_t q, int32_t atMostZero) -> uint32_t { return q <= 0 ? uint32_t(atMostZero) : (q <= 2 ? uint32_t(q) : (q <= 4 ? 4u : 255u)); };
    uint32_t bones = fromQuality(rendererQuality, 255);
    if (useQualityLevel)
        bones = std::min(bones, fromQuality(qualityLevelBones, 0));
    return std::min(int32_t(bones), meshBonesPerVertex);
}
