#pragma once
// Skin weights with any number of bone influences per vertex, packed in one uint32 array (the
// mesh's "m_VariableBoneCountWeights"): elements 0..n are absolute offsets (n the vertex count;
// vertex i's influences are elements offsets[i]..offsets[i+1]-1, so offsets[0] = n + 1), then the
// influences, each a 16-bit weight (bits 16-31, 0xFFFF full) over a 16-bit bone index. The
// readers below take arrays that passed AreVariableBoneCountWeightsSound for their vertex count.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct BoneWeights2;
struct BoneWeights4;

// Offsets that start at n + 1, never decrease and stay inside the array. An empty array (no
// variable weights) is sound too.
bool AreVariableBoneCountWeightsSound(const dynamic_array<uint32_t>& weights, uint32_t vertexCount);

// The bone of each vertex's first influence; bone 0 for a vertex without influences.
void GetBoneIndices1(const dynamic_array<uint32_t>& weights, int32_t* out, uint32_t vertexCount);
// The first 2 (4) influences of each vertex, their weights normalised over themselves; unused
// slots and vertices without influences are zeros.
void GetBoneWeights2(const dynamic_array<uint32_t>& weights, BoneWeights2* out, uint32_t vertexCount);
void GetBoneWeights4(const dynamic_array<uint32_t>& weights, BoneWeights4* out, uint32_t vertexCount);
// The highest bone index of any influence, 0 without influences.
uint32_t GetMaxBoneIndex(const dynamic_array<uint32_t>& weights, uint32_t vertexCount);
// out[b]: the vertices bone b influences, in vertex order, for bones 0 up to the highest used.
void BuildBoneVertexLists(const dynamic_array<uint32_t>& weights, dynamic_array<dynamic_array<int32_t>>& out, uint32_t vertexCount);
// The array for newCount vertices: the first newCount vertices keep their influences; each new
// vertex gets one full influence on bone 0. An empty array (no variable weights) stays empty.
void ResizeBoneWeights(dynamic_array<uint32_t>& weights, uint32_t oldCount, uint32_t newCount);
