// The Metal device's compute side: the random-write target slots that draws bind, compute
// programs (a library with a "computeMain" kernel and the thread-group size after it), their
// constant buffers and resources, and dispatches on the frame's compute encoder, which ends
// after each.

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/GfxDeviceMetal"

namespace
{
    bool RandomWriteIndexInRange(int index)
    {
        // The cast turns a negative index into a huge unsigned value (-1 becomes 4294967295), so
        // this one comparison rejects both ends of the range. Callers must return on false, since
        // the index goes straight into fixed-size arrays.
        if (unsigned(index) < unsigned(kMetalRandomWriteSlots))
            return true;
        TRELM_WARNING("Random write target index out of bounds");
        return false;
    }
}

// A slot holds a texture id or a buffer id, not both: setting one zeroes the other. The highest
// slot only rises here, so binding id 0 to slot 3 still leaves slots up to 3 counted until
// ClearRandomWriteTargets.
void GfxDeviceMetal::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (!RandomWriteIndexInRange(index))
        return;
    MetalCommandState& c = GetCommandState();
    c.m_MaxRandomWriteSlot = std::max(c.m_MaxRandomWriteSlot, index);
    c.m_RandomWriteTextures[index] = int32_t(texture);
    c.m_RandomWriteBuffers[index] = 0;
}

void GfxDeviceMetal::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    if (!RandomWriteIndexInRange(index))
        return;
    MetalCommandState& c = GetCommandState();
    c.m_MaxRandomWriteSlot = std::max(c.m_MaxRandomWriteSlot, index);
    c.m_RandomWriteTextures[index] = 0;
    // The slot keeps the buffer's id rather than its pointer, so nothing here extends the buffer's
    // life. A null buffer empties the slot with id 0.
    c.m_RandomWriteBuffers[index] = buffer != nullptr ? buffer->GetDesc().id : 0;
}

void GfxDeviceMetal::ClearRandomWriteTargets()
{
    MetalCommandState& c = GetCommandState();
    std::fill(std::begin(c.m_RandomWriteTextures), std::end(c.m_RandomWriteTextures), 0);
    std::fill(std::begin(c.m_RandomWriteBuffers), std::end(c.m_RandomWriteBuffers), 0);
    // -1 is what HasRandomWriteTargets reads as no targets. It has to be reset along with the
    // arrays, because the setters take the maximum of the old and new index and would never lower
    // it.
    c.m_MaxRandomWriteSlot = -1;
}

bool GfxDeviceMetal::HasRandomWriteTargets()
{
    return GetCommandState().m_MaxRandomWriteSlot != -1;
}

// ---------------------------------------------------------------- compute programs

// What a compute-program handle holds.
struct MetalComputeProgram
{
    MTLRef<MTLComputePipelineState> pipeline;
    // Threads per group in x, y and z, read from the tail of the program's blob. Dispatches pass
    // it to Metal with each call.
    uint32_t threadGroupSize[3] = {};
};

namespace
{
    MetalComputeProgram* ProgramOf(const ComputeProgramHandle& handle) { return static_cast<MetalComputeProgram*>(handle.object); }

    bool HasCompute() { return (GetGraphicsCaps().shaderCaps & 0x4000u) != 0; }

    // Builds the word byte by byte, so neither the host's byte order nor the alignment of the
    // pointer matters; the sizes follow library bytes of arbitrary length. The bytes 40 00 00 00
    // (hex) give 64.
    uint32_t LittleEndianWord(const uint8_t* bytes)
    {
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    }
}

