#pragma once
// The draw and cleanup functions of mesh render nodes, whose custom data is the
// MeshRenderingData their fill took. Drawing reads only the node, so the renderer and the mesh
// may be gone by then. Main thread (where the render loops draw).

#include <cstdint>

class RenderNodeQueue;
struct RenderNodeBatch;

namespace MeshNode
{
    // One subset (clamped to the mesh's submeshes) with the node's properties for it; nothing
    // when the rendering data gives no buffers or range.
    void Draw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex);
    // A run of mesh nodes through the batch renderer: instanced, statically or dynamically
    // batched where it can, else one by one through Draw.
    void DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask);
    // Drops the rendering data's references (once per node, when the queue is cleared).
    void Cleanup(RenderNodeQueue& queue, uint32_t nodeIndex);
}
