#pragma once
// MeshSkinningData: what one skinning of one mesh reads, in one 64-byte aligned block of
// job-temporary memory: a 192-byte header, the skin matrices (at least one), then the blend-shape
// weights. Reference counted; the last release waits for the skinning work before it frees.
// Beside it, the two choices a skinned renderer makes for it: how many blend shapes are in
// effect and how many bones a vertex takes.

#include "Runtime/Jobs/JobFence.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class SharedMeshData;
struct BlendShapeData;

struct MeshSkinningData
{
    static constexpr size_t kHeaderSize = 192;

    // From SharedMeshData::GetBoneWeights for bonesPerVertex; null without skin.
    const void* boneWeights;
    int32_t bonesPerVertex;
    int32_t boneCount;
    int32_t vertexCount;
    Matrix4x4f* skinMatrices;
    // Null when no weights were asked for.
    float* blendShapeWeights;
    int32_t blendShapeCount;
    const BlendShapeData* blendShapeData;
    uintptr_t managerValue;
    // Skinning work that still reads the record.
    JobFence fence;
    // A held reference, or null.
    SharedMeshData* sharedData;
    std::atomic<int32_t> referenceCount;
    int32_t further;

    // 192 + 64 x max(boneCount, 1) + 4 x blendShapeCount bytes; null when the memory is refused.
    static MeshSkinningData* Create(int32_t boneCount, int32_t blendShapeCount);
    // Null is ignored. The last reference waits for the fence, drops the shared data and frees.
    static void Release(MeshSkinningData* data);
};
static_assert(sizeof(MeshSkinningData) <= MeshSkinningData::kHeaderSize, "the header fits its 192 bytes");

// The blend shapes in effect: none without weights or channels; every one of min(weights,
// channels) when a full weight is negative; else up to the last weight above 0.0001.
int32_t ComputeActiveBlendShapeCount(const float* weights, size_t weightCount, const BlendShapeData& shapes);

// Bones per vertex from the renderer's quality (0 automatic, 1, 2, 4), the quality level's
// bone count when it is asked (useQualityLevel) and the mesh's most (0 without a mesh):
// 1, 2, 4, 255 (the variable form) or 0.
int32_t ComputeBonesPerVertex(int32_t rendererQuality, bool useQualityLevel, int32_t qualityLevelBones, int32_t meshBonesPerVertex);
