/*
 * Opens buffer writes or allocates temporary memory on the calling thread, hands the raw pointers
 * to job functions, and finishes the device work when the slot is ended. The three schedule
 * methods fill a slot and then either put the job's fence into it or run the function at once.
 * EndGeometryJob waits for that fence and closes the writes or uploads the memory, depending on
 * the slot's kind. m_TableLock keeps the slot array in place while a slot is used, and Grow is its
 * one writer; m_CompletionLock lets one thread at a time finish a slot.
 */
#include "Runtime/GfxDevice/GeometryJob.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/DynamicVBOHooks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"

namespace GeometryJobDetail
{
    constexpr int kDispatchBatch = 64;

    // The slot table grows once per schedule call, to the largest slot the instructions name.
    template<class Instruction>
    int LargestSlot(const Instruction* jobs, int count)
    {
        // Starting at 0 means negative slots are ignored here; the schedule loops skip those
        // instructions.
        int largest = 0;
        for (int i = 0; i < count; ++i)
            largest = jobs[i].slot > largest ? jobs[i].slot : largest;
        return largest;
    }

    // Rounds up by division because strides need not be powers of two: 20 with alignment 12 gives
    // 24. An alignment of 0 leaves the value alone and avoids dividing by zero.
    uint64_t AlignUp(uint64_t value, uint32_t alignment)
    {
        return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
    }

    // The chunk's own mapped pointer, else a write opened at its offset (null without a buffer).
    uint8_t* OpenChunk(GfxDevice& device, const DynamicBufferChunk* chunk, uint64_t bytes, GfxBuffer*& mappedBuffer)
    {
        // Stays null unless a write is opened here, so the slot's end does not close a write for a
        // chunk that brought its own mapped pointer.
        mappedBuffer = nullptr;
        if (chunk == nullptr)
            return nullptr;
        if (chunk->mappedData != nullptr)
            return static_cast<uint8_t*>(chunk->mappedData);
        if (chunk->buffer == nullptr || bytes == 0)
            return nullptr;
        const DynamicVBOHooks& hooks = GetDynamicVBOHooks();
        const uint64_t offset = hooks.chunkOffset != nullptr ? hooks.chunkOffset(*chunk) : 0;
        void* pointer = device.BeginBufferWrite(chunk->buffer, offset, bytes);
        if (pointer != nullptr)
            mappedBuffer = chunk->buffer;
        return static_cast<uint8_t*>(pointer);
    }
}

GeometryJobTasks& GetGeometryJobTasks()
{
    static GeometryJobTasks tasks;
    return tasks;
}

size_t GeometryJobTasks::GetSlotCount()
{
    ReadWriteSpinLock::AutoReadLock lock(m_TableLock);
    return m_Slots.size();
}

bool GeometryJobTasks::IsPending(int slot)
{
    ReadWriteSpinLock::AutoReadLock lock(m_TableLock);
    return slot >= 0 && static_cast<size_t>(slot) < m_Slots.size() && m_Slots[slot].pending;
}

void GeometryJobTasks::Grow(int slot)
{
    // Rounds the needed size up to a multiple of 128: slots 0 to 127 need 128 entries, slot 128
    // needs 256.
    const size_t wanted = (static_cast<size_t>(slot) + 1 + kSlotGrowth - 1) / kSlotGrowth * kSlotGrowth;
    {
        ReadWriteSpinLock::AutoReadLock lock(m_TableLock);
        if (m_Slots.size() >= wanted)
            return;
    }
    ReadWriteSpinLock::AutoWriteLock lock(m_TableLock);
    // Checked again because another thread may have grown the table between the two locks; without
    // this a larger table could be cut back.
    if (m_Slots.size() < wanted)
        m_Slots.resize_initialized(wanted, Slot(), true);
}