// Each failure returns an empty handle, which the dispatch and destroy calls accept and ignore. A
// thread group over the device's limit is only reported, and the program is still made.
ComputeProgramHandle GfxDeviceMetal::CreateComputeProgram(const uint8_t* code, size_t size, const char* name)
{
    if (!HasCompute())
        return ComputeProgramHandle();
    // The library's bytes, then the thread-group size x, y, z.
    const size_t libraryBytes = code != nullptr && size >= 12 ? size - 12 : 0;
    // Null code, fewer than 12 bytes, or exactly 12 bytes all leave a library length of 0. These
    // cases skip the compiler and take the same failure path as a library that does not compile.
    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(libraryBytes != 0 ? CompileMetalLibrary(reinterpret_cast<const char*>(code), libraryBytes, kMetalIdentityRemap) : nullptr);
    if (!library)
    {
        printf_console("Metal: Failed to create compute library\n");
        return ComputeProgramHandle();
    }
    MTLRef<MTLFunction> function = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("computeMain"));
    if (!function)
    {
        printf_console("Metal: Failed to get shader entry point\n");
        return ComputeProgramHandle();
    }
    if (name != nullptr && GetGraphicsCaps().metal.hasFunctionLabels)
        function->setLabel(name);
    MetalComputePipelineKey key;
    key.function = function.get();
    MTLComputePipelineState* pipeline = m_ComputePipelines.Get(key);
    // A failed key holds this program's own function, which no later program shares: kept, it
    // would stay unreachable with its library until the device goes.
    if (pipeline == nullptr)
    {
        m_ComputePipelines.Remove(key);
        return ComputeProgramHandle();
    }
    MetalComputeProgram* program = TRELM_NEW(MetalComputeProgram, kMemGfxDevice)();
    program->pipeline = pipeline;
    const uint8_t* sizes = code + libraryBytes;
    for (int i = 0; i < 3; ++i)
        program->threadGroupSize[i] = LittleEndianWord(sizes + 4 * i);
    // Widening the first factor makes the multiplication 64-bit. In 32 bits a group of 65536 x
    // 65536 x 1 would wrap to 0 and pass the limit check.
    const uint64_t threads = uint64_t(program->threadGroupSize[0]) * program->threadGroupSize[1] * program->threadGroupSize[2];
    const int32_t limit = int32_t(pipeline->maxTotalThreadsPerThreadgroup());
    // A negative limit becomes a huge value in the unsigned comparison and would let any ordinary
    // count pass, hence the separate test. With a limit of 1024, a 32 x 32 x 1 group passes and 32
    // x 32 x 2 = 2048 is reported.
    if (uint64_t(int64_t(limit)) < threads || limit < 0)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "Metal: Compute shader (%s) has %d threads in a threadgroup which is more than the supported max of %d in this device\n",
            name != nullptr ? name : "", int(threads), limit);
        printf_console("%s", message);
    }
    ComputeProgramHandle handle;
    handle.object = program;
    return handle;
}

// Takes the pipeline out of the cache, then clears the device's pointers to the program and its
// pipeline before the program is deleted. The handle is emptied last, so destroying through the
// same handle again does nothing; other copies of the handle are left pointing at the deleted
// program.
void GfxDeviceMetal::DestroyComputeProgram(ComputeProgramHandle& handle)
{
    MetalComputeProgram* program = ProgramOf(handle);
    if (program == nullptr)
        return;
    m_ComputePipelines.Remove(program->pipeline.get());
    // UpdateComputeResources dereferences this pointer, so it must not outlive the program.
    if (m_CurrentComputeProgram == program)
        m_CurrentComputeProgram = nullptr;
    // The pipeline is remembered by address. If a later pipeline were created at the same address,
    // a stale value would make UpdateComputeResources skip setting it.
    if (m_ComputePipelineSet == program->pipeline.get())
        m_ComputePipelineSet = nullptr;
    TRELM_DELETE(program, kMemGfxDevice);
    handle.object = nullptr;
}

// The bind index selects the treatment of each entry: -1 skips it, zero or more is the slot of a
// constant buffer filled from the data, and other negative values name a compute buffer, with the
// slot in the low 31 bits. A first pass registers the constant buffers, and a second writes them
// and binds the compute buffers.
void GfxDeviceMetal::UpdateComputeConstantBuffers(int count, const ConstantBufferID* handles, uint32_t, size_t size, const uint8_t* data, const uint32_t* sizes,
    const uint32_t* offsets, const int* bindIndices)
{
    if (handles == nullptr || sizes == nullptr || offsets == nullptr || bindIndices == nullptr)
        return;
    MetalBufferBindings& bindings = GetBufferBindings();
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        // -1 has to be tested before the sign, because it is negative too and would otherwise
        // decode as compute buffer slot 0x7FFFFFFF.
        if (bindIndices[i] == -1)
            continue;
        // Runs once, before the first registration. A call whose entries are all -1 leaves the
        // existing bindings as they were.
        if (!any)
            bindings.BeginProgramBindings();
        any = true;
        // The key combines size and id, so one id used with two sizes gives two separate buffers.
        // Id 7 with 16 bytes has the key 0x1000000007. The lookup in the second pass must build
        // its key the same way.
        if (bindIndices[i] >= 0)
            bindings.RegisterConstantBuffer(uint64_t(sizes[i]) << 32 | uint32_t(handles[i]), sizes[i], false, 0, bindIndices[i]);
    }
    if (!any)
        return;
    for (int i = 0; i < count; ++i)
    {
        if (bindIndices[i] == -1)
            continue;
        if (bindIndices[i] < 0)
        {
            // A compute buffer bound in place of a constant buffer.
            BufferMetal* buffer = FindComputeBuffer(int32_t(handles[i]));
            if (buffer == nullptr || !buffer->GetAllocation().buffer)
                continue;
            buffer->GetAllocationForUpdate().frame = GetMetalCurrentFrame();
            // The offset counts from the start of the allocation, so the caller's value already
            // includes any header before the data; DispatchComputeProgramIndirect, by contrast,
            // adds GetDataOffset itself. Bind index 0x80000005 lands in slot 5.
            bindings.SetStageBuffer(0, bindIndices[i] & 0x7FFFFFFF, buffer->GetAllocation().buffer.get(), buffer->GetAllocation().offset + offsets[i], false);
        }
        else if (data != nullptr && uint64_t(offsets[i]) + sizes[i] <= size)
            bindings.WriteConstantBuffer(bindings.FindConstantBuffer(uint64_t(sizes[i]) << 32 | uint32_t(handles[i])), 0, data + offsets[i], sizes[i]);
    }
    bindings.BindWrittenConstantBuffers();
}

