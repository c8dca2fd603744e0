// The Metal device's draws: the draw state set up, the vertex streams bound after the
// program's own buffers, the per-draw instance data written, then one Metal draw per range.

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalPipelines.h"

#include <algorithm>
#include <cstring>

namespace
{
    MTLPrimitiveType PrimitiveType(int topology)
    {
        switch (topology)
        {
            case kPrimitiveTriangleStrip: return MTLPrimitiveTypeTriangleStrip;
            case kPrimitiveLines: return MTLPrimitiveTypeLine;
            case kPrimitiveLineStrip: return MTLPrimitiveTypeLineStrip;
            case kPrimitivePoints: return MTLPrimitiveTypePoint;
            default: return MTLPrimitiveTypeTriangle; // triangles, and quads as triangle lists
        }
    }

    // Primitives formed by count vertices or indices, with incomplete ones dropped: 7 in a
    // triangle list make 2, and 4 in a quad make 2 triangles. The strip cases test the count first
    // because the unsigned subtraction would wrap for short strips, so a strip of 2 gives 0.
    uint64_t PrimitiveCount(int topology, uint64_t count)
    {
        switch (topology)
        {
            case kPrimitiveTriangles: return count / 3;
            case kPrimitiveTriangleStrip: return count > 2 ? count - 2 : 0;
            case kPrimitiveQuads: return count / 4 * 2;
            case kPrimitiveLines: return count / 2;
            case kPrimitiveLineStrip: return count > 1 ? count - 1 : 0;
            case kPrimitivePoints: return count;
            default: return 0;
        }
    }

    // Where a buffer's data starts for the GPU, stamped as used this frame.
    uint64_t BufferOffset(BufferMetal& buffer)
    {
        // The stamp is a reason to go through this function for every buffer handed to the
        // encoder, indirect arguments included, and not to add up the offsets by hand.
        buffer.GetAllocationForUpdate().frame = GetMetalCurrentFrame();
        return uint64_t(buffer.GetAllocation().offset) + buffer.GetDataOffset();
    }
}

// The count is of indices for an indexed draw and of vertices otherwise. A quad draw of 4 indices
// over 4 vertices with 3 instances adds 3 × 2 = 6 primitives and 12 vertices. The batch counter
// moves only for the first range, so a call with many ranges is one batch but many draw calls.
void GfxDeviceMetal::CountDraw(int topology, uint32_t count, uint32_t vertices, uint32_t instances, bool firstRange)
{
    GfxDeviceStats& stats = GetFrameStatsForUpdate();
    stats.batches += firstRange ? 1 : 0;
    ++stats.drawCalls;
    const uint64_t primitives = uint64_t(instances) * PrimitiveCount(topology, count);
    stats.triangles += primitives;
    stats.primitives += primitives;
    stats.vertices += uint64_t(instances) * vertices;
}

