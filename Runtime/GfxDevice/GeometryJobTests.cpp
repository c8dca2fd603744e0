/*
 * Checks geometry jobs from scheduling to ending, both on a GeometryJobTasks of their own and
 * through the device calls that use the shared one. A test describes slots and buffer ranges,
 * schedules callbacks that fill mapped memory with known bytes, ends the slots and compares the
 * buffer contents and the number of recorded EndBufferWrite calls. Two devices derived from
 * RecordingGfxDevice also capture CPU fence waits and compute uploads. Written bytes are compared
 * after the slot has ended, because until then a worker may still be writing them.
 */
#include "Runtime/GfxDevice/GeometryJob.h"

#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/DynamicVBOHooks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace GeometryJobTestsDetail
{
    // The device is a member, so it is built before SetUp and destroyed after TearDown, when the
    // job queue is already gone. The tasks table and the dynamic VBO hooks are shared by the
    // process and have to be put back by hand.
    class GeometryJobTests : public ::testing::Test
    {
    protected:
        void SetUp() override { CreateJobQueue("Job", "Worker", 3); }
        void TearDown() override
        {
            // Slot numbers continue from this count. A leftover from one test would make the first
            // AllocateGeometryJobIndex of the next return something other than the 0 that the
            // frame-end test expects.
            GetGeometryJobTasks().TakeJobCount();
            // Default-constructed hooks replace those of the tests that install FixedOffset, so
            // its offsets do not leak into later tests.
            SetDynamicVBOHooks(DynamicVBOHooks());
            DestroyJobQueue();
        }
        // The caller owns the result and hands it back to DeleteBuffer on the same device.
        GfxBuffer* MakeBuffer(uint32_t size, uint32_t target)
        {
            GfxBufferDesc desc;
            desc.size = size;
            desc.target = target;
            return m_Device.CreateBuffer(desc);
        }
        RecordingGfxDevice m_Device;
    };

    // Fills the mapped vertex bytes with 0x5A and the index bytes with 0xA5.
    void FillGeometry(void* userData)
    {
        GeometryJobData* data = static_cast<GeometryJobData*>(userData);
        // The pointer is the guard, not the size: after a failed map vertices is null while
        // vertexSize still holds the requested 64.
        if (data->vertices != nullptr)
            std::memset(data->vertices, 0x5A, data->vertexSize);
        if (data->indices != nullptr)
            std::memset(data->indices, 0xA5, data->indexSize);
    }

    // The jobs have no buffers, so the slot number alone decides the table size: slot 127 is the
    // last that fits in 128 entries, and slot 128 adds a second step, giving 256.
    TEST_F(GeometryJobTests, SlotsGrowInStepsOf128)
    {
        GeometryJobTasks tasks;
        GeometryJobData output;
        GeometryJobInstruction job;
        job.output = &output;
        tasks.ScheduleGeometryJobs(m_Device, &FillGeometry, &job, 1, false);
        EXPECT_EQ(128u, tasks.GetSlotCount());
        job.slot = 127;
        tasks.ScheduleGeometryJobs(m_Device, &FillGeometry, &job, 1, false);
        EXPECT_EQ(128u, tasks.GetSlotCount());
        job.slot = 128;
        tasks.ScheduleGeometryJobs(m_Device, &FillGeometry, &job, 1, false);
        EXPECT_EQ(256u, tasks.GetSlotCount());
    }

    TEST_F(GeometryJobTests, JobsWriteMappedBuffersThatEndingUnmapsOnce)
    {
        TestWatchdog watchdog("geometry jobs");
        GfxBuffer* vertices = MakeBuffer(256, kGfxBufferTargetVertex);
        GfxBuffer* indices = MakeBuffer(64, kGfxBufferTargetIndex);
        std::vector<GeometryJobData> outputs(2);
        GeometryJobInstruction jobs[2];
        for (int i = 0; i < 2; ++i)
        {
            jobs[i].slot = m_Device.AllocateGeometryJobIndex();
            jobs[i].output = &outputs[i];
            jobs[i].vertexBuffer = vertices;
            // Job 0 gets vertex bytes 0 to 127 and job 1 bytes 128 to 255; the index ranges are 0
            // to 31 and 32 to 63. As the ranges do not overlap, the two jobs may run at the same
            // time.
            jobs[i].vertexOffset = 128 * i;
            jobs[i].vertexSize = 128;
            jobs[i].indexBuffer = indices;
            jobs[i].indexOffset = 32 * i;
            jobs[i].indexSize = 32;
        }
        m_Device.ScheduleGeometryJobs(&FillGeometry, jobs, 2);
        // A slot stays pending until it is ended, even if its worker has already finished, so this
        // check does not race with the job.
        EXPECT_TRUE(GetGeometryJobTasks().IsPending(jobs[1].slot));
        // Ending takes the handle by reference and overwrites it with -1, so a copy is passed and
        // jobs[0].slot stays intact.
        int handle = jobs[0].slot;
        m_Device.EndGeometryJob(handle);
        EXPECT_EQ(-1, handle);
        // Covers slots 0 and 1, of which slot 0 has already ended. The second call finds neither
        // pending, so it must not unmap again.
        m_Device.CompleteGeometryJobs(2);
        m_Device.CompleteGeometryJobs(2);
        EXPECT_FALSE(GetGeometryJobTasks().IsPending(jobs[1].slot));
        // Two jobs with a vertex and an index range each make four unmaps.
        EXPECT_EQ(4, m_Device.Count("EndBufferWrite"));
        for (uint32_t b = 0; b < 256; ++b)
            ASSERT_EQ(0x5A, m_Device.GetBufferData(vertices)[b]) << b;
        for (uint32_t b = 0; b < 64; ++b)
            ASSERT_EQ(0xA5, m_Device.GetBufferData(indices)[b]) << b;
        m_Device.DeleteBuffer(vertices);
        m_Device.DeleteBuffer(indices);
    }

    TEST_F(GeometryJobTests, AFailedMapHandsTheJobNullAndLeavesNothingToUnmap)
    {
        GfxBuffer* vertices = MakeBuffer(16, kGfxBufferTargetVertex);
        GeometryJobData output;
        GeometryJobInstruction job;
        job.slot = 3;
        job.output = &output;
        job.vertexBuffer = vertices;
        job.vertexSize = 64; // more than the buffer holds: the map fails
        GeometryJobTasks tasks;
        tasks.ScheduleGeometryJobs(m_Device, &FillGeometry, &job, 1, true);
        tasks.EndGeometryJob(m_Device, 3);
        EXPECT_EQ(nullptr, output.vertices);
        // The requested size is reported even though nothing was mapped.
        EXPECT_EQ(64u, output.vertexSize);
        EXPECT_EQ(0, m_Device.Count("EndBufferWrite"));
        // Not pending any more, never scheduled, or no job at all: nothing happens.
        tasks.EndGeometryJob(m_Device, 3);
        // Slot 90 lies inside the 128 entries made for slot 3, while 5000 lies beyond the table,
        // so both the idle entry and the range check are exercised.
        tasks.EndGeometryJob(m_Device, 90);
        tasks.EndGeometryJob(m_Device, 5000);
        int none = -1;
        m_Device.EndGeometryJob(none);
        EXPECT_EQ(-1, none);
        EXPECT_EQ(0, m_Device.Count("EndBufferWrite"));
        m_Device.DeleteBuffer(vertices);
    }

    // The user data shared by the record, combine and fence callbacks. The counters touched by
    // jobs are atomic because records may run on several workers; fenceCalls is a plain int, as
    // the test reads it right after scheduling. The object has to outlive the job, which
    // EndGeometryJob ensures by waiting.
    struct DynamicJob
    {
        DynamicGeometryJobData records[3];
        std::atomic<int> ran{0};
        std::atomic<int> combined{0};
        JobFence fence;
        int fenceCalls = 0;
    };

    void WriteRecord(void* userData, unsigned index)
    {
        DynamicJob* job = static_cast<DynamicJob*>(userData);
        DynamicGeometryJobData& record = job->records[index];
        // Each record writes its own values, so a byte tells who wrote it: record 1 fills vertices
        // with 2, and record 2 fills vertices with 3 and indices with 0x12.
        if (record.vertices != nullptr)
            std::memset(record.vertices, int(index + 1), size_t(record.vertexCount) * record.vertexStride);
        if (record.indices != nullptr)
            std::memset(record.indices, int(index + 0x10), size_t(record.indexCount) * record.indexStride);
        job->ran.fetch_add(1);
    }

    // Runs after every record: the job's data is still whole.
    void CombineRecords(void* userData)
    {
        DynamicJob* job = static_cast<DynamicJob*>(userData);
        // If this ran before the third record had finished, combined would stay 0 and the test
        // would fail.
        if (job->ran.load() == 3)
            job->combined.fetch_add(1);
    }

    void KeepFence(void* userData, const JobFence& fence)
    {
        DynamicJob* job = static_cast<DynamicJob*>(userData);
        job->fence = fence;
        ++job->fenceCalls;
    }

    // The vertex offset of 48 is a multiple of the strides 12, 16 and 24 used below, and also of
    // the draw test's 16, where it amounts to 3 whole vertices.
    uint64_t FixedOffset(const DynamicBufferChunk& chunk) { return chunk.kind == kDynamicBufferVertices ? 48 : 10; }

    TEST_F(GeometryJobTests, DynamicJobRecordsGetStrideAlignedPointersIntoOneMappedRange)
    {
        TestWatchdog watchdog("dynamic geometry job");
        DynamicVBOHooks hooks;
        hooks.chunkOffset = &FixedOffset;
        SetDynamicVBOHooks(hooks);
        GfxBuffer* vertexBuffer = MakeBuffer(4096, kGfxBufferTargetVertex);
        GfxBuffer* indexBuffer = MakeBuffer(1024, kGfxBufferTargetIndex);
        DynamicBufferChunk vertices;
        vertices.buffer = vertexBuffer;
        vertices.kind = kDynamicBufferVertices;
        DynamicBufferChunk indices;
        indices.buffer = indexBuffer;
        indices.kind = kDynamicBufferIndices;
        DynamicJob job;
        // After the two pointers come vertex count, index count, vertex stride and index stride: 3
        // vertices of 12 bytes make 36 bytes, and 3 indices of 2 bytes make 6.
        job.records[0] = {nullptr, nullptr, 3, 3, 12, 2};
        job.records[1] = {nullptr, nullptr, 2, 0, 16, 2};
        job.records[2] = {nullptr, nullptr, 1, 5, 24, 4};
        int handle = m_Device.AllocateGeometryJobIndex();
        m_Device.ScheduleDynamicGeometryJob(handle, &WriteRecord, &CombineRecords, &KeepFence, &job, 3, &vertices, &indices);
        // The fence callback has run by the time scheduling returns, so the caller can hold the
        // fence while the records are still being written.
        EXPECT_EQ(1, job.fenceCalls);
        EXPECT_FALSE(job.fence.IsNull());
        m_Device.EndGeometryJob(handle);
        EXPECT_EQ(3, job.ran.load());
        EXPECT_EQ(1, job.combined.load());
        const uint8_t* vertexBase = m_Device.GetBufferData(vertexBuffer) + 48;
        const uint8_t* indexBase = m_Device.GetBufferData(indexBuffer) + 10;
        // Vertices: 36 bytes, then 48 rounded up to 48 .. 80, then 96 .. 120.
        EXPECT_EQ(vertexBase, job.records[0].vertices);
        // Each start is rounded up to a multiple of the record's own stride: 36 becomes 48 for
        // stride 16, and the end at 80 becomes 96 for stride 24.
        EXPECT_EQ(vertexBase + 48, job.records[1].vertices);
        EXPECT_EQ(vertexBase + 96, job.records[2].vertices);
        // Indices: 6 bytes, none (null), then 8 .. 28.
        EXPECT_EQ(indexBase, job.records[0].indices);
        EXPECT_EQ(nullptr, job.records[1].indices);
        // The empty record takes no space, so the 6 bytes of record 0 are rounded up to 8 for
        // 4-byte indices, and 5 of them end at 28.
        EXPECT_EQ(indexBase + 8, job.records[2].indices);
        // These bytes sit on the edges: 79 is the last of record 1, 80 lies in the gap before
        // record 2 and stays 0, and 119 is the last of record 2.
        EXPECT_EQ(2, vertexBase[79]);
        EXPECT_EQ(0, vertexBase[80]);
        EXPECT_EQ(3, vertexBase[119]);
        EXPECT_EQ(0x12, indexBase[27]);
        // One unmap per buffer, not per record: the three records share the two mapped ranges.
        ASSERT_EQ(2, m_Device.Count("EndBufferWrite"));
        m_Device.DeleteBuffer(vertexBuffer);
        m_Device.DeleteBuffer(indexBuffer);
    }

    TEST_F(GeometryJobTests, DrawsAfterAJobAreRebasedByTheChunkOffsets)
    {
        DynamicVBOHooks hooks;
        hooks.chunkOffset = &FixedOffset;
        SetDynamicVBOHooks(hooks);
        GfxBuffer* vertexBuffer = MakeBuffer(4096, kGfxBufferTargetVertex);
        GfxBuffer* indexBuffer = MakeBuffer(1024, kGfxBufferTargetIndex);
        DynamicBufferChunk vertices;
        vertices.buffer = vertexBuffer;
        vertices.kind = kDynamicBufferVertices;
        DynamicBufferChunk indices;
        indices.buffer = indexBuffer;
        indices.kind = kDynamicBufferIndices;
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        range.baseVertex = 1;
        // With -1 there is no job to end, which leaves just the rebasing of the draws to check.
        int handle = -1;
        m_Device.DrawBuffersAfterGeometryJob(handle, &vertices, 16, &indices, 2, &range, 1, nullptr);
        m_Device.DrawBuffersAfterGeometryJob(handle, &vertices, 16, nullptr, 2, &range, 1, nullptr);
        const auto& draws = m_Device.GetDraws();
        ASSERT_EQ(2u, draws.size());
        EXPECT_EQ(indexBuffer, draws[0].indices);
        EXPECT_EQ(10u, draws[0].ranges[0].firstIndexByte);
        // The vertex offset of 48 bytes is 3 vertices of stride 16. An indexed draw adds them to
        // baseVertex, 1 + 3 = 4, and leaves firstVertex at 0.
        EXPECT_EQ(4, draws[0].ranges[0].baseVertex);
        EXPECT_EQ(0u, draws[0].ranges[0].firstVertex);
        EXPECT_EQ(vertexBuffer, draws[0].streams[0].buffer);
        EXPECT_EQ(16u, draws[0].streams[0].stride);
        EXPECT_EQ(nullptr, draws[1].indices);
        EXPECT_EQ(1, draws[1].ranges[0].baseVertex);
        // Without indices the same 3 vertices go into firstVertex instead, and baseVertex keeps
        // its 1.
        EXPECT_EQ(3u, draws[1].ranges[0].firstVertex);
        m_Device.DeleteBuffer(vertexBuffer);
        m_Device.DeleteBuffer(indexBuffer);
    }

    // Hands out a recognizable fence value and records the waits, so a test can see which fence
    // was waited for and when.
    class FenceDevice : public RecordingGfxDevice
    {
    public:
        uint32_t InsertCPUFence() override { return 41; }
        void WaitOnCPUFence(uint32_t fence) override { waited.push_back(fence); }
        std::vector<uint32_t> waited;
    };

    TEST_F(GeometryJobTests, TheFrameEndEndsEveryJobAndNumbersStartAgain)
    {
        FenceDevice device;
        GfxBufferDesc desc;
        desc.size = 64;
        desc.target = kGfxBufferTargetVertex;
        GfxBuffer* vertices = device.CreateBuffer(desc);
        GeometryJobData output;
        GeometryJobInstruction job;
        job.output = &output;
        job.vertexBuffer = vertices;
        job.vertexSize = 64;
        // Slot 0 is allocated but never scheduled, so the frame end also has to cope with a number
        // that has no job behind it.
        EXPECT_EQ(0, device.AllocateGeometryJobIndex());
        job.slot = device.AllocateGeometryJobIndex();
        EXPECT_EQ(1, job.slot);
        device.ScheduleGeometryJobs(&FillGeometry, &job, 1);
        device.FinishFrameJobs(kGfxJobsSyncAlways);
        EXPECT_FALSE(GetGeometryJobTasks().IsPending(1));
        EXPECT_EQ(1, device.Count("EndBufferWrite"));
        EXPECT_EQ(41u, GetGeometryJobTasks().GetFrameFence());
        // The next frame's first slot on the main thread waits for the fence the frame end left.
        std::thread other([&] { device.AllocateGeometryJobIndex(); });
        // Joining first makes it valid to read waited here, and guarantees that the other thread
        // has taken its number before the main thread asks.
        other.join();
        EXPECT_TRUE(device.waited.empty());
        // Numbering restarted at 0, which the other thread took, so the main thread gets 1.
        EXPECT_EQ(1, device.AllocateGeometryJobIndex());
        EXPECT_EQ(std::vector<uint32_t>{41u}, device.waited);
        // The wait consumes the fence, so later allocations in the frame have nothing left to wait
        // for.
        EXPECT_EQ(0u, GetGeometryJobTasks().GetFrameFence());
        device.DeleteBuffer(vertices);
    }

    // Copies the uploaded bytes during the call, so the later comparison does not depend on how
    // long the job's memory lives.
    class ComputeDevice : public RecordingGfxDevice
    {
    public:
        void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override
        {
            EXPECT_EQ(0u, offset);
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            uploads.push_back({buffer, std::vector<uint8_t>(bytes, bytes + size)});
        }
        std::vector<std::pair<GfxBuffer*, std::vector<uint8_t>>> uploads;
    };

    void FillComputeMemory(void* userData)
    {
        // The user data is the address of the instruction's memory pointer, not the memory itself,
        // hence the extra dereference.
        void* memory = *static_cast<void**>(userData);
        if (memory != nullptr)
            std::memset(memory, 0x3C, 40);
    }

    int s_FenceCalls = 0;

    void CountFence(void* userData, const JobFence&)
    {
        EXPECT_NE(nullptr, userData);
        ++s_FenceCalls;
    }

    TEST_F(GeometryJobTests, ComputeBufferJobsUploadTheirMemoryWhenEnded)
    {
        TestWatchdog watchdog("compute-buffer jobs");
        ComputeDevice device;
        GfxBufferDesc desc;
        desc.size = 64;
        desc.target = kGfxBufferTargetVertex;
        GfxBuffer* buffer = device.CreateBuffer(desc);
        for (bool parallel : {false, true})
        {
            device.uploads.clear();
            s_FenceCalls = 0;
            GeometryJobTasks tasks;
            void* memory[2] = {};
            ComputeBufferJobInstruction jobs[2];
            jobs[0] = {4, &memory[0], buffer, 40};
            jobs[1] = {5, &memory[1], nullptr, 40}; // no buffer: no memory, no upload
            tasks.ScheduleComputeBufferJobs(device, &FillComputeMemory, &CountFence, jobs, 2, parallel);
            // The fence callback runs once per instruction, including the one without a buffer.
            EXPECT_EQ(2, s_FenceCalls);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(memory[0]) % 16);
            EXPECT_EQ(nullptr, memory[1]);
            tasks.EndGeometryJob(device, 4);
            tasks.EndGeometryJob(device, 5);
            // Slot 4 has already ended, so a second upload here would break the count of one
            // below.
            tasks.EndGeometryJob(device, 4);
            ASSERT_EQ(1u, device.uploads.size()) << parallel;
            EXPECT_EQ(buffer, device.uploads[0].first);
            EXPECT_EQ(std::vector<uint8_t>(40, 0x3C), device.uploads[0].second);
        }
        device.DeleteBuffer(buffer);
    }

    // Workers write while the device thread schedules and ends slots of a growing table.
    TEST_F(GeometryJobTests, ManyJobsOnWorkersWhileTheTableGrows)
    {
        TestWatchdog watchdog("geometry jobs under load");
        GeometryJobTasks tasks;
        GfxBuffer* vertices = MakeBuffer(64 * 512, kGfxBufferTargetVertex);
        // Sized once up front: the instructions keep pointers to these elements, which a
        // reallocation would leave dangling.
        std::vector<GeometryJobData> outputs(512);
        std::vector<GeometryJobInstruction> jobs(512);
        for (int i = 0; i < 512; ++i)
        {
            jobs[i].slot = i;
            jobs[i].output = &outputs[i];
            jobs[i].vertexBuffer = vertices;
            jobs[i].vertexOffset = 64 * i;
            jobs[i].vertexSize = 64;
        }
        for (int start = 0; start < 512; start += 64)
        {
            tasks.ScheduleGeometryJobs(m_Device, &FillGeometry, jobs.data() + start, 64, true);
            // Ending trails scheduling by two batches. At start 128 slots 0 to 63 end while 64 to
            // 191 stay pending, so the table grows with jobs in flight.
            if (start >= 128)
                for (int slot = start - 128; slot < start - 64; ++slot)
                    tasks.EndGeometryJob(m_Device, slot);
        }
        // Goes over all slots, though 0 to 383 have already ended; the exact count of 512 unmaps
        // shows that ending them again did nothing.
        for (int slot = 0; slot < 512; ++slot)
            tasks.EndGeometryJob(m_Device, slot);
        EXPECT_EQ(512u, tasks.GetSlotCount());
        EXPECT_EQ(512, m_Device.Count("EndBufferWrite"));
        for (uint32_t b = 0; b < 64 * 512; ++b)
            ASSERT_EQ(0x5A, m_Device.GetBufferData(vertices)[b]) << b;
        m_Device.DeleteBuffer(vertices);
    }
}