void GeometryJobTasks::ScheduleGeometryJobs(GfxDevice& device, JobFunc* function, const GeometryJobInstruction* jobs, int count, bool parallel)
{
    if (jobs == nullptr || count <= 0 || function == nullptr)
        return;
    JobBatchDispatcher dispatcher(0, GeometryJobDetail::kDispatchBatch);
    // Growing comes before the loop because it takes the table lock for writing, which the loop
    // holds for reading.
    Grow(GeometryJobDetail::LargestSlot(jobs, count));
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = jobs[i];
        if (job.slot < 0 || job.output == nullptr)
            continue;
        {
            // A read lock is enough although the slot is written: it only has to stop the array
            // from being resized while the reference is in use.
            ReadWriteSpinLock::AutoReadLock lock(m_TableLock);
            Slot& slot = m_Slots[job.slot];
            slot.kind = 0;
            slot.pending = true;
            GeometryJobData& output = *job.output;
            output = GeometryJobData();
            if (job.vertexBuffer != nullptr)
            {
                output.vertices = device.BeginBufferWrite(job.vertexBuffer, job.vertexOffset, job.vertexSize);
                // The slot remembers a buffer only if its write was opened, so the end closes no
                // write that failed. The output still gets its size in that case, so a job must
                // test the pointer and not the size.
                if (output.vertices != nullptr)
                {
                    slot.vertexBuffer = job.vertexBuffer;
                    slot.vertexSize = job.vertexSize;
                }
                output.vertexSize = job.vertexSize;
            }
            if (job.indexBuffer != nullptr)
            {
                output.indices = device.BeginBufferWrite(job.indexBuffer, job.indexOffset, job.indexSize);
                if (output.indices != nullptr)
                {
                    slot.indexBuffer = job.indexBuffer;
                    slot.indexSize = job.indexSize;
                }
                output.indexSize = job.indexSize;
            }
            // The job receives the caller's output record itself, not a copy, so the record must
            // outlive the job.
            if (parallel)
                dispatcher.ScheduleJob(slot.fence, function, job.output);
        }
        if (!parallel)
        {
            // Runs after the table lock is released, since EndGeometryJob takes that lock itself.
            function(job.output);
            EndGeometryJob(device, job.slot);
        }
    }
}

void GeometryJobTasks::ScheduleComputeBufferJobs(GfxDevice& device, JobFunc* function, GeometryJobFenceCallback* fenceCallback, const ComputeBufferJobInstruction* jobs, int count, bool parallel)
{
    if (jobs == nullptr || count <= 0 || function == nullptr)
        return;
    JobBatchDispatcher dispatcher(0, GeometryJobDetail::kDispatchBatch);
    Grow(GeometryJobDetail::LargestSlot(jobs, count));
    for (int i = 0; i < count; ++i)
    {
        const ComputeBufferJobInstruction& job = jobs[i];
        if (job.slot < 0 || job.memory == nullptr)
            continue;
        JobFence fence;
        {
            ReadWriteSpinLock::AutoReadLock lock(m_TableLock);
            Slot& slot = m_Slots[job.slot];
            slot.kind = 1;
            slot.pending = true;
            *job.memory = nullptr;
            if (job.computeBuffer != nullptr)
            {
                // A size of 0 gives null memory, yet the function is still called and must cope
                // with it.
                void* memory = job.size != 0 ? TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, job.size, 16) : nullptr;
                slot.vertexBuffer = job.computeBuffer;
                slot.memory = memory;
                slot.vertexSize = memory != nullptr ? job.size : 0;
                *job.memory = memory;
            }
            if (parallel)
            {
                dispatcher.ScheduleJob(slot.fence, function, job.memory);
                fence = slot.fence;
            }
        }
        // Called outside the table lock with a copy of the fence. In the immediate case the
        // callback comes before the function has run.
        if (fenceCallback != nullptr)
            fenceCallback(job.memory, fence);
        if (!parallel)
        {
            function(job.memory);
            EndGeometryJob(device, job.slot);
        }
    }
}