// Expects a key filled by a successful SetupDrawState, since it names the slot where the vertex
// streams start. The instance shift is 0 normally and 1 for instanced stereo. Without a render
// encoder nothing is drawn or counted.
void GfxDeviceMetal::DrawRanges(const metal::PipeKey& key, GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount,
    const DrawBuffersRange* ranges, int rangeCount, int instanceShift)
{
    if ((key.flags & metal::kPipeTessellated) != 0)
    {
        DrawTessellated(key, indices, indexSize, streams, streamCount, ranges, rangeCount, instanceShift);
        return;
    }
    MetalBufferBindings& bindings = GetBufferBindings();
    MTLRenderCommandEncoder* encoder = GetCommandState().m_RenderEncoder.get();
    if (encoder == nullptr)
        return;
    BufferMetal* indexBuffer = static_cast<BufferMetal*>(indices);
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // This record and the stream offsets change with the range, so they are written and then
        // flushed inside the loop; a single flush in front of it would leave later ranges drawing
        // with the first one's data.
        bindings.WriteDrawCallInfo(int32_t(range.baseInstance), int32_t(range.instanceCount));
        for (int s = 0; s < streamCount; ++s)
        {
            BufferMetal* buffer = static_cast<BufferMetal*>(streams[s].buffer);
            if (buffer == nullptr || !buffer->GetAllocation().buffer)
                continue;
            // The base vertex is folded into the stream offset, because the Metal calls below are
            // given none: base vertex 5 at stride 12 moves the binding on by 60 bytes. The sum is
            // signed 64-bit since it may be reduced by a negative base vertex, and a result below
            // zero binds at 0.
            const int64_t offset = int64_t(BufferOffset(*buffer)) + streams[s].offset + int64_t(range.baseVertex) * streams[s].stride;
            bindings.SetStageBuffer(1, key.firstVertexBuffer + s, buffer->GetAllocation().buffer.get(), uint32_t(std::max<int64_t>(offset, 0)), false);
        }
        bindings.FlushStageBuffers(false, 1, 2);
        // The minimum of one applies before the shift, so a count of 0 draws 1 instance, or 2 in
        // instanced stereo; a count of 3 becomes 6.
        const uint32_t instances = std::max(range.instanceCount, 1u) << instanceShift;
        const MTLPrimitiveType type = PrimitiveType(range.topology);
        if (indexBuffer != nullptr && indexBuffer->GetAllocation().buffer)
        {
            // Any index size other than 4 is read as 16-bit.
            const MTLIndexType indexType = indexSize == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16;
            encoder->drawIndexedPrimitives(type, range.indexCount, indexType, indexBuffer->GetAllocation().buffer.get(),
                NSUInteger(BufferOffset(*indexBuffer) + range.firstIndexByte), instances);
            CountDraw(range.topology, range.indexCount, range.vertexCount, instances, r == 0);
        }
        else
        {
            // Without index memory the range's vertex fields are used instead, and the vertex
            // count stands for both counts in the statistics.
            encoder->drawPrimitives(type, range.firstVertex, range.vertexCount, instances);
            CountDraw(range.topology, range.vertexCount, range.vertexCount, instances, r == 0);
        }
    }
}

// Sets up the state and draws, and as the body of DrawBuffers' stereo callback it repeats the
// set-up for each eye. The batched and geometry-less draws differ: they set up once and repeat
// only DrawRanges.
void GfxDeviceMetal::DrawBuffersMetal(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
    int rangeCount, VertexDeclaration* declaration, int instanceShift)
{
    uint32_t strides[kVertexStreamCount] = {};
    // The clamp keeps the loop inside the fixed array; unused entries stay 0.
    const int count = std::clamp(streamCount, 0, int(kVertexStreamCount));
    for (int s = 0; s < count; ++s)
        strides[s] = streams[s].stride;
    metal::PipeKey key;
    if (SetupDrawState(declaration, strides, count, true, key))
        DrawRanges(key, indices, indexSize, streams, count, ranges, rangeCount, instanceShift);
}

void GfxDeviceMetal::DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
    int rangeCount, VertexDeclaration* declaration)
{
    if (declaration == nullptr || rangeCount <= 0 || ranges == nullptr)
        return;
    // Once, once per eye, or once with each instance drawn for both eyes.
    StereoSupport& stereo = GetStereoSupport();
    stereo.DrawStereo([&](bool instanced) { DrawBuffersMetal(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration, instanced ? 1 : 0); });
    stereo.EndStereoPass();
}

void GfxDeviceMetal::DrawBuffersIndirect(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration, int topology,
    int argumentBuffer, uint32_t argumentOffset)
{
    // A null declaration would mean a draw without geometry to DrawIndirect, so it is stopped
    // here.
    if (declaration != nullptr)
        DrawIndirect(indices, streams, streamCount, declaration, topology, argumentBuffer, argumentOffset);
}

void GfxDeviceMetal::DrawNullGeometryIndirect(int topology, int argumentBuffer, uint32_t argumentOffset)
{
    DrawIndirect(nullptr, nullptr, 0, nullptr, topology, argumentBuffer, argumentOffset);
}

