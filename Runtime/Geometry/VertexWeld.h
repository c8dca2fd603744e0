#pragma once
// Merges mesh vertices that share a position (and, when given, the same skin weights) and
// rewrites the index buffer to match. Positions and weights are compacted in place; remap
// receives, for every input vertex, its index among the kept ones. Any thread, one mesh at a
// time.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// 32 bytes per vertex: four weights, then the four bones they belong to.
struct VertexSkinWeights
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(VertexSkinWeights) == 32, "skin records are 32 bytes");

// skinWeights empty: by position only; otherwise one record per vertex, compacted too.
// False when nothing merged (indices untouched), and when an index is at or beyond the vertex
// count or skinWeights does not match the vertices: then nothing changes and one error is
// logged.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<VertexSkinWeights>& skinWeights,
                  dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap);
bool WeldVerticesByPosition(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap);
