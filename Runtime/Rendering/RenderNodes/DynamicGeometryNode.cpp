/*
 * Draws triangle strips that a job wrote into a vertex buffer, either one node at a time or many
 * nodes in one device call. Both entry points pass a node through the same filter, turn its record
 * into a vertex range and end in one shared helper, which hands the device the job handle together
 * with the draw. That helper takes buffer, stride, layout and job from a single record, so the
 * nodes of a batch must agree on them. The two vertex formats are registered on first use and kept
 * in shared static records.
 */
#include "Runtime/Rendering/RenderNodes/DynamicGeometryNode.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Math/Matrix4x4.h"

namespace DynamicGeometryNodeDetail
{
    // Position, colour and uv (channels 0, 3, 4); with normal and tangent (1, 2).
    constexpr uint32_t kLineChannelMask = 25;
    constexpr uint32_t kLineLitChannelMask = 31;
    constexpr uint32_t kStackRanges = 62;

    // Index 0 is the plain line format and index 1 the one with normal and tangent.
    StaticVertexFormat s_Formats[2];

    // Null covers a node without custom data, one with no vertices and one whose record has no
    // buffer. Callers skip such a node, so the code after this check can use the record freely.
    const DynamicGeometryNodeData* DataOf(const RenderNodeQueue& queue, uint32_t nodeIndex)
    {
        const auto* data = static_cast<const DynamicGeometryNodeData*>(queue.GetNode(nodeIndex).customData);
        return data != nullptr && data->vertexCount != 0 && data->record.vertices.buffer != nullptr ? data : nullptr;
    }

    uint32_t StrideOf(const GeometryJobDrawRecord& record) { return record.lightingData != 0 ? kLineVertexLitStride : kLineVertexStride; }

    // The record holds a byte offset while the range counts vertices: offset 240 with the 24-byte
    // stride gives first vertex 10. The offset has to be a multiple of the stride, as the division
    // drops any remainder.
    DrawBuffersRange RangeOf(const DynamicGeometryNodeData& data)
    {
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.firstVertex = data.record.vertexOffset / StrideOf(data.record);
        range.vertexCount = data.vertexCount;
        return range;
    }

    // If the format is not available yet, the draw is still issued, with a null declaration.
    void Draw(GfxDevice& device, const DynamicGeometryNodeData& first, const DrawBuffersRange* ranges, int count, uint32_t channelMask)
    {
        MeshVertexFormat* format = GetLineVertexFormat(first.record.lightingData != 0);
        VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(device, channelMask) : nullptr;
        // The handle is the pass's; the device ends the job once, later draws find it ended.
        int geometryJob = first.record.geometryJob;
        device.DrawBuffersAfterGeometryJob(geometryJob, &first.record.vertices, StrideOf(first.record), nullptr, 0, ranges, count, declaration);
    }
}

MeshVertexFormat* GetLineVertexFormat(bool lightingData)
{
    using namespace DynamicGeometryNodeDetail;
    // A function-local static is initialised once, so later calls do not register again. The
    // second format is registered only if the first registration succeeded.
    static const bool s_Registered =
        RegisterStaticVertexFormat(s_Formats[0], kLineChannelMask) && RegisterStaticVertexFormat(s_Formats[1], kLineLitChannelMask);
    (void)s_Registered;
    StaticVertexFormat& record = s_Formats[lightingData ? 1 : 0];
    // Resolved here too when graphics started before the first line was drawn.
    if (record.format == nullptr)
        ResolveStaticVertexFormat(record);
    return record.format;
}

void DrawUtil::DrawDynamicGeometryNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex)
{
    using namespace DynamicGeometryNodeDetail;
    const DynamicGeometryNodeData* data = DataOf(queue, nodeIndex);
    if (data == nullptr || !IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f::identity);
    RenderNode::ApplyCustomProperties(device, queue.GetNode(nodeIndex), subsetIndex);
    const DrawBuffersRange range = RangeOf(*data);
    Draw(device, *data, &range, 1, channelMask);
}

void DrawUtil::DrawDynamicGeometryNodes(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask)
{
    using namespace DynamicGeometryNodeDetail;
    if (batch.count == 0 || !IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f::identity);
    DrawBuffersRange stackRanges[kStackRanges];
    // Sized for every entry, although skipped nodes may leave the tail unused.
    DrawBuffersRange* ranges = batch.count <= kStackRanges ? stackRanges
                                                           : static_cast<DrawBuffersRange*>(TRELM_MALLOC(kMemTempAlloc, sizeof(DrawBuffersRange) * batch.count));
    const DynamicGeometryNodeData* first = nullptr;
    int count = 0;
    for (uint32_t i = 0; i < batch.count; ++i)
    {
        const RenderNodeDrawEntry& entry = batch.entries[i];
        const DynamicGeometryNodeData* data = DataOf(queue, entry.nodeIndex);
        if (data == nullptr)
            continue;
        RenderNode::ApplyCustomProperties(device, queue.GetNode(entry.nodeIndex), entry.subMesh);
        if (first == nullptr)
            first = data;
        // Ranges are packed without gaps, so a range's index need not match its entry's index in
        // the batch.
        ranges[count++] = RangeOf(*data);
    }
    // When every node was skipped there is no record to draw from and no draw is made, but the
    // release below must still run.
    if (first != nullptr)
        Draw(device, *first, ranges, count, channelMask);
    // Only an array that came from the allocator is freed; the pointer comparison tells it from
    // the stack array.
    if (ranges != stackRanges)
        TRELM_FREE(kMemTempAlloc, ranges);
}
