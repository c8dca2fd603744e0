#pragma once
// The unlit passes that fill a camera's depth textures: the depth pass draws each opaque
// object's shadow-caster pass (queues up to 2500), the replacement pass draws every object with
// a replacement shader's sub-shader chosen by a tag (the depth-normals texture's "RenderType").
// Each takes either a RenderObjectEntry list or every visible node of the cull results, builds
// items with a 64-bit sort key, sorts them and draws consecutive ranges in recording jobs
// through a RenderNodeBatcher. The device records one job at a time on the calling thread, in
// order. Main thread.

#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;
class Shader;
class SharedMaterialData;
struct RenderNode;
struct ShaderPassContext;

// The cull results' replacement shader and tag; no shader: each material's own.
struct ReplacementContext
{
    Shader* shader = nullptr;
    int32_t tag = 0;

    static ReplacementContext Of(const CullResults& results);
};

// Argument bit of the depth pass: no dynamic batching.
constexpr uint32_t kDepthPassNoDynamicBatching = 1u << 0;

// Bits 0-15 the mesh ID, 16-23 the first static sub-mesh, 24-31 bits 1-8 of the material's
// batching word, 32-41 the top ten bits of the distance, 42-55 a static batch's mesh ID (all
// ones otherwise), 56-63 the sub-shader.
uint64_t MakeReplacementSortKey(const RenderNode& node, const SharedMaterialData& material, float distance, int32_t subShader);

// The recording jobs of n items: min(deviceJobs, n / 256 + 1) ranges of n / count items, the
// last taking the rest. Nothing for n = 0.
struct PassJobRange
{
    size_t first;
    size_t count;
};
void SplitPassJobs(size_t n, int deviceJobs, dynamic_array<PassJobRange>& out);

// The sub-mesh a slot draws: offset into a static batch's sub-meshes (clamped to its count).
int32_t ReplacementSubMesh(const RenderNode& node, int32_t slot);

// Depth pass over the entries (their nodes in the results' queue); nothing for an empty list.
void RenderDepthPassForEntries(const dynamic_array<RenderObjectEntry>& entries, CullResults& results, const ReplacementContext& replacement, uint32_t flags,
                               const ShaderPassContext& passContext);
// Depth pass over every visible node; shadows-only nodes are left out.
void RenderDepthPassForNodes(CullResults& results, const ReplacementContext& replacement, uint32_t flags, const ShaderPassContext& passContext);
// Replacement pass over the entries with the shader and the tag named tagName.
void RenderReplacementForEntries(const dynamic_array<RenderObjectEntry>& entries, CullResults& results, Shader* shader, const char* tagName,
                                 const ShaderPassContext& passContext);
// Replacement pass over every visible node, shadows-only nodes included.
void RenderReplacementForNodes(CullResults& results, const ReplacementContext& replacement, const ShaderPassContext& passContext);
