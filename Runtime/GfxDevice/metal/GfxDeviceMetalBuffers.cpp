// The device's buffer operations over BufferMetal, and the compute-buffer registry.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/MetalDynamicVBOScratchMemory.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Logging/LogTiers.h"
// Maps the device's buffer calls onto BufferMetal. CPU writes reserve bytes with BeginWrite, copy,
// then report the length to EndWrite; GPU copies end the open pass, encode a blit and record the
// command buffer as the destination's writer. Compute-buffer access from the CPU first waits on
// the recorded writers, so it follows earlier GPU work. Uploads feed the frame statistics, and a
// map of ids finds compute buffers without owning them.
#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/BuffersMetal"

#include <algorithm>
#include <cstring>

namespace
{
    // Unchecked downcast: it holds because both creation paths here, CreateBuffer and
    // CreateDynamicVBOBuffer, make a BufferMetal. Null stays null.
    BufferMetal* Metal(GfxBuffer* buffer) { return static_cast<BufferMetal*>(buffer); }
}

// The base device makes no buffers: only GfxDeviceMetal does (graphics jobs reach the base).
GfxBuffer* GfxDeviceMetalBase::CreateBuffer(const GfxBufferDesc&)
{
    TRELM_ERROR("Can't allocate buffers from graphics jobs");
    return nullptr;
}
void GfxDeviceMetalBase::UpdateBuffer(GfxBuffer*, const void*, uint32_t) { TRELM_ERROR("Can't initialize buffers from graphics jobs"); }
void GfxDeviceMetalBase::DeleteBuffer(GfxBuffer*) { TRELM_ERROR("Can't delete buffers from graphics jobs"); }

// The target is a bit mask, so a buffer that is both vertex and index counts in both pairs of
// totals, and one that is neither counts nowhere.
void GfxDeviceMetal::CountUpload(const GfxBuffer& buffer, uint64_t bytes)
{
    GfxDeviceStats& stats = GetFrameStatsForUpdate();
    if ((buffer.GetDesc().target & kGfxBufferTargetVertex) != 0)
        ++stats.vertexBufferUploads, stats.vertexBufferBytes += bytes;
    if ((buffer.GetDesc().target & kGfxBufferTargetIndex) != 0)
        ++stats.indexBufferUploads, stats.indexBufferBytes += bytes;
}

GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc)
{
    return TRELM_NEW(BufferMetal, kMemGfxDevice)(*this, desc, true);
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    BufferMetal* b = Metal(buffer);
    // Null data still initialises a buffer that owns its storage, but leaves one that does not own
    // it as it is.
    if (data != nullptr || b->OwnsStorage())
        b->Initialize(data, false);
    if (data != nullptr)
        CountUpload(*buffer, buffer->GetSize());
    LinkBuffer(buffer);
}

void GfxDeviceMetal::UpdateBufferContents(GfxBuffer* buffer, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    BufferMetal* b = Metal(buffer);
    const uint32_t size = buffer->GetSize();
    if (data != nullptr && b->GetStorage() != nullptr)
        if (uint8_t* bytes = static_cast<uint8_t*>(b->BeginWrite(b->GetDataOffset(), size, false)))
        {
            std::memcpy(bytes, data, size);
            b->EndWrite(size);
        }
    CountUpload(*buffer, size);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    return buffer != nullptr ? Metal(buffer)->BeginWrite(offset, size, false) : nullptr;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    Metal(buffer)->EndWrite(bytesWritten);
    CountUpload(*buffer, bytesWritten);
}

void* GfxDeviceMetal::BeginBufferWriteThreaded(GfxBuffer* buffer, size_t offset, size_t size)
{
    return buffer != nullptr ? Metal(buffer)->BeginWrite(offset, size, true) : nullptr;
}

void GfxDeviceMetal::EndBufferWriteThreaded(GfxBuffer* buffer, size_t bytesWritten) { EndBufferWrite(buffer, bytesWritten); }

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unlinked while the object still exists, then deleted under the memory label it was allocated
    // with.
    UnlinkBuffer(buffer);
    BufferMetal* b = Metal(buffer);
    TRELM_DELETE(b, kMemGfxDevice);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer != nullptr)
        Metal(buffer)->SetName(name);
}

