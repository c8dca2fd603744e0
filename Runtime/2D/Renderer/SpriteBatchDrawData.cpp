#include "Runtime/2D/Renderer/SpriteBatchDrawData.h"

#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

bool FillSpriteBatchDrawData(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, SpriteBatchDrawData& out)
{
    out = SpriteBatchDrawData();
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(queue.GetNode(nodeIndex).customData);
    if (data == nullptr || data->buffers == nullptr || data->sharedData == nullptr || data->sharedData->subMeshes.size() != 1)
        return false;
    if (!FillMeshBuffers(out.buffers, *data->sharedData, nullptr, *data->buffers, nullptr, channelMask, 0))
        return false;
    if (out.buffers.indexBuffer == nullptr || out.buffers.streamCount == 0)
        return false;
    const SubMesh& subMesh = data->sharedData->subMeshes[0];
    const bool quads = subMesh.topology == kPrimitiveQuads;
    out.range.topology = quads ? kPrimitiveTriangles : subMesh.topology;
    out.range.firstByte = quads ? subMesh.derivedFirstByte : subMesh.firstByte;
    out.range.indexCount = quads ? subMesh.derivedIndexCount : subMesh.indexCount;
    out.range.baseVertex = subMesh.baseVertex;
    out.range.firstVertex = subMesh.firstVertex;
    out.range.vertexCount = subMesh.vertexCount;
    return true;
}
