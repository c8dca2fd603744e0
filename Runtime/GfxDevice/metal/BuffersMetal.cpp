/*
 * Keeps the memory behind a GPU buffer and lets the CPU write it while earlier frames may still be
 * reading it. Initialize makes a ring for the storage and takes the first chunk itself or leaves
 * that to the first write. After that a write is a BeginWrite and EndWrite pair sharing one
 * recorded range. EndWrite stamps the chunk with the current frame, and the next BeginWrite
 * compares the stamp with the completed frame to choose between writing in place and moving.
 * Private chunks are filled in staging memory and blitted by EndWrite.
 */
#include "Runtime/GfxDevice/metal/BuffersMetal.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/BuffersMetal"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr uint64_t kWriteCombined = 1;
    constexpr uint64_t kManagedRequest = 16;
    constexpr int kInitPermits = 1024;
}

BufferMetal::BufferMetal(GfxDeviceMetal& device, const GfxBufferDesc& desc, bool ownsStorage)
    : GfxBuffer(desc), m_Device(device), m_OwnsStorage(ownsStorage)
{
}

BufferMetal::~BufferMetal()
{
    Release();
    m_Staging = MetalBufferAllocation();
}

void BufferMetal::Release()
{
    // Cleared before the storage goes, so a threaded BeginWrite on another thread that looks from
    // here on waits for the next Initialize.
    m_ThreadedReady.store(false, std::memory_order_release);
    m_Allocation = MetalBufferAllocation();
    m_WriteOffset = m_WriteSize = -1;
    m_ContentsPreserved = false;
    m_LastGPUWriter.reset();
    m_LastCounterWriter.reset();
    m_DataOffset = 0;
    m_Storage.reset();
    if ((GetDesc().target & kBufferTargetRegistered) != 0)
        m_Device.UnregisterComputeBuffer(GetDesc().id, this);
}

void BufferMetal::Initialize(const void* data, bool wrapOnly)
{
    Release();
    const GfxBufferDesc& desc = GetDesc();
    m_OwnsStorage = !wrapOnly;
    uint64_t size = desc.size;
    if (size == 0 && m_OwnsStorage)
    {
        printf_console("Metal: buffer with 0 size was requested\n");
        size = 1;
    }
    m_HasCounter = (desc.target & kBufferTargetCounters) != 0;
    // A compute kind that owns its storage is versioned whatever its usage: target 0x10 with usage
    // 0 moves on write, a vertex buffer with usage 0 stays where it is.
    m_Versioned = m_OwnsStorage && (IsComputeKind() || (desc.usage != kBufferUsageInPlace && desc.usage != kBufferUsageThreadedMapping));
    if (IsComputeKind())
    {
        m_DataOffset = 4;
        size += 4;
    }
    if (m_OwnsStorage)
    {
        const uint64_t options = desc.usage == kBufferUsageThreadedMapping ? kWriteCombined : kManagedRequest;
        m_Storage = std::make_unique<MetalScratchBuffer>(GetMetalGlobals().device.get(), 1, uint32_t(size), m_Versioned ? 16 : 1, m_Versioned ? 4 : 1, options, m_Device.GetRetiredChunks());
        // A versioned buffer that comes with data is left without a chunk here, unless its usage
        // is 4: BeginWrite below finds no storage and takes the first chunk itself, so a second
        // one is not spent on the initial upload.
        if (data == nullptr || !m_Versioned || desc.usage == kBufferUsageThreadedMapping)
            m_Storage->Allocate(uint32_t(size), &m_Allocation, 1);
        if (data != nullptr)
            if (uint8_t* bytes = static_cast<uint8_t*>(BeginWrite(0, size, false)))
            {
                // The write starts at the header, so the counter is cleared and the data goes in
                // behind it: 16 bytes of data fill bytes 4 to 19 of a 20-byte chunk.
                if (IsComputeKind())
                    std::memset(bytes, 0, 4);
                std::memcpy(bytes + m_DataOffset, data, desc.size);
                EndWrite(size);
            }
    }
    if ((desc.target & kBufferTargetRegistered) != 0)
    {
        m_Name = "Compute_" + std::to_string(desc.id);
        ApplyLabel();
        m_Device.RegisterComputeBuffer(desc.id, this);
    }
    if (desc.usage == kBufferUsageThreadedMapping)
    {
        // Stored after the chunk is made and filled; the release pairs with the acquire in
        // BeginWrite, so a thread that sees true also sees the storage. The signals follow the
        // store, so a woken thread finds the flag set.
        m_ThreadedReady.store(true, std::memory_order_release);
        for (int i = 0; i < kInitPermits; ++i)
            m_InitSemaphore.Signal();
    }
}