void GeometryJobTasks::ScheduleDynamicGeometryJob(GfxDevice& device, int slotIndex, JobForEachFunc* function, JobFunc* combine, GeometryJobFenceCallback* fenceCallback,
                                                  void* userData, int count, const DynamicBufferChunk* vertices, const DynamicBufferChunk* indices, bool parallel)
{
    if (slotIndex < 0 || function == nullptr || userData == nullptr || count < 0)
        return;
    DynamicGeometryJobData* records = static_cast<DynamicGeometryJobData*>(userData);
    uint64_t vertexTotal = 0;
    uint64_t indexTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        // Each record starts at a multiple of its own stride. Three vertices of stride 12 end at
        // 36; two more of stride 16 then start at 48, for a total of 80 bytes.
        vertexTotal = GeometryJobDetail::AlignUp(vertexTotal, records[i].vertexStride) + static_cast<uint64_t>(records[i].vertexCount) * records[i].vertexStride;
        indexTotal = GeometryJobDetail::AlignUp(indexTotal, records[i].indexStride) + static_cast<uint64_t>(records[i].indexCount) * records[i].indexStride;
    }
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint8_t* vertexBase = GeometryJobDetail::OpenChunk(device, vertices, vertexTotal, vertexBuffer);
    uint8_t* indexBase = GeometryJobDetail::OpenChunk(device, indices, indexTotal, indexBuffer);
    uint64_t vertexOffset = 0;
    uint64_t indexOffset = 0;
    for (int i = 0; i < count; ++i)
    {
        DynamicGeometryJobData& record = records[i];
        // Must round exactly as the totals did, or the last records would run past the bytes
        // opened for writing.
        vertexOffset = GeometryJobDetail::AlignUp(vertexOffset, record.vertexStride);
        indexOffset = GeometryJobDetail::AlignUp(indexOffset, record.indexStride);
        // Pointers are written into the caller's records before anything is scheduled, so the jobs
        // find them ready.
        record.vertices = vertexBase != nullptr && record.vertexCount != 0 ? vertexBase + vertexOffset : nullptr;
        record.indices = indexBase != nullptr && record.indexCount != 0 ? indexBase + indexOffset : nullptr;
        vertexOffset += static_cast<uint64_t>(record.vertexCount) * record.vertexStride;
        indexOffset += static_cast<uint64_t>(record.indexCount) * record.indexStride;
    }
    Grow(slotIndex);
    JobFence fence;
    {
        ReadWriteSpinLock::AutoReadLock lock(m_TableLock);
        Slot& slot = m_Slots[slotIndex];
        slot.kind = 0;
        // The slot is pending in both modes and stays so until EndGeometryJob is called for it;
        // unlike the other two schedule methods, the immediate path here does not end it.
        slot.pending = true;
        slot.vertexBuffer = vertexBuffer;
        slot.indexBuffer = indexBuffer;
        slot.vertexSize = static_cast<uint32_t>(vertexTotal);
        slot.indexSize = static_cast<uint32_t>(indexTotal);
        if (parallel)
        {
            ScheduleJobForEach(slot.fence, function, userData, count, combine);
            fence = slot.fence;
        }
    }
    if (parallel)
    {
        if (fenceCallback != nullptr)
            fenceCallback(userData, fence);
        return;
    }
    if (fenceCallback != nullptr)
        fenceCallback(userData, fence);
    for (int i = 0; i < count; ++i)
        function(userData, static_cast<unsigned>(i));
    // Runs even when count is 0, as the loop before it is then empty.
    if (combine != nullptr)
        combine(userData);
}

void GeometryJobTasks::EndGeometryJob(GfxDevice& device, int slotIndex)
{
    JobFence fence;
    {
        ReadWriteSpinLock::AutoReadLock lock(m_TableLock);
        if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= m_Slots.size())
            return;
        if (!m_Slots[slotIndex].pending)
            return;
        // The fence is copied so that the wait happens without the table lock; holding it would
        // block a thread that needs to grow the table until the job finished.
        fence = m_Slots[slotIndex].fence;
    }
    if (!fence.IsNull())
        SyncFence(fence);
    ReadWriteSpinLock::AutoReadLock lock(m_TableLock);
    ReadWriteSpinLock::AutoWriteLock completion(m_CompletionLock);
    // The index checked before the wait is still valid, because the table never shrinks.
    Slot& slot = m_Slots[slotIndex];
    slot.fence.Clear();
    // Another thread may have ended the slot during the wait; without this second test the buffers
    // would be closed or the memory freed twice.
    if (!slot.pending)
        return;
    if (slot.kind == 1)
    {
        // The upload is skipped for a buffer of size 0, but the temporary memory is freed
        // regardless.
        if (slot.memory != nullptr && slot.vertexSize != 0 && slot.vertexBuffer != nullptr && slot.vertexBuffer->GetSize() != 0)
            device.SetComputeBufferData(slot.vertexBuffer, slot.memory, slot.vertexSize, 0);
        if (slot.memory != nullptr)
            TRELM_FREE(kMemTempJobAlloc, slot.memory);
        slot.memory = nullptr;
    }
    else
    {
        if (slot.vertexBuffer != nullptr)
            device.EndBufferWrite(slot.vertexBuffer, slot.vertexSize);
        if (slot.indexBuffer != nullptr)
            device.EndBufferWrite(slot.indexBuffer, slot.indexSize);
    }
    // Cleared because ScheduleGeometryJobs sets these fields only for buffers it managed to open;
    // old values would otherwise be closed again on the slot's next use.
    slot.vertexBuffer = nullptr;
    slot.indexBuffer = nullptr;
    slot.vertexSize = 0;
    slot.indexSize = 0;
    slot.pending = false;
}
