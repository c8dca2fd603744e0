#pragma once
// The Metal device's buffers: storage from a ring of their own (MetalScratchBuffer, kind 1), so
// that a versioned buffer the GPU may still read moves to a fresh chunk on write instead of
// waiting; GPU-private storage written through staging memory and a blit. Compute kinds carry a
// 4-byte counter header in front of their data. Device thread, except the threaded writes of
// usage-4 buffers.

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <memory>
#include <string>

class GfxDeviceMetal;
class MTLCommandBuffer;

// Target bits the Metal buffer reads.
constexpr uint32_t kBufferTargetCounters = 0x40 | 0x80;   // an append/consume counter
constexpr uint32_t kBufferTargetComputeKinds = 0x1F0;    // 4-byte counter header in front
constexpr uint32_t kBufferTargetRegistered = 0x3F0;      // named and registered by id
// Usages written in place (unless a compute kind); 4 may also be mapped from another thread.
constexpr uint32_t kBufferUsageInPlace = 0;
constexpr uint32_t kBufferUsageThreadedMapping = 4;

class BufferMetal : public GfxBuffer
{
public:
    BufferMetal(GfxDeviceMetal& device, const GfxBufferDesc& desc, bool ownsStorage);
    ~BufferMetal() override;

    // New storage (the old released); data (the description's size) written into it when given.
    void Initialize(const void* data, bool wrapOnly);
    // The CPU address to write size bytes at offset of the data (0: to the end); null when the
    // range leaves the storage, or threaded for a usage that is not 4. Threaded from another
    // thread it waits until the device thread made the storage; on the device thread before
    // then it is null.
    void* BeginWrite(size_t offset, size_t size, bool threaded);
    void EndWrite(size_t bytesWritten);
    // Waits until the GPU finished what this command buffer writes (committing it first).
    void WaitForGPUWriter(MTLRef<MTLCommandBuffer>& writer);
    void Release();
    // Storage of another's (no ring of its own): the allocation, and its size as the buffer's.
    void WrapAllocation(const MetalBufferAllocation& allocation);
    void SetName(const char* name);
    void ApplyLabel();

    const MetalBufferAllocation& GetAllocation() const { return m_Allocation; }
    MetalBufferAllocation& GetAllocationForUpdate() { return m_Allocation; }
    MetalScratchBuffer* GetStorage() const { return m_Storage.get(); }
    size_t GetDataOffset() const { return m_DataOffset; }
    bool IsVersioned() const { return m_Versioned; }
    bool OwnsStorage() const { return m_OwnsStorage; }
    bool HasCounter() const { return m_HasCounter; }
    bool ContentsPreserved() const { return m_ContentsPreserved; }
    const std::string& GetName() const { return m_Name; }
    // The command buffer of the frame wrote the buffer on the GPU.
    void RecordGPUWriter(MTLCommandBuffer* buffer, bool counter);
    MTLRef<MTLCommandBuffer>& LastGPUWriter() { return m_LastGPUWriter; }
    MTLRef<MTLCommandBuffer>& LastCounterWriter() { return m_LastCounterWriter; }

private:
    bool IsComputeKind() const { return (GetDesc().target & kBufferTargetComputeKinds) != 0; }
    bool IsPrivate() const { return m_Allocation.storageMode == MTLStorageModePrivate; }

    GfxDeviceMetal& m_Device;
    MetalBufferAllocation m_Allocation;
    std::unique_ptr<MetalScratchBuffer> m_Storage;
    MetalBufferAllocation m_Staging;
    int64_t m_WriteOffset = -1;
    int64_t m_WriteSize = -1;
    bool m_ContentsPreserved = false;
    std::string m_Name;
    bool m_Versioned = false;
    bool m_OwnsStorage;
    size_t m_DataOffset = 0;
    MTLRef<MTLCommandBuffer> m_LastGPUWriter;
    MTLRef<MTLCommandBuffer> m_LastCounterWriter;
    bool m_GPUWritePending = false;
    bool m_HasCounter = false;
    Semaphore m_InitSemaphore;
    // Set (by the device thread) once a threaded-mapping buffer's storage is made: the main
    // thread maps it only after.
    std::atomic<bool> m_ThreadedReady{false};
};