void GfxDeviceMetal::DrawIndexedNullGeometryIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t argumentOffset)
{
    // Without this test a null index buffer would turn the call into a non-indexed draw, which
    // reads the argument words in a different layout.
    if (indices != nullptr)
        DrawIndirect(indices, nullptr, 0, nullptr, topology, argumentBuffer, argumentOffset);
}

// Draws with counts taken from a compute buffer, by one of two routes. With draw-indirect support
// the GPU reads the arguments itself; otherwise the CPU waits for recorded work, copies the words
// out and issues an ordinary draw. An unknown buffer id, or a buffer without memory, draws
// nothing.
void GfxDeviceMetal::DrawIndirect(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration, int topology,
    int argumentBuffer, uint32_t argumentOffset)
{
    BufferMetal* arguments = FindComputeBuffer(argumentBuffer);
    if (arguments == nullptr || !arguments->GetAllocation().buffer)
        return;
    const bool indexed = indices != nullptr && static_cast<BufferMetal*>(indices)->GetAllocation().buffer;
    // Counted from the start of the allocation, so the bounds check below covers the data offset
    // as well as the caller's offset.
    const uint64_t argumentsAt = uint64_t(arguments->GetDataOffset()) + argumentOffset;
    uint32_t words[5] = {};
    if (!GetGraphicsCaps().metal.hasDrawIndirect)
    {
        // The arguments may come from GPU work recorded so far (a dispatch): it completes
        // before the CPU reads them.
        FinishCurrentPass(true);
        // Has to come before SetupDrawState: the wait ends the current pass, and Metal state
        // belongs to its encoder, so anything set earlier would be lost with it.
        Commit(kCommitWaitCompleted);
        // Reads just the words used below: index count and instance count, or vertex count,
        // instance count and first vertex. The words 3, 2, 1 thus draw two instances of the three
        // vertices starting at vertex 1.
        const size_t wordCount = indexed ? 2 : 3;
        const uint8_t* contents = static_cast<const uint8_t*>(arguments->GetAllocation().contents);
        if (contents == nullptr || argumentsAt + wordCount * 4 > arguments->GetAllocation().size)
            return;
        std::memcpy(words, contents + arguments->GetAllocation().offset + argumentsAt, wordCount * 4);
    }
    uint32_t strides[kVertexStreamCount] = {};
    const int count = std::clamp(streamCount, 0, int(kVertexStreamCount));
    for (int s = 0; s < count; ++s)
        strides[s] = streams[s].stride;
    metal::PipeKey key;
    // Tessellated programs are not drawn from indirect arguments; the call ends here without a
    // draw.
    if (!SetupDrawState(declaration, strides, count, true, key) || (key.flags & metal::kPipeTessellated) != 0)
        return;
    MetalBufferBindings& bindings = GetBufferBindings();
    for (int s = 0; s < count; ++s)
    {
        BufferMetal* buffer = static_cast<BufferMetal*>(streams[s].buffer);
        if (buffer != nullptr && buffer->GetAllocation().buffer)
            bindings.SetStageBuffer(1, key.firstVertexBuffer + s, buffer->GetAllocation().buffer.get(), uint32_t(BufferOffset(*buffer)), false);
    }
    bindings.WriteDrawCallInfo(0, 0);
    bindings.FlushStageBuffers(false, 1, 2);
    const MTLPrimitiveType type = PrimitiveType(topology);
    BufferMetal* indexBuffer = static_cast<BufferMetal*>(indices);
    // The indexed test comes first because it also guards against a null index buffer.
    const MTLIndexType indexType = indexed && indexBuffer->GetDesc().stride == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16;
    StereoSupport& stereo = GetStereoSupport();
    // Marks the first run of the callback. The second eye needs its bindings flushed again, and on
    // the CPU route it must not count as another batch.
    bool first = true;
    // Once, or once per eye; the instance counts are the arguments' own.
    stereo.DrawStereo([&](bool) {
        if (!first)
            bindings.FlushStageBuffers(false, 1, 2);
        MTLRenderCommandEncoder* encoder = GetCommandState().m_RenderEncoder.get();
        if (encoder == nullptr)
            return;
        if (GetGraphicsCaps().metal.hasDrawIndirect)
        {
            const NSUInteger indirectOffset = NSUInteger(BufferOffset(*arguments) + argumentOffset);
            if (indexed)
                encoder->drawIndexedPrimitivesIndirect(type, indexType, indexBuffer->GetAllocation().buffer.get(), NSUInteger(BufferOffset(*indexBuffer)),
                    arguments->GetAllocation().buffer.get(), indirectOffset);
            else
                encoder->drawPrimitivesIndirect(type, arguments->GetAllocation().buffer.get(), indirectOffset);
            // Only the call is counted: on this route the CPU never sees how many vertices or
            // instances the GPU draws.
            ++GetFrameStatsForUpdate().drawCalls;
        }
        else if (indexed)
        {
            encoder->drawIndexedPrimitives(type, words[0], indexType, indexBuffer->GetAllocation().buffer.get(), NSUInteger(BufferOffset(*indexBuffer)), words[1]);
            // The vertex count is passed as 0 because the arguments tell how many indices are
            // read, not how many vertices they span.
            CountDraw(topology, words[0], 0, words[1], first);
        }
        else
        {
            encoder->drawPrimitives(type, words[2], words[0], words[1]);
            CountDraw(topology, words[0], words[0], words[1], first);
        }
        first = false;
    });
    stereo.EndStereoPass();
}