// Binds the allocation from its start, so a kernel sees the counter header ahead of the elements.
// An unknown id or a buffer without storage leaves the slot as it was.
void GfxDeviceMetal::BindComputeBuffer(int32_t id, int slot, bool written)
{
    BufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || !buffer->GetAllocation().buffer)
        return;
    buffer->GetAllocationForUpdate().frame = GetMetalCurrentFrame();
    GetBufferBindings().SetStageBuffer(0, slot, buffer->GetAllocation().buffer.get(), buffer->GetAllocation().offset, false);
    MTLCommandBuffer* writer = GetCommandBuffer(false);
    // A buffer with a counter gets a writer recorded even when it is bound as an input; the
    // contents get one only when the binding is an output.
    if (buffer->HasCounter())
        buffer->RecordGPUWriter(writer, true);
    if (written)
        buffer->RecordGPUWriter(writer, false);
}

// Puts the current program's pipeline, textures and buffers on the compute encoder. Each dispatch
// ends that encoder, so this must run after SetComputeProgram and again before every further
// dispatch.
void GfxDeviceMetal::UpdateComputeResources(const void* resources)
{
    const ComputeResourceList* list = static_cast<const ComputeResourceList*>(resources);
    if (m_CurrentComputeProgram == nullptr || list == nullptr)
        return;
    MTLComputeCommandEncoder* encoder = GetComputeEncoder();
    if (encoder == nullptr)
        return;
    // The pipeline is state of the encoder, so it is set once per encoder. The places that end the
    // encoder also reset m_ComputePipelineSet, which forces it to be set again on the next one.
    if (m_ComputePipelineSet != m_CurrentComputeProgram->pipeline.get())
    {
        encoder->setComputePipelineState(m_CurrentComputeProgram->pipeline.get());
        m_ComputePipelineSet = m_CurrentComputeProgram->pipeline.get();
    }
    m_TextureBindings.ResetBindings(MetalTextureBindings::kStageCompute, MetalTextureBindings::kStageCompute);
    for (int i = 0; i < list->textureCount; ++i)
        if (list->textures[i] != 0)
            m_TextureBindings.SetTexture(MetalTextureBindings::kStageCompute, list->textureBindPoints[i],
                list->textureSamplerBindPoints != nullptr ? list->textureSamplerBindPoints[i] : -1, -1, list->textures[i]);
    // Outputs share one list, and the sign of the bind point separates them: negative means a
    // texture with the slot in the low 31 bits, so 0x80000001 is texture slot 1, and zero or more
    // means a buffer, handled in a later loop.
    for (int i = 0; i < list->outCount; ++i)
        if (list->outBindPoints[i] < 0 && list->outTextures != nullptr)
            m_TextureBindings.SetTexture(MetalTextureBindings::kStageCompute, list->outBindPoints[i] & 0x7FFFFFFF, -1,
                list->outMipLevels != nullptr ? list->outMipLevels[i] : 0, list->outTextures[i]);
    m_TextureBindings.ApplyBindings(MetalTextureBindings::kStageCompute, 0, *encoder, true);
    for (int i = 0; i < list->inBufferCount; ++i)
        BindComputeBuffer(int32_t(list->inBuffers[i]), list->inBufferBindPoints[i], false);
    for (int i = 0; i < list->outCount; ++i)
        if (list->outBindPoints[i] >= 0 && list->outBuffers != nullptr)
            BindComputeBuffer(int32_t(list->outBuffers[i]), list->outBindPoints[i], true);
    MetalBufferBindings& bindings = GetBufferBindings();
    bindings.BindWrittenConstantBuffers();
    // Comes last so that it covers the slots filled by BindComputeBuffer above as well as those
    // set earlier by UpdateComputeConstantBuffers.
    bindings.FlushStageBuffers(false, 0, 0);
}

