/*
 * Draws and releases mesh render nodes through the MeshRenderingData stored in each node's
 * customData. Draw resolves buffers and a range for one subset and issues them, DrawBatch passes a
 * run of nodes to the batch renderer, and Cleanup gives back what the node holds. Draws have to
 * come before Cleanup, because they read the same data.
 */
#include "Runtime/Rendering/RenderNodes/MeshNode.h"

#include "Runtime/Rendering/RenderNodes/BatchRendering.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"

void MeshNode::Draw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex)
{
    if (!IsGfxDeviceValid())
        return;
    const RenderNode& node = queue.GetNode(nodeIndex);
    const MeshRenderingData* data = static_cast<const MeshRenderingData*>(node.customData);
    if (data == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    MeshDrawBuffers buffers;
    MeshDrawInfo drawInfo;
    // The subset compares unsigned, so a negative one takes the last submesh.
    if (!DrawUtil::DrawMeshRaw(buffers, drawInfo, device, *data, channelMask, uint32_t(subsetIndex), 0))
        return;
    // Applied only once the subset is known to be drawable, so a skipped draw leaves no properties
    // set on the device for the next one.
    RenderNode::ApplyCustomProperties(device, node, subsetIndex);
    DrawUtil::DrawRange(device, buffers, drawInfo);
}

void MeshNode::DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask)
{
    if (!IsGfxDeviceValid())
        return;
    BatchRenderSettings settings;
    // How the run may be batched was settled when the batch was built; it is only passed on here.
    settings.instancing = batch.instancing;
    settings.dynamicBatching = batch.dynamicBatching;
    RenderBatch(GetGfxDevice(), queue, batch.entries, batch.count, settings, channelMask);
}

void MeshNode::Cleanup(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    if (MeshRenderingData* data = static_cast<MeshRenderingData*>(queue.GetNode(nodeIndex).customData))
        MeshRenderingData::Release(*data);
}