void* GfxDeviceMetal::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    MetalBufferAllocation& allocation = Metal(buffer)->GetAllocationForUpdate();
    // Handing out the native buffer counts as a use in this frame. The pointer is borrowed; the
    // allocation keeps its own reference.
    allocation.frame = GetMetalCurrentFrame();
    return allocation.buffer.get();
}

void GfxDeviceMetal::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    if (buffer == nullptr)
        return;
    BufferMetal* b = Metal(buffer);
    // Data and counter have separate writers, and both must be done before the CPU touches the
    // storage: a GPU write still in flight could land over the new bytes.
    b->WaitForGPUWriter(b->LastGPUWriter());
    b->WaitForGPUWriter(b->LastCounterWriter());
    // The data must lie inside the buffer's data bytes.
    if (offset > buffer->GetSize() || size > buffer->GetSize() - offset)
    {
        // Subtracting after the offset test cannot wrap, where offset + size could. With 64 bytes,
        // offset 48 and size 32 fail since 32 > 16; offset 64 and size 0 pass.
        TRELM_ERROR("SetData: %zu bytes at %zu are outside the compute buffer's %u bytes", size, offset, buffer->GetSize());
        return;
    }
    if (uint8_t* bytes = static_cast<uint8_t*>(b->BeginWrite(offset + b->GetDataOffset(), size, false)))
    {
        std::memcpy(bytes, data, size);
        b->EndWrite(size);
    }
}

void GfxDeviceMetal::GetComputeBufferData(GfxBuffer* buffer, void* data, size_t size, size_t offset)
{
    if (buffer == nullptr)
        return;
    BufferMetal* b = Metal(buffer);
    b->WaitForGPUWriter(b->LastGPUWriter());
    const MetalBufferAllocation& allocation = b->GetAllocation();
    const size_t available = allocation.size > b->GetDataOffset() ? allocation.size - b->GetDataOffset() : 0;
    if (offset > available)
    {
        TRELM_ERROR("GetData: offset %zu is outside the compute buffer's %zu bytes", offset, available);
        return;
    }
    // A read past the end is shortened, where SetComputeBufferData refuses such a write: with 64
    // available, offset 48 and size 32 copy 16 bytes and leave the rest of data untouched.
    const size_t length = std::min(available - offset, size);
    // Storage the CPU can see is read in place. contents is the start of the shared chunk, so the
    // allocation's own offset goes in before the data offset.
    if (allocation.storageMode != MTLStorageModePrivate)
    {
        if (allocation.contents != nullptr)
            std::memcpy(data, static_cast<const uint8_t*>(allocation.contents) + allocation.offset + b->GetDataOffset() + offset, length);
        return;
    }
    // Private storage has no CPU address, so its bytes go through staging memory. The pass ends
    // first: Metal allows one open encoder per command buffer.
    FinishCurrentPass(true);
    MetalBufferAllocation staging;
    MetalScratchBuffer* upload = GetUploadScratch();
    if (upload == nullptr || upload->Allocate(allocation.size, &staging, 64) == nullptr)
        return;
    // The whole allocation is copied, counter included, so the offsets that hold in the original
    // also hold in the staging copy.
    if (MTLBlitCommandEncoder* blit = GetBlitEncoder())
        blit->copyFromBuffer(allocation.buffer.get(), allocation.offset, staging.buffer.get(), staging.offset, allocation.size);
    EndBlitEncoder();
    // The blit only reads this buffer, yet its command buffer is recorded as the writer so that
    // the next wait lasts until the staging bytes have arrived.
    b->RecordGPUWriter(GetCommandBuffer(false), false);
    b->WaitForGPUWriter(b->LastGPUWriter());
    std::memcpy(data, static_cast<const uint8_t*>(staging.contents) + staging.offset + b->GetDataOffset() + offset, length);
}

void GfxDeviceMetal::SetComputeBufferCounterValue(GfxBuffer* buffer, int value)
{
    if (buffer == nullptr || !Metal(buffer)->HasCounter())
        return;
    BufferMetal* b = Metal(buffer);
    // Only the counter's writer matters here: the four bytes at offset 0 lie before the data,
    // which is not touched.
    b->WaitForGPUWriter(b->LastCounterWriter());
    if (void* bytes = b->BeginWrite(0, 4, false))
    {
        const int32_t counter = value;
        std::memcpy(bytes, &counter, 4);
        b->EndWrite(4);
    }
}