void GfxDeviceMetal::DrawIndexedNullGeometry(int topology, GfxBuffer* indices, int indexCount, int instanceCount, int firstIndex)
{
    BufferMetal* indexBuffer = static_cast<BufferMetal*>(indices);
    metal::PipeKey key;
    // The guards run before the set-up, so a call that can draw nothing leaves the device state
    // alone.
    if (indexBuffer == nullptr || indexCount <= 0 || firstIndex < 0 || !SetupDrawState(nullptr, nullptr, 0, true, key))
        return;
    DrawBuffersRange range;
    range.topology = topology;
    range.indexCount = uint32_t(indexCount);
    // Ranges hold a byte offset, not an index number: first index 2 is 4 bytes in with 16-bit
    // indices and 8 with 32-bit ones.
    range.firstIndexByte = uint32_t(firstIndex) * (indexBuffer->GetDesc().stride == 4 ? 4u : 2u);
    // A negative count becomes 0, which DrawRanges then draws as one instance.
    range.instanceCount = uint32_t(std::max(instanceCount, 0));
    DrawWithoutGeometry(key, indices, int(indexBuffer->GetDesc().stride), range);
}

void GfxDeviceMetal::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    metal::PipeKey key;
    if (vertexCount <= 0 || !SetupDrawState(nullptr, nullptr, 0, true, key))
        return;
    DrawBuffersRange range;
    range.topology = topology;
    range.vertexCount = uint32_t(vertexCount);
    range.instanceCount = uint32_t(std::max(instanceCount, 0));
    DrawWithoutGeometry(key, nullptr, 0, range);
}

// Shared end of the two draws without vertex streams. The callers have already set up the state,
// so one key serves both eyes.
void GfxDeviceMetal::DrawWithoutGeometry(const metal::PipeKey& key, GfxBuffer* indices, int indexSize, const DrawBuffersRange& range)
{
    // Once, once per eye (the bindings flushed again for the second), or with twice the instances.
    StereoSupport& stereo = GetStereoSupport();
    stereo.DrawStereo([&](bool instanced) { DrawRanges(key, indices, indexSize, nullptr, 0, &range, 1, instanced ? 1 : 0); });
    stereo.EndStereoPass();
}
