// The Metal device's tessellated draws: the vertex program's patch kernel runs on the compute
// encoder over the control points (writing the control-point, patch and factor buffers), then
// the render encoder draws the patches from them; fences order the two.

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalHeapPool.h"
#include "Runtime/GfxDevice/metal/MetalPipelines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
    // Rounds up to the next multiple of 64: 1 gives 64, 64 stays 64 and 65 gives 128. The sum
    // would wrap for values near the top of 64 bits, so the caller bounds the size first.
    uint64_t RoundUp64(uint64_t value) { return (value + 63) / 64 * 64; }

    // Where a buffer's data starts for the GPU, stamped as used this frame.
    uint64_t StampedOffset(BufferMetal& buffer)
    {
        // The stamp goes on at every bind, so the allocation carries the number of the last frame
        // whose GPU work reads it.
        buffer.GetAllocationForUpdate().frame = GetMetalCurrentFrame();
        return uint64_t(buffer.GetAllocation().offset) + buffer.GetDataOffset();
    }
}

// Gives one draw range's output its own piece of GPU-only memory. Returns false and leaves no
// usable buffer when the size is too large or neither source can serve it.
bool GfxDeviceMetal::AllocateTessellationScratch(uint64_t size, MetalBufferAllocation& allocation)
{
    // The largest size let through, 4294967232, is itself a multiple of 64, so the rounded length
    // still fits in 32 bits.
    if (size > UINT32_MAX - 63)
        return false;
    // A size of zero, as for a range with no whole patch, still asks for 64 bytes, so there is a
    // real buffer to bind.
    const uint32_t length = uint32_t(RoundUp64(std::max<uint64_t>(size, 1)));
    // Private buffers of the patch work come from the heaps where there are heaps, else from
    // the GPU-only scratch memory.
    if (MetalHeapPool* pool = GetHeapPool())
    {
        // The reference adopted in the condition is dropped as soon as the test is done; what the
        // draw goes on using is what the pool wrote into allocation. A pool that returns nothing
        // falls through to the scratch memory.
        const MTLResourceOptions privateStorage = MTLResourceOptionsOf(MTLCPUCacheModeDefaultCache, MTLStorageModePrivate);
        if (MTLRef<MTLBuffer>::Adopt(pool->AllocateBuffer(length, privateStorage, &allocation, false)))
            return true;
    }
    MetalScratchBuffer* scratch = GetPrivateScratch();
    if (scratch == nullptr)
        return false;
    scratch->Allocate(length, &allocation, 64);
    return bool(allocation.buffer);
}