// Copies the four counter bytes at the front of the source into the destination's data. The bound
// is summed in 64 bits: in 32, offset 0xFFFFFFFC plus 4 would wrap to 0 and pass.
void GfxDeviceMetal::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset)
{
    // Buffers share chunks: a count written past the destination would land in a neighbour's bytes.
    if (source == nullptr || destination == nullptr || uint64_t(offset) + 4 > destination->GetSize())
        return;
    const MetalBufferAllocation& from = Metal(source)->GetAllocation();
    const MetalBufferAllocation& to = Metal(destination)->GetAllocation();
    FinishCurrentPass(true);
    if (MTLBlitCommandEncoder* blit = GetBlitEncoder())
        blit->copyFromBuffer(from.buffer.get(), from.offset, to.buffer.get(), offset + to.offset + Metal(destination)->GetDataOffset(), 4);
    EndBlitEncoder();
    Metal(destination)->RecordGPUWriter(GetCommandBuffer(false), false);
}

void GfxDeviceMetal::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    // As on OpenGL ES, only buffers of one size copy (buffers share chunks).
    if (source == nullptr || destination == nullptr || source->GetSize() != destination->GetSize())
        return;
    // Each side adds its own data offset, so the data lines up even if only one buffer has a
    // counter, and the destination's counter keeps its value.
    const MetalBufferAllocation& from = Metal(source)->GetAllocation();
    const MetalBufferAllocation& to = Metal(destination)->GetAllocation();
    FinishCurrentPass(true);
    if (MTLBlitCommandEncoder* blit = GetBlitEncoder())
        blit->copyFromBuffer(from.buffer.get(), from.offset + Metal(source)->GetDataOffset(), to.buffer.get(), to.offset + Metal(destination)->GetDataOffset(), source->GetSize());
    EndBlitEncoder();
    Metal(destination)->RecordGPUWriter(GetCommandBuffer(false), false);
}

GfxBuffer* GfxDeviceMetal::CreateDynamicVBOBuffer(DynamicVBOScratchMemory*& deviceData, uint32_t, uint32_t target, int)
{
    // Cleared first, so a null return leaves no stale pointer with the caller.
    deviceData = nullptr;
    if (!m_UploadScratch)
        return nullptr;
    MetalDynamicVBOScratchMemory* memory = TRELM_NEW(MetalDynamicVBOScratchMemory, kMemGfxDevice)(*m_UploadScratch);
    GfxBufferDesc desc;
    desc.size = 0;
    desc.target = target;
    desc.usage = kGfxBufferUsageDynamic;
    desc.flags = 1;
    BufferMetal* buffer = TRELM_NEW(BufferMetal, kMemGfxDevice)(*this, desc, false);
    buffer->Initialize(nullptr, true);
    // The buffer has no bytes of its own (size 0); it is pointed at the scratch memory's
    // allocation, and the caller gets both objects.
    buffer->WrapAllocation(memory->GetAllocation());
    deviceData = memory;
    return buffer;
}

// ---------------------------------------------------------------- compute-buffer registry
void GfxDeviceMetal::RegisterComputeBuffer(int32_t id, BufferMetal* buffer)
{
    // The map holds bare pointers, so a buffer has to unregister before it is destroyed, or
    // lookups would return a dead one.
    m_ComputeBuffers.emplace(id, buffer); // an existing entry stays
}

void GfxDeviceMetal::UnregisterComputeBuffer(int32_t id, const BufferMetal* buffer)
{
    // Only the buffer the id names goes: a second buffer of the same id left the first entry.
    auto found = m_ComputeBuffers.find(id);
    if (found != m_ComputeBuffers.end() && found->second == buffer)
        m_ComputeBuffers.erase(found);
}

BufferMetal* GfxDeviceMetal::FindComputeBuffer(int32_t id) const
{
    auto found = m_ComputeBuffers.find(id);
    return found != m_ComputeBuffers.end() ? found->second : nullptr;
}
