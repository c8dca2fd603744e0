#pragma once
// GeometryJobTasks: the process-wide table of geometry jobs. Each scheduled job (or group of
// jobs) takes a numbered slot holding its fence and the buffers it writes; the device maps the
// buffers before the jobs run and unmaps them when it ends the slot. Scheduling and ending
// happen on the device's thread; the jobs run on job-system workers and write only the memory
// they were handed.

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;
class GfxDevice;
struct DynamicBufferChunk;

// What a job of ScheduleGeometryJobs writes into (pointers null when the map failed).
struct GeometryJobData
{
    void* vertices = nullptr;
    void* indices = nullptr;
    uint32_t vertexSize = 0;
    uint32_t indexSize = 0;
};

struct GeometryJobInstruction
{
    int32_t slot = 0;
    GeometryJobData* output = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexSize = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
};
static_assert(sizeof(GeometryJobInstruction) == 48, "a geometry job instruction is 48 bytes");

// A job filling temporary memory that its slot's end copies into a compute buffer.
struct ComputeBufferJobInstruction
{
    int32_t slot = 0;
    void** memory = nullptr; // receives the temporary memory (null when no buffer is named)
    GfxBuffer* computeBuffer = nullptr;
    uint32_t size = 0;
};
static_assert(sizeof(ComputeBufferJobInstruction) == 32, "a compute-buffer job instruction is 32 bytes");

// One record of a dynamic geometry job: counts and strides in, write pointers out.
struct DynamicGeometryJobData
{
    void* vertices = nullptr;
    void* indices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexStride = 0;
    uint32_t indexStride = 0;
};
static_assert(sizeof(DynamicGeometryJobData) == 32, "a dynamic geometry job record is 32 bytes");

// Receives the job's fence (empty when the job ran at once).
typedef void GeometryJobFenceCallback(void* userData, const JobFence& fence);

class GeometryJobTasks
{
public:
    static constexpr int kSlotGrowth = 128;

    struct Slot
    {
        int32_t kind = 0; // 0 mapped device buffers, 1 temporary memory for a compute buffer
        JobFence fence;
        bool pending = false;
        GfxBuffer* vertexBuffer = nullptr; // kind 1: the compute buffer
        GfxBuffer* indexBuffer = nullptr;
        void* memory = nullptr;            // kind 1
        uint32_t vertexSize = 0;           // kind 1: bytes of memory
        uint32_t indexSize = 0;
    };

    // Maps each instruction's buffers into its output record, then runs the function on it (its
    // GeometryJobData*): as
    // a job into the slot's fence when parallel, else at once and the slot ended.
    void ScheduleGeometryJobs(GfxDevice& device, JobFunc* function, const GeometryJobInstruction* jobs, int count, bool parallel);
    // Gives each job size bytes of temporary memory (16-byte aligned) that the slot's end copies
    // into the compute buffer and frees. The function and the fence callback receive the
    // instruction's memory pointer's address.
    void ScheduleComputeBufferJobs(GfxDevice& device, JobFunc* function, GeometryJobFenceCallback* fenceCallback, const ComputeBufferJobInstruction* jobs, int count, bool parallel);
    // records: count consecutive DynamicGeometryJobData at the start of userData, handed their
    // pointers into the two chunks (a chunk's own mapped pointer, else a write opened at the
    // chunk's offset for every record's bytes). The job runs once per record (index), then
    // combine once; both receive userData. Null chunks give null pointers.
    void ScheduleDynamicGeometryJob(GfxDevice& device, int slot, JobForEachFunc* function, JobFunc* combine, GeometryJobFenceCallback* fenceCallback,
                                    void* userData, int count, const DynamicBufferChunk* vertices, const DynamicBufferChunk* indices, bool parallel);
    // Waits for the slot's jobs and unmaps its buffers; nothing when it is not pending.
    void EndGeometryJob(GfxDevice& device, int slot);

    // The next slot number (any thread).
    uint32_t TakeJobIndex() { return m_JobCounter.fetch_add(1, std::memory_order_relaxed); }
    // The slots handed out since the last call; numbering starts again at 0 (frame end).
    uint32_t TakeJobCount()
    {
        m_NumberingRound.fetch_add(1, std::memory_order_relaxed);
        return m_JobCounter.exchange(0, std::memory_order_acq_rel);
    }
    // Counts the restarts of the numbering: a slot number taken in an earlier round names
    // another job's slot now, and its own job was ended when the round closed.
    uint32_t GetNumberingRound() const { return m_NumberingRound.load(std::memory_order_relaxed); }
    uint32_t GetFrameFence() const { return m_FrameFence; }
    void SetFrameFence(uint32_t fence) { m_FrameFence = fence; }

    size_t GetSlotCount();
    bool IsPending(int slot);

private:
    void Grow(int slot);

    dynamic_array<Slot> m_Slots;
    std::atomic<uint32_t> m_JobCounter{0};
    std::atomic<uint32_t> m_NumberingRound{0};
    uint32_t m_FrameFence = 0;
    ReadWriteSpinLock m_TableLock;
    ReadWriteSpinLock m_CompletionLock;
};

GeometryJobTasks& GetGeometryJobTasks();
