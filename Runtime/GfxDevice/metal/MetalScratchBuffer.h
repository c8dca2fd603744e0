#pragma once
// Short-lived sub-allocations of buffer memory (per-draw constants, upload staging, dynamic
// geometry) from a ring of chunks. Allocation bumps an offset in the current chunk; a chunk is
// reused only once the frame that last used it completed on the GPU. The ring grows up to its
// limit towards three times the chunks a frame takes, and gives back chunks that stay idle.
// Allocation from any thread (each ring has its lock); FrameUpdate and Reset on the device
// thread.

#include "Platform/Metal/MTLRef.h"
#include "Platform/Metal/MTLResource.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// A piece of buffer memory handed out for one frame.
struct MetalBufferAllocation
{
    MTLRef<MTLBuffer> buffer;
    uint64_t storageMode = 0;
    void* contents = nullptr; // null for private storage
    uint32_t offset = 0;
    uint32_t size = 0;
    int32_t frame = 0;
};

struct MetalScratchChunk
{
    int32_t kind = 0;
    uint64_t options = 0;
    MTLRef<MTLBuffer> buffer;
    int32_t frame = 0;     // the frame it was last handed out in
    uint32_t used = 0;
    uint32_t length = 0;
    uint8_t* contents = nullptr;
};

// Chunks a reset took out of a ring while the GPU may still read them.
typedef std::vector<std::unique_ptr<MetalScratchChunk>> MetalRetiredChunks;
// Frees the retired chunks whose frame completed (all when forced); unforced only on frames whose
// number is a multiple of 10.
void ReleaseRetiredChunks(MetalRetiredChunks& retired, bool force);

class MetalScratchBuffer
{
public:
    typedef double (*Clock)(); // seconds since start-up
    // Chunks are made on device, retired into retired (may be null: freed at once).
    MetalScratchBuffer(MTLDevice* device, int kind, uint32_t chunkSize, uint32_t maxChunks, uint32_t minKept, uint64_t options,
        MetalRetiredChunks* retired, Clock clock = nullptr);
    virtual ~MetalScratchBuffer();
    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // The CPU address of size bytes at an offset rounded up to the alignment (0: none), the
    // allocation filled in when given; null when no chunk could be had.
    void* Allocate(uint32_t size, MetalBufferAllocation* out, uint32_t alignment);
    // Once per frame: the per-frame average, the target ring size, the idle-chunk trim.
    void FrameUpdate();
    // Frees the ring; a current chunk still in flight is retired instead.
    void Reset();

    const std::string& GetLabel() const { return m_Label; }
    uint32_t GetChunkSize() const { return m_ChunkSize; }
    uint32_t GetTargetFree() const { return m_TargetFree; }
    size_t GetQueuedCount() const { return m_Free.size(); }
    const MetalScratchChunk* GetCurrent() const { return m_Current.get(); }

private:
    void Acquire(uint32_t size);
    void NewBuffer(MetalScratchChunk& chunk, uint32_t size);
    void Trim();

    MTLRef<MTLDevice> m_Device;
    int32_t m_Kind;
    uint64_t m_Options;
    std::string m_Label;
    int32_t m_LabelCounter = -1;
    int32_t m_LastFrame = -1;
    uint32_t m_ChunkSize;
    uint32_t m_MaxChunks;
    uint32_t m_MinKept;
    uint32_t m_TargetFree = 0;
    uint32_t m_WindowFrames = 0;
    uint32_t m_WindowTotal = 0;
    uint32_t m_TakenThisFrame = 0;
    uint32_t m_Average = 0;
    double m_WindowStart = 0.0;
    uint32_t m_IdleMinimum = 1;
    uint32_t m_TrimCounter = 0;
    std::unique_ptr<MetalScratchChunk> m_Current;
    std::deque<std::unique_ptr<MetalScratchChunk>> m_Free;
    Mutex m_Lock;
    MetalRetiredChunks* m_Retired;
    Clock m_Clock;
};