// Needs an open render encoder and a vertex program with a patch kernel; without either, or
// without a compute encoder, nothing is drawn. The pipeline and fences are set up once, then each
// range gets its own output buffers, one dispatch and one patch draw.
void GfxDeviceMetal::DrawTessellated(const metal::PipeKey& key, GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount,
    const DrawBuffersRange* ranges, int rangeCount, int instanceShift)
{
    MetalCommandState& c = GetCommandState();
    GpuProgramMetal* program = key.vertexProgram;
    MTLRenderCommandEncoder* render = c.m_RenderEncoder.get();
    MTLFunction* kernel = program != nullptr ? program->GetPatchKernel() : nullptr;
    if (render == nullptr || kernel == nullptr)
        return;
    MTLComputeCommandEncoder* compute = GetComputeEncoder();
    if (compute == nullptr)
        return;
    BufferMetal* indexBuffer = indices != nullptr && static_cast<BufferMetal*>(indices)->GetAllocation().buffer ? static_cast<BufferMetal*>(indices) : nullptr;
    const uint32_t controlPointStride = program->GetControlPointStride();
    const uint32_t patchStride = program->GetPatchDataStride();
    // Programs with a blob version above 1 name the kernel's first tessellation buffer themselves;
    // for others it starts where the vertex buffers would.
    const uint32_t base = program->GetBlobVersion() > 1 ? program->GetTessBufferIndex() : key.firstVertexBuffer;

    MetalComputePipelineKey pipelineKey;
    pipelineKey.function = kernel;
    pipelineKey.stageInput = program;
    pipelineKey.declaration = key.declaration;
    // Zero means the kernel fetches its control points without indices. Any index size other than
    // 4 counts as 2 bytes.
    pipelineKey.indexType = indexBuffer != nullptr ? (indexSize == 4 ? 4 : 2) : 0;
    std::memcpy(pipelineKey.strides, key.strides, sizeof(pipelineKey.strides));
    // The kernel's buffers from the base up: control points, patch data, factors, parameters,
    // the index buffer, then the streams.
    pipelineKey.firstStageInputBuffer = uint16_t(base + 4 - (indexBuffer == nullptr ? 1 : 0) - (controlPointStride == 0 ? 1 : 0) + (patchStride != 0 ? 1 : 0));
    MTLComputePipelineState* pipeline = m_ComputePipelines.Get(pipelineKey);
    if (pipeline != nullptr)
        compute->setComputePipelineState(pipeline);

    const GraphicsCapsMetal& caps = GetGraphicsCaps().metal;
    if (caps.isOS10OrLater && caps.hasFences && !c.m_UsesHeapTargets)
    {
        // The previous fence is dropped once waited for, so later draws don't wait for it again.
        if (c.m_TessFences.previous)
        {
            compute->waitForFence(c.m_TessFences.previous.get());
            c.m_TessFences.previous.reset();
        }
        // The fence is made only when there is no current one, so draws that follow share it and
        // the render encoder is told to wait for it once. The wait is at the vertex stage because
        // that is where the kernel's output is read.
        if (!c.m_TessFences.current)
            if (MTLFence* fence = c.m_TessFences.Advance(GetMetalGlobals().device.get(), true))
            {
                char label[32];
                std::snprintf(label, sizeof(label), "[%d]TessFence", GetMetalCurrentFrame());
                fence->setLabel(label);
                render->waitForFence(fence, MTLRenderStageVertex);
            }
    }

    MetalBufferBindings& bindings = GetBufferBindings();
    const int64_t controlPoints = std::max<int64_t>(program->GetPatchControlPointCount(), 0);
    const uint32_t patchesPerGroup = program->GetPatchesPerThreadgroup();
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        bindings.WriteDrawCallInfo(int32_t(range.baseInstance), int32_t(range.instanceCount));
        // The comparison keeps the unsigned subtraction from wrapping when firstVertex lies at or
        // past vertexCount; such a range has a count of zero.
        const uint64_t count = indexBuffer != nullptr ? range.indexCount : (range.vertexCount > range.firstVertex ? range.vertexCount - range.firstVertex : 0);
        // Control points left over after the last whole patch are dropped: 10 indices at 3 per
        // patch make 3 patches. A program without control points gives none, which also avoids
        // dividing by zero.
        const uint64_t patches = controlPoints != 0 ? count / uint64_t(controlPoints) : 0;
        // An instance count of zero is drawn as one, and the shift then multiplies it: 3 instances
        // with a shift of 1 make 6. Every output below is sized for this product, since the kernel
        // writes each instance's patches separately.
        const uint64_t instances = uint64_t(std::max(range.instanceCount, 1u)) << instanceShift;

        MetalBufferAllocation controlPointOutput, patchOutput, factors;
        if (controlPointStride != 0)
            AllocateTessellationScratch(instances * patches * controlPointStride * uint64_t(controlPoints), controlPointOutput);
        if (patchStride != 0)
            AllocateTessellationScratch(patches * instances * patchStride, patchOutput);
        // A program with a patch kernel has per-patch factors, which the kernel writes.
        AllocateTessellationScratch(patches * instances * 8, factors);

        if (pipeline != nullptr)
        {
            bindings.BindVertexConstantsForCompute();
            // Slots close up when an output is absent, matching firstStageInputBuffer. With base
            // 10, control points, no patch data and an index buffer, the slots are 10 control
            // points, 11 factors, 12 parameters, 13 indices and 14 for the first stream.
            NSUInteger slot = base;
            if (controlPointOutput.buffer)
                bindings.SetStageBuffer(0, int(slot++), controlPointOutput.buffer.get(), controlPointOutput.offset, false);
            if (patchOutput.buffer)
                bindings.SetStageBuffer(0, int(slot++), patchOutput.buffer.get(), patchOutput.offset, false);
            bindings.SetStageBuffer(0, int(slot++), factors.buffer.get(), factors.offset, false);
            MetalBufferAllocation parameters;
            if (uint8_t* block = GetUploadScratch() != nullptr ? static_cast<uint8_t*>(GetUploadScratch()->Allocate(64, &parameters, 64)) : nullptr)
            {
                // The parameter block holds the patch count in bytes 0 to 3 and the control points
                // per patch as 16 bits in bytes 4 and 5; the rest isn't written.
                const uint32_t patchCount = uint32_t(patches);
                const uint16_t perPatch = uint16_t(controlPoints);
                std::memcpy(block, &patchCount, 4);
                std::memcpy(block + 4, &perPatch, 2);
                bindings.SetStageBuffer(0, int(slot), parameters.buffer.get(), parameters.offset, false);
            }
            if (indexBuffer != nullptr)
                bindings.SetStageBuffer(0, pipelineKey.firstStageInputBuffer - 1, indexBuffer->GetAllocation().buffer.get(),
                    uint32_t(StampedOffset(*indexBuffer) + range.firstIndexByte), false);
            for (int s = 0; s < streamCount; ++s)
            {
                BufferMetal* buffer = static_cast<BufferMetal*>(streams[s].buffer);
                if (buffer == nullptr || !buffer->GetAllocation().buffer)
                    continue;
                // The base vertex is applied by moving the start of the stream: with a stride of
                // 32, a stream offset of 12 and base vertex 100, the binding moves by 3212 bytes.
                // The sum is signed because baseVertex may be negative.
                const int64_t offset = int64_t(StampedOffset(*buffer)) + streams[s].offset + int64_t(range.baseVertex) * streams[s].stride;
                bindings.SetStageBuffer(0, pipelineKey.firstStageInputBuffer + s, buffer->GetAllocation().buffer.get(), uint32_t(std::max<int64_t>(offset, 0)), false);
            }
            m_TextureBindings.ApplyBindings(MetalTextureBindings::kStageCompute, 0, *compute, false);
        }
        if (controlPointOutput.buffer)
            bindings.SetStageBuffer(1, key.firstVertexBuffer, controlPointOutput.buffer.get(), controlPointOutput.offset, false);
        // On the vertex side the places are fixed: patch data stays one above the first vertex
        // buffer even when there is no control-point output, unlike the kernel's slots.
        if (patchOutput.buffer)
            bindings.SetStageBuffer(1, key.firstVertexBuffer + 1, patchOutput.buffer.get(), patchOutput.offset, false);
        render->setTessellationFactorBuffer(factors.buffer.get(), factors.offset, 0);
        // Sends the buffers set above for both the compute and the vertex stage, so it has to come
        // before the dispatch and the draw.
        bindings.FlushStageBuffers(false, 0, 2);
        render->setTessellationFactorScale(1.0f);
        if (pipeline != nullptr)
        {
            // The grid has one thread per control point across and one row per instance, starting
            // at the base instance.
            compute->setStageInRegion(MTLRegion{{0, range.baseInstance, 0}, {NSUInteger(patches * uint64_t(controlPoints)), NSUInteger(instances), 1}});
            // Rounds up so a partly filled last group still runs: 10 patches at 4 per group take 3
            // groups.
            const NSUInteger groups = patchesPerGroup != 0 ? NSUInteger((patches + patchesPerGroup - 1) / patchesPerGroup) : 0;
            compute->dispatchThreadgroups(MTLSize{groups, NSUInteger(instances), 1}, MTLSize{NSUInteger(patchesPerGroup * uint64_t(controlPoints)), 1, 1});
        }
        // Instances are already unrolled into the kernel's output, so this is one instance of
        // patches * instances patches: 10 patches and 6 instances draw 60.
        render->drawPatches(NSUInteger(controlPoints), 0, NSUInteger(patches * instances), nullptr, 0, 1, 0);
        CountDraw(range.topology, uint32_t(count), range.vertexCount, uint32_t(instances), r == 0);
    }
}