void* BufferMetal::BeginWrite(size_t offset, size_t size, bool threaded)
{
    const GfxBufferDesc& desc = GetDesc();
    if (threaded)
    {
        if (desc.usage != kBufferUsageThreadedMapping)
            return nullptr;
        // The storage is the device thread's until it says it is made (permits left from an
        // earlier initialisation only make this look again).
        while (!m_ThreadedReady.load(std::memory_order_acquire))
        {
            // On the device's own thread no one else could make it: nothing to map.
            if (m_Device.IsOwnerThread())
                return nullptr;
            m_InitSemaphore.WaitForSignal();
        }
    }
    // Offsets count from the start of the chunk, header included, so a 16-byte compute buffer has
    // a limit of 20. The range test subtracts instead of adding, so a huge size cannot wrap: 16
    // bytes at 8 fail because 16 is more than 20 - 8.
    const uint64_t limit = m_Storage ? m_Storage->GetChunkSize() : m_Allocation.size;
    if (size == 0)
        size = offset <= limit ? size_t(limit - offset) : 0;
    // A range past the storage would write outside it.
    if (offset > limit || size > limit - offset)
    {
        TRELM_ERROR("Metal: a buffer write of %zu bytes at %zu is outside the buffer's %llu bytes", size, offset, (unsigned long long)limit);
        return nullptr;
    }
    bool zeroFill = false;
    if (m_Versioned && m_OwnsStorage && !IsPrivate())
    {
        const bool hadStorage = m_Allocation.buffer.get() != nullptr;
        // The comparison is strict: a chunk stamped in frame 7 still counts as in use when frame 7
        // is the completed one, and is written in place from completed frame 8 on. A buffer
        // without a chunk always takes one here.
        if (!(hadStorage && m_Allocation.frame < GetMetalCompletedFrame()))
        {
            const MetalBufferAllocation old = m_Allocation;
            m_Storage->FrameUpdate();
            m_Storage->Allocate(m_Storage->GetChunkSize(), &m_Allocation, 1);
            const bool visible = m_Allocation.contents != nullptr;
            if (hadStorage && visible && old.contents != nullptr)
            {
                // The caller may fill just part of the range, so the old bytes must come along or
                // the rest of the new chunk would hold something else.
                std::memcpy(static_cast<uint8_t*>(m_Allocation.contents) + m_Allocation.offset, static_cast<const uint8_t*>(old.contents) + old.offset,
                    std::min(old.size, m_Allocation.size));
                m_ContentsPreserved = true;
            }
            if (!hadStorage && IsComputeKind())
            {
                // Whether the chunk is private is known only after it was allocated. The flag
                // carries the clearing over to the staging memory when the chunk itself cannot be
                // reached by the CPU.
                zeroFill = true;
                if (visible)
                    std::memset(static_cast<uint8_t*>(m_Allocation.contents) + m_Allocation.offset, 0, m_Allocation.size);
            }
            ApplyLabel();
        }
    }
    if (!m_Allocation.buffer)
        return nullptr;
    m_WriteOffset = int64_t(offset);
    m_WriteSize = int64_t(size);
    if (!IsPrivate())
        return m_Allocation.contents != nullptr ? static_cast<uint8_t*>(m_Allocation.contents) + m_Allocation.offset + offset : nullptr;
    MetalScratchBuffer* upload = m_Device.GetUploadScratch();
    // Staging is as large as the whole chunk, not the range, so one write offset serves both sides
    // of the blit in EndWrite.
    if (upload == nullptr || upload->Allocate(uint32_t(limit), &m_Staging, 64) == nullptr || m_Staging.contents == nullptr)
        return nullptr;
    if (zeroFill)
        std::memset(static_cast<uint8_t*>(m_Staging.contents) + m_Staging.offset, 0, m_Staging.size);
    m_Staging.frame = GetMetalCurrentFrame();
    return static_cast<uint8_t*>(m_Staging.contents) + m_Staging.offset + m_WriteOffset;
}

