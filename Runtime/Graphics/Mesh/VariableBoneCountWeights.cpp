/*
 * Reads, checks and resizes a packed array of per-vertex bone influences, in which an offset table
 * precedes the influences themselves. An array first goes through
 * AreVariableBoneCountWeightsSound; the readers then follow its offsets without bounds checks of
 * their own. The fixed-size readers share one template that cuts each vertex's list to two or four
 * entries, while the bone queries walk the influences as one run. Resizing edits the array in
 * place and has to shift the offsets as well, because they count from the array's start.
 */
#include "Runtime/Graphics/Mesh/VariableBoneCountWeights.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <algorithm>

namespace
{
    constexpr uint32_t kFullWeightOnBone0 = 0xFFFF0000u;

    uint32_t BoneOf(uint32_t influence) { return influence & 0xFFFFu; }
    uint32_t WeightOf(uint32_t influence) { return influence >> 16; }

    // The first up to Count influences of vertex v, normalised over themselves.
    template<int Count>
    void ReadInfluences(const uint32_t* data, uint32_t v, float (&weights)[Count], int32_t (&bones)[Count])
    {
        const uint32_t begin = data[v];
        // The length is the difference of two neighbouring offsets: five influences read with
        // Count 4 give 4, and a vertex with none gives 0.
        const uint32_t taken = std::min<uint32_t>(data[v + 1] - begin, Count);
        uint32_t sum = 0;
        for (uint32_t k = 0; k < taken; ++k)
            sum += WeightOf(data[begin + k]);
        // Weights that are all zero would divide by zero here; with scale 0 they stay zero while
        // their bone indices are still written.
        const float scale = sum != 0 ? 1.0f / float(sum) : 0.0f;
        for (int k = 0; k < Count; ++k)
        {
            const bool used = uint32_t(k) < taken;
            weights[k] = used ? float(WeightOf(data[begin + k])) * scale : 0.0f;
            bones[k] = used ? int32_t(BoneOf(data[begin + k])) : 0;
        }
    }
}

bool AreVariableBoneCountWeightsSound(const dynamic_array<uint32_t>& weights, uint32_t vertexCount)
{
    if (weights.empty())
        return true;
    // The size test comes first because weights[0] and the offsets read below exist only if it
    // holds. The sum is 64-bit so that the largest vertex count does not wrap to 0.
    if (weights.size() <= vertexCount || weights[0] != uint64_t(vertexCount) + 1)
        return false;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        if (weights[v + 1] < weights[v])
            return false;
    }
    // The offsets never decrease, so bounding the last one bounds them all.
    return weights[vertexCount] <= weights.size();
}

void GetBoneIndices1(const dynamic_array<uint32_t>& weights, int32_t* out, uint32_t vertexCount)
{
    const uint32_t* data = weights.data();
    for (uint32_t v = 0; v < vertexCount; ++v)
        out[v] = data[v + 1] > data[v] ? int32_t(BoneOf(data[data[v]])) : 0;
}

void GetBoneWeights2(const dynamic_array<uint32_t>& weights, BoneWeights2* out, uint32_t vertexCount)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
        ReadInfluences<2>(weights.data(), v, out[v].weight, out[v].boneIndex);
}

void GetBoneWeights4(const dynamic_array<uint32_t>& weights, BoneWeights4* out, uint32_t vertexCount)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
        ReadInfluences<4>(weights.data(), v, out[v].weight, out[v].boneIndex);
}

uint32_t GetMaxBoneIndex(const dynamic_array<uint32_t>& weights, uint32_t vertexCount)
{
    if (weights.empty())
        return 0;
    uint32_t highest = 0;
    for (uint32_t i = weights[0]; i < weights[vertexCount]; ++i)
        highest = std::max(highest, BoneOf(weights[i]));
    return highest;
}

void BuildBoneVertexLists(const dynamic_array<uint32_t>& weights, dynamic_array<dynamic_array<int32_t>>& out, uint32_t vertexCount)
{
    out.clear();
    if (weights.empty())
        return;
    dynamic_array<uint32_t> counts(kMemTempAlloc);
    for (uint32_t i = weights[0]; i < weights[vertexCount]; ++i)
    {
        const uint32_t bone = BoneOf(weights[i]);
        if (bone >= counts.size())
            counts.resize_initialized(bone + 1, 0);
        ++counts[bone];
    }
    out.resize_initialized(counts.size(), dynamic_array<int32_t>(out.get_memory_label()));
    for (size_t bone = 0; bone < counts.size(); ++bone)
        out[bone].reserve(counts[bone]);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        for (uint32_t i = weights[v]; i < weights[v + 1]; ++i)
            out[BoneOf(weights[i])].push_back(int32_t(v));
    }
}

void ResizeBoneWeights(dynamic_array<uint32_t>& weights, uint32_t oldCount, uint32_t newCount)
{
    if (weights.empty())
        return;
    if (newCount < oldCount)
    {
        // Going from 3 vertices to 1 with offsets 4, 6, 7, 8: removed is 2 and kept is 6, so
        // elements 4 and 5 move to 2 and 3, the length becomes 4 and the offsets become 2 and 4.
        const uint32_t removed = oldCount - newCount;
        const uint32_t kept = weights[newCount];
        // The kept influences move down behind the newCount + 1 remaining offsets.
        std::copy(weights.begin() + (newCount + 1) + removed, weights.begin() + kept, weights.begin() + newCount + 1);
        weights.resize_uninitialized(kept - removed);
        for (uint32_t v = 0; v <= newCount; ++v)
            weights[v] -= removed;
    }
    else if (newCount > oldCount)
    {
        const uint32_t added = newCount - oldCount;
        const uint32_t oldLength = uint32_t(weights.size());
        for (uint32_t v = 0; v <= oldCount; ++v)
            weights[v] += added;
        dynamic_array<uint32_t> newOffsets(kMemTempAlloc);
        // Each new vertex ends one element after the one before. With 6 old elements and one
        // vertex added, its end offset is 6 + 1 + 0 + 1 = 8, the new length.
        for (uint32_t j = 0; j < added; ++j)
            newOffsets.push_back(oldLength + added + j + 1);
        weights.insert(weights.begin() + oldCount + 1, newOffsets.begin(), newOffsets.end());
        for (uint32_t j = 0; j < added; ++j)
            weights.push_back(kFullWeightOnBone0);
    }
}
