/*
 * Draws a single sprite by writing its vertices and indices into a chunk of the dynamic vertex
 * buffer, then setting device state and drawing that chunk. It uses the same vertex kernel and
 * colour packing as the batches. The steps are ordered: the chunk is filled, released with its
 * final counts, and only then drawn.
 */
#include "Runtime/2D/Renderer/SpriteNodeDraw.h"

#include "Runtime/2D/Renderer/SpriteBatching.h"
#include "Runtime/2D/Renderer/SpriteNodeDrawState.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <cstring>

void DrawSpriteRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex)
{
    if (!IsGfxDeviceValid())
        return;
    const RenderNode& node = queue.GetNode(nodeIndex);
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.customData);
    if (data == nullptr || data->sharedData == nullptr)
        return;
    SharedMeshData& mesh = *data->sharedData;
    const uint32_t outputChannels = GetSpriteOutputChannels(channelMask);
    const uint32_t stride = GetSpriteBatchStride(outputChannels);
    const uint32_t vertexCount = mesh.GetVertexData().GetVertexCount();
    const uint32_t indexCount = uint32_t(mesh.indexBuffer.size() / sizeof(uint16_t));
    // Checked before a chunk is requested, because the vertex kernel reads fixed 20-byte vertices
    // and an empty mesh has nothing to draw.
    if (!HasSpriteVertexLayout(mesh) || vertexCount == 0 || indexCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (vbo == nullptr || !vbo->GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &vertices, &indices))
        return;
    // The indices need no rebasing, since this sprite's vertices start the chunk.
    std::memcpy(indices, mesh.indexBuffer.data(), size_t(indexCount) * sizeof(uint16_t));
    const uint32_t color = PackSpriteVertexColor(data->color, device.GetActiveColorSpaceLinear());
    WriteSpriteVertices(mesh.GetVertexData().GetChannelDataPtr(kShaderChannelVertex), vertexCount, node.worldMatrix, data->flipX != 0, data->flipY != 0,
                        color, stride, vertices);
    vbo->ReleaseChunk(vertexCount, indexCount);

    ApplySpriteNodeProperties(device, node, subsetIndex);
    // Set after the node's own properties and before the draw.
    ApplySpriteMaskInteraction(device, data->maskInteraction);
    // Tint and flips are in the vertices, which are in world space.
    ApplySpriteColorAndFlip(device, ColorRGBAf(1, 1, 1, 1), false, false);
    // With the node's matrix here, the transform would be applied twice.
    device.SetWorldMatrix(Matrix4x4f::identity);
    ChannelInfo layout[kShaderChannelCount] = {};
    // The declaration must describe the same channels that determined the stride.
    BuildChannelLayout(layout, outputChannels, 0);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetVertexFormat(layout);
    vbo->DrawChunk(format != nullptr ? format->GetVertexDeclaration(device, outputChannels) : nullptr);
}