void BufferMetal::EndWrite(size_t bytesWritten)
{
    if (IsPrivate() && m_Staging.buffer && m_WriteOffset >= 0)
    {
        m_Device.FinishCurrentPass(true);
        if (MTLBlitCommandEncoder* blit = m_Device.GetBlitEncoder())
        {
            if (m_Versioned && m_Allocation.frame >= GetMetalCompletedFrame())
            {
                const MetalBufferAllocation old = m_Allocation;
                m_Storage->Allocate(m_Storage->GetChunkSize(), &m_Allocation, 1);
                ApplyLabel();
                // The whole old chunk is copied first and the staged range on top of it; the other
                // way round the old bytes would overwrite the new ones.
                blit->copyFromBuffer(old.buffer.get(), old.offset, m_Allocation.buffer.get(), m_Allocation.offset, m_Allocation.size);
            }
            const size_t bytes = std::min<size_t>(bytesWritten, size_t(m_WriteSize));
            blit->copyFromBuffer(m_Staging.buffer.get(), m_Staging.offset + NSUInteger(m_WriteOffset), m_Allocation.buffer.get(), m_Allocation.offset + NSUInteger(m_WriteOffset), bytes);
        }
        m_Device.EndBlitEncoder();
        m_Staging = MetalBufferAllocation();
    }
    m_Allocation.frame = GetMetalCurrentFrame();
    m_WriteOffset = m_WriteSize = -1;
    m_ContentsPreserved = false;
}

void BufferMetal::RecordGPUWriter(MTLCommandBuffer* buffer, bool counter)
{
    (counter ? m_LastCounterWriter : m_LastGPUWriter) = buffer;
    m_GPUWritePending = buffer != nullptr;
}

void BufferMetal::WaitForGPUWriter(MTLRef<MTLCommandBuffer>& writer)
{
    if (!writer)
        return;
    // Waiting on a command buffer that was not committed would not return, so it is committed
    // first. That branch also clears the pending flag, which leaves the second wait below to
    // writers that were already committed on entry.
    if (writer->status() < MTLCommandBufferStatusCommitted)
    {
        m_Device.FinishCurrentPass(true);
        m_GPUWritePending = false;
        m_Device.Commit(GfxDeviceMetalBase::kCommitNoWait);
    }
    if (writer->status() <= MTLCommandBufferStatusScheduled)
        writer->waitUntilCompleted();
    if (m_GPUWritePending)
    {
        m_Device.FinishCurrentPass(true);
        m_Device.Commit(GfxDeviceMetalBase::kCommitWaitCompleted);
        m_Device.Commit(GfxDeviceMetalBase::kCommitWaitCompleted);
        m_GPUWritePending = false;
    }
    // The caller's own reference is emptied, so a repeated wait returns at once until another
    // writer is recorded.
    writer.reset();
}

void BufferMetal::WrapAllocation(const MetalBufferAllocation& allocation)
{
    m_Allocation = allocation;
    SetDescSize(allocation.size);
}

void BufferMetal::SetName(const char* name)
{
    if (name != nullptr)
        m_Name = name;
    ApplyLabel();
}

void BufferMetal::ApplyLabel()
{
    if (m_Allocation.buffer && !m_Name.empty())
        m_Allocation.buffer->setLabel(m_Name);
}