// Ends the current pass and any open compute encoder before the program changes, and starts a new
// set of buffer bindings, so constant buffers and resources must be supplied after this call. A
// handle with no program makes UpdateComputeResources do nothing.
void GfxDeviceMetal::SetComputeProgram(ComputeProgramHandle* handle)
{
    if (handle == nullptr)
        return;
    FinishCurrentPass(true);
    EndComputeEncoder();
    GetCommandBuffer(true);
    GetBufferBindings().BeginProgramBindings();
    m_CurrentComputeProgram = ProgramOf(*handle);
    m_ComputePipelineSet = nullptr;
}

// Only the thread-group size comes from the handle. The pipeline and resources are those
// UpdateComputeResources put on the encoder, so the handle should be the one given to
// SetComputeProgram.
void GfxDeviceMetal::DispatchComputeProgram(ComputeProgramHandle& handle, int x, int y, int z)
{
    const MetalComputeProgram* program = ProgramOf(handle);
    if (program == nullptr)
        return;
    // Metal takes unsigned counts: without the clamp, a count of -1 would become an enormous
    // number of groups.
    if (MTLComputeCommandEncoder* encoder = GetComputeEncoder())
        encoder->dispatchThreadgroups(MTLSize{NSUInteger(std::max(x, 0)), NSUInteger(std::max(y, 0)), NSUInteger(std::max(z, 0))},
            MTLSize{program->threadGroupSize[0], program->threadGroupSize[1], program->threadGroupSize[2]});
    EndComputeEncoder();
    // The pipeline went with the encoder, so the next UpdateComputeResources has to set it again.
    m_ComputePipelineSet = nullptr;
}

void GfxDeviceMetal::DispatchComputeProgramIndirect(ComputeProgramHandle& handle, GfxBuffer* argumentBuffer, uint32_t offset)
{
    const MetalComputeProgram* program = ProgramOf(handle);
    BufferMetal* arguments = program != nullptr && argumentBuffer != nullptr ? FindComputeBuffer(argumentBuffer->GetDesc().id) : nullptr;
    if (program == nullptr)
        return;
    const MTLSize threads{program->threadGroupSize[0], program->threadGroupSize[1], program->threadGroupSize[2]};
    if (arguments != nullptr && arguments->GetAllocation().buffer)
    {
        arguments->GetAllocationForUpdate().frame = GetMetalCurrentFrame();
        const MetalBufferAllocation& allocation = arguments->GetAllocation();
        // The caller's offset counts from the buffer's data, so the header and the allocation's
        // own place in the Metal buffer are added. The sum is therefore relative to the whole
        // Metal buffer.
        const uint64_t at = uint64_t(allocation.offset) + arguments->GetDataOffset() + offset;
        if (GetGraphicsCaps().metal.hasDrawIndirect)
        {
            if (MTLComputeCommandEncoder* encoder = GetComputeEncoder())
                encoder->dispatchThreadgroupsWithIndirectBuffer(allocation.buffer.get(), NSUInteger(at), threads);
        }
        else
        {
            // Read when the dispatch is encoded: the resources of the dispatch are already on
            // the open encoder, which a wait for earlier GPU work would have to end.
            uint32_t groups[3] = {};
            const uint8_t* contents = static_cast<const uint8_t*>(allocation.contents);
            // The read position is made relative to the allocation again before the bounds check,
            // because the size covers this allocation alone. Counts that do not fit, or memory
            // without a CPU pointer, leave all three at zero, and nothing is dispatched.
            if (contents != nullptr && at - allocation.offset + sizeof(groups) <= allocation.size)
                std::memcpy(groups, contents + at, sizeof(groups));
            if ((groups[0] | groups[1] | groups[2]) != 0)
                if (MTLComputeCommandEncoder* encoder = GetComputeEncoder())
                    encoder->dispatchThreadgroups(MTLSize{groups[0], groups[1], groups[2]}, threads);
        }
    }
    // Reached even when nothing was dispatched, so the encoder holding this dispatch's resources
    // is not carried over into the next one.
    EndComputeEncoder();
    m_ComputePipelineSet = nullptr;
}
