#include "Runtime/Geometry/VertexWeld.h"

#include "Runtime/Logging/LogTiers.h"

#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Geometry/VertexWeld"

namespace
{
    constexpr float kWeightTolerance = 0.000001f;

    uint32_t FloatBits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // The sign bit of x falls under the mask, so -0 and +0 share a bucket.
    uint32_t PositionBucket(const Vector3f& p, uint32_t tableMask)
    {
        const uint32_t h = (FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z)) & 0x7fffffffu;
        return (h ^ (h >> 12) ^ (h >> 22)) & tableMask;
    }

    bool SameSkin(const VertexSkinWeights& a, const VertexSkinWeights& b)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (a.boneIndex[k] != b.boneIndex[k] || !(std::fabs(a.weight[k] - b.weight[k]) <= kWeightTolerance))
                return false;
        }
        return true;
    }

    size_t TableSizeFor(size_t count)
    {
        size_t size = 1;
        while (size < count)
            size <<= 1;
        return size;
    }

    bool IndicesFit(const dynamic_array<uint32_t>& indices, size_t vertexCount)
    {
        for (uint32_t index : indices)
        {
            TRELM_ERROR_FAIL_COND_V(index >= vertexCount, false, "WeldVertices: index %u is out of range for %zu vertices; the mesh is left unwelded", index, vertexCount);
        }
        return true;
    }
}

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<VertexSkinWeights>& skinWeights,
                  dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap)
{
    const size_t vertexCount = positions.size();
    const bool withSkin = !skinWeights.empty();
    TRELM_ERROR_FAIL_COND_V(withSkin && skinWeights.size() != vertexCount, false, "WeldVertices: %zu skin records for %zu vertices; the mesh is left unwelded", skinWeights.size(), vertexCount);
    // A corrupt index would read past the remap below: refuse before anything changes.
    if (!IndicesFit(indices, vertexCount))
        return false;

    remap.resize_uninitialized(vertexCount);
    const size_t tableSize = TableSizeFor(vertexCount);
    const uint32_t tableMask = uint32_t(tableSize - 1);
    // Bucket heads, then one chain link per kept vertex.
    dynamic_array<int32_t> table(tableSize + vertexCount, -1, kMemTempAlloc);
    int32_t* heads = table.data();
    int32_t* next = table.data() + tableSize;

    size_t kept = 0;
    for (size_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f position = positions[i];
        const uint32_t bucket = PositionBucket(position, tableMask);
        int32_t match = -1;
        for (int32_t g = heads[bucket]; g >= 0; g = next[g])
        {
            const Vector3f& other = positions[g];
            if (other.x == position.x && other.y == position.y && other.z == position.z
                && (!withSkin || SameSkin(skinWeights[g], skinWeights[i])))
            {
                match = g;
                break;
            }
        }
        if (match >= 0)
        {
            remap[i] = match;
            continue;
        }
        positions[kept] = position;
        if (withSkin)
            skinWeights[kept] = skinWeights[i];
        remap[i] = int32_t(kept);
        next[kept] = heads[bucket];
        heads[bucket] = int32_t(kept);
        ++kept;
    }

    if (kept == vertexCount)
        return false;
    positions.resize_uninitialized(kept);
    if (withSkin)
        skinWeights.resize_uninitialized(kept);
    for (uint32_t& index : indices)
        index = uint32_t(remap[index]);
    return true;
}

bool WeldVerticesByPosition(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap)
{
    dynamic_array<VertexSkinWeights> noWeights(kMemTempAlloc);
    return WeldVertices(positions, noWeights, indices, remap);
}
