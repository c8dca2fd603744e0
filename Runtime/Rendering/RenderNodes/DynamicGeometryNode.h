#pragma once
// Render nodes of geometry a job wrote on the CPU into the pass's vertex buffer (line and trail
// renderers): the node's custom data, and the draw callbacks that wait for the job and draw the
// node's triangle strip from that buffer, one node alone or a batch of them in one device call.
// The callbacks set the identity world matrix (the vertices are in world space) and apply the
// nodes' property blocks; the caller has applied the pass. Main thread.

#include "Runtime/Graphics/Renderer/GeometryJobDrawRecord.h"

#include <cstdint>

class RenderNodeQueue;
struct RenderNodeBatch;
class MeshVertexFormat;

// A copy of the renderer's draw record at the fill, and its vertex count.
struct DynamicGeometryNodeData
{
    GeometryJobDrawRecord record;
    uint32_t vertexCount = 0;
};

namespace DrawUtil
{
    // Nothing for a node without geometry.
    void DrawDynamicGeometryNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex);
    // Every node of the batch as one range of one draw, from the first node's buffer and layout
    // (the nodes of a pass share them). The ranges live on the stack below 63 nodes.
    void DrawDynamicGeometryNodes(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask);
}

// The formats of the 24-byte (position, colour, uv) and 52-byte (with normal and tangent) line
// vertices; null before graphics can make them.
MeshVertexFormat* GetLineVertexFormat(bool lightingData);
