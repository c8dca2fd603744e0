/*
 * Drives the threaded dynamic VBO through a client device and checks what reaches the recording
 * device behind it. Most comparisons run the same drawing in the direct, non-threaded and threaded
 * modes and expect equal call logs and vertex bytes; others measure how far the stream's write
 * offset moves. In threaded mode the worker runs commands later, so a test calls SyncedCalls
 * before it reads recorded draws or anything else the worker produces. The last test follows
 * geometry jobs through the same stream.
 */
#include "Runtime/Graphics/Mesh/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
    {
        std::vector<uint8_t> bytes(size);
        // i * 7 alone repeats every 256 bytes, so data displaced by such a step would look right.
        // The slow i / 4091 term breaks that: bytes 0 and 4096 differ by 1.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + i / 4091 + seed);
        return bytes;
    }

    // The loops over threading modes call TearDown and SetUp themselves between devices, so both
    // must work repeatedly within one test.
    struct ThreadedDynamicVBOTests : ThreadedDeviceFixture
    {
        void SetUp() override
        {
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
        }
        void TearDown() override
        {
            // The worker stops before the buffers are released, so it cannot be executing commands
            // that use them.
            StopGfxDeviceWorkerThread();
            // The device is null when a test has already torn its own down and the framework calls
            // this again.
            if (device != nullptr)
                ReleaseAllDynamicBuffers(*device);
            ThreadedDeviceFixture::TearDown();
            ResetDynamicBufferModeForTests();
            device = nullptr;
        }
        uint32_t WriteOffset() { return Client()->GetCurrentStream()->GetWriteOffset(); }

        // One chunk of the bytes (indices when given), released with the counts, drawn.
        void DrawChunk(const std::vector<uint8_t>& vertices, uint32_t stride, const std::vector<uint16_t>& indices, uint32_t indicesWritten)
        {
            DynamicVBO* vbo = device->GetDynamicVBO();
            ASSERT_NE(nullptr, vbo);
            void* vertexMemory = nullptr;
            void* indexMemory = nullptr;
            // The count is a whole number of vertices, while the copy below takes every byte, so
            // the size must be a multiple of the stride.
            const uint32_t count = uint32_t(vertices.size() / stride);
            ASSERT_TRUE(vbo->GetChunk(stride, count, uint32_t(indices.size()), kPrimitiveTriangles, &vertexMemory, &indexMemory));
            memcpy(vertexMemory, vertices.data(), vertices.size());
            // Without indices the chunk is requested with 0 of them and indexMemory stays null, so
            // there is nowhere to copy to.
            if (!indices.empty())
                memcpy(indexMemory, indices.data(), indices.size() * 2);
            vbo->ReleaseChunk(count, indicesWritten);
            vbo->DrawChunk(nullptr);
        }

        // The vertex bytes of the recording device's last draw, from its first vertex on.
        std::vector<uint8_t> DrawnVertexBytes(size_t size)
        {
            const std::vector<NullGfxDevice::RecordedDraw>& draws = recording->GetDraws();
            // An empty result stands for any draw that cannot be read, which then fails the
            // caller's comparison instead of crashing the test.
            if (draws.empty() || draws.back().streams.empty() || draws.back().ranges.empty())
                return {};
            const NullGfxDevice::RecordedDraw& draw = draws.back();
            const uint8_t* data = recording->GetBufferData(draw.streams[0].buffer);
            if (data == nullptr)
                return {};
            const DrawBuffersRange& range = draw.ranges[0];
            // An indexed draw finds its vertices through baseVertex, a plain one through
            // firstVertex. With a stride of 24, a base vertex of 12 and no stream offset, the
            // bytes start at 288.
            const size_t first = size_t(draw.indices != nullptr ? uint32_t(range.baseVertex) : range.firstVertex) * draw.streams[0].stride + draw.streams[0].offset;
            if (first + size > draw.streams[0].buffer->GetSize())
                return {};
            return std::vector<uint8_t>(data + first, data + first + size);
        }
    };
}

TEST_F(ThreadedDynamicVBOTests, TheClientsDynamicVBOIsAThreadedOne)
{
    MakeDevice(kGfxThreadingModeThreaded);
    EXPECT_NE(nullptr, dynamic_cast<ThreadedDynamicVBO*>(device->GetDynamicVBO()));
    EXPECT_EQ(nullptr, dynamic_cast<ThreadedDynamicVBO*>(recording->GetDynamicVBO())) << "the real device keeps its own";
}

// Draws one chunk with indices and one without, so both forms of the command are covered. The
// bytes compared belong to the second draw, being the last one recorded.
TEST_F(ThreadedDynamicVBOTests, DirectClientAndRenderThreadDrawTheSame)
{
    TestWatchdog watchdog("ThreadedDynamicVBOTests: the worker never answered");
    const std::vector<uint8_t> vertices = Pattern(24 * 12, 1);
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3, 4, 5, 6};
    std::vector<std::string> logs[3];
    std::vector<uint8_t> bytes[3];
    // The mode serves as the array index, so the three enumerators have to lie in 0 to 2.
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        DrawChunk(vertices, 24, indices, uint32_t(indices.size()));
        DrawChunk(vertices, 24, {}, 0);
        logs[mode] = SyncedCalls();
        bytes[mode] = DrawnVertexBytes(vertices.size());
        TearDown();
        SetUp();
    }
    // Three empty logs would compare equal, so the first must be shown to hold something.
    ASSERT_FALSE(logs[0].empty());
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0], logs[2]);
    EXPECT_EQ(vertices, bytes[0]);
    EXPECT_EQ(vertices, bytes[2]);
}

TEST_F(ThreadedDynamicVBOTests, ChunksWithNothingToDrawSendNothing)
{
    MakeDevice(kGfxThreadingModeThreaded);
    DynamicVBO* vbo = device->GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    // No vertices written; indices asked for and none written.
    for (uint32_t vertices : {0u, 4u})
    {
        SCOPED_TRACE(vertices);
        ASSERT_TRUE(vbo->GetChunk(16, 4, 6, kPrimitiveTriangles, &vertexMemory, &indexMemory));
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(vertexMemory) % 32);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(indexMemory) % 32);
        memset(vertexMemory, 1, 64);
        // Taken after the chunk is obtained and filled, so the difference covers only the release
        // and the draw.
        const uint32_t before = WriteOffset();
        vbo->ReleaseChunk(vertices, 0);
        vbo->DrawChunk(nullptr);
        EXPECT_EQ(before, WriteOffset());
    }
    EXPECT_EQ(0, recording->Count("DrawBuffers"));

    // No indices asked: the vertex bytes alone, then the draw.
    ASSERT_TRUE(vbo->GetChunk(16, 4, 0, kPrimitiveTriangles, &vertexMemory, &indexMemory));
    EXPECT_EQ(nullptr, indexMemory);
    const std::vector<uint8_t> bytes = Pattern(64, 3);
    memcpy(vertexMemory, bytes.data(), bytes.size());
    const uint32_t before = WriteOffset();
    vbo->ReleaseChunk(4, 0);
    // The 20 bytes are the command's five 4-byte values, and 4 vertices of 16 bytes give the 64.
    // Without indices nothing is added for them, which makes 92 in all.
    EXPECT_EQ(4u + 20u + 4u + 64u, WriteOffset() - before) << "id, the 20-byte block, the streamed count and the bytes";
    vbo->DrawChunk(nullptr);
    SyncedCalls();
    EXPECT_EQ(1, recording->Count("DrawBuffers"));
    EXPECT_EQ(bytes, DrawnVertexBytes(bytes.size()));
}

// More than half the ring: streamed in pieces while the worker reads, arriving whole.
TEST_F(ThreadedDynamicVBOTests, VerticesLargerThanHalfTheRingArriveWhole)
{
    TestWatchdog watchdog("ThreadedDynamicVBOTests: a streamed chunk never arrived");
    MakeDevice(kGfxThreadingModeThreaded);
    const std::vector<uint8_t> vertices = Pattern(6u << 20, 5);
    // Keeps the case meaningful: if the ring grew, 6 MiB might fit without stalling and the
    // piecewise path would go untested.
    ASSERT_GT(vertices.size(), size_t(Client()->GetCurrentStream()->GetMaxNonStallingSize()));
    DrawChunk(vertices, 32, {}, 0);
    SyncedCalls();
    EXPECT_TRUE(vertices == DrawnVertexBytes(vertices.size()));
}

// The device's own dynamic batch behind the render thread: the worker batches the caller's
// meshes into the real device's dynamic VBO.
TEST_F(ThreadedDynamicVBOTests, DynamicBatchesThroughTheStreamDrawTheSame)
{
    TestWatchdog watchdog("ThreadedDynamicVBOTests: the worker never answered");
    const float quad[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Matrix4x4f moved;
    moved.SetIdentity();
    // Element (0, 3) is the x translation, so the second quad lands 2 units to the right.
    moved.Get(0, 3) = 2;
    std::vector<std::string> logs[3];
    std::vector<uint8_t> bytes[3];
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        // Room for both quads: 8 vertices of 12 bytes and 12 indices.
        device->BeginDynamicBatch(0, 0, 12, nullptr, 8, 12, kPrimitiveTriangles);
        device->DynamicBatchMesh(Matrix4x4f::identity, quad, 0, 4, indices, 6, 0, 12, 0);
        device->DynamicBatchMesh(moved, quad, 0, 4, indices, 6, 0, 12, 0);
        device->EndDynamicBatch(0);
        logs[mode] = SyncedCalls();
        bytes[mode] = DrawnVertexBytes(8 * 12);
        TearDown();
        SetUp();
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0], logs[2]);
    ASSERT_EQ(96u, bytes[0].size());
    float x[8];
    // Each vertex starts with its x. Vertex 1 is the first quad's (1, 0, 0); vertex 5 is the same
    // corner of the second quad, so it reads 1 + 2 = 3.
    for (int v = 0; v < 8; ++v)
        memcpy(&x[v], &bytes[0][size_t(v) * 12], 4);
    EXPECT_EQ(1.0f, x[1]);
    EXPECT_EQ(3.0f, x[5]) << "the second quad moved by 2";
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_EQ(bytes[0], bytes[2]);
}

namespace
{
    // Atomic because the callback may store it on the worker while the test runs on the main
    // thread.
    std::atomic<std::thread::id> s_ScheduledOn;
    void WriteNothing(void*, unsigned) {}
    void NoteSchedulingThread(void*, const JobFence&) { s_ScheduledOn.store(std::this_thread::get_id()); }
}

// A job whose chunks are all known is scheduled at once from the main thread; one naming space
// the render thread reserved travels there and is scheduled by the worker.
TEST_F(ThreadedDynamicVBOTests, AGeometryJobTravelsWhenAChunkIsAReference)
{
    TestWatchdog watchdog("ThreadedDynamicVBOTests: the worker never answered");
    MakeDevice(kGfxThreadingModeThreaded);
    // Passed by address and read again at the end, so it must outlive the worker's use of it.
    DynamicGeometryJobData record;
    int job = device->AllocateGeometryJobIndex();
    device->ScheduleDynamicGeometryJob(job, &WriteNothing, nullptr, &NoteSchedulingThread, &record, 1, nullptr, nullptr);
    // Read without syncing first: the callback has to have run inside the call above.
    EXPECT_EQ(std::this_thread::get_id(), s_ScheduledOn.load()) << "no reference: scheduled here";
    device->EndGeometryJob(job);
    SyncedCalls();

    const DynamicBufferChunk vertices = GetDynamicBufferForTopology(*device, kDynamicBufferVertices, 4, 16);
    // A null buffer in a chunk that still counts as usable is what marks a reference to space the
    // render thread reserved.
    EXPECT_EQ(nullptr, vertices.buffer);
    EXPECT_TRUE(IsDynamicBufferChunkUsable(vertices));
    record.vertexCount = 4;
    record.vertexStride = 16;
    job = device->AllocateGeometryJobIndex();
    const uint32_t start = WriteOffset();
    device->ScheduleDynamicGeometryJob(job, &WriteNothing, nullptr, &NoteSchedulingThread, &record, 1, &vertices, nullptr);
    const uint32_t written = WriteOffset() - start;
    // The padding depends on where the command starts. From a multiple of 8, the 4-byte id needs 4
    // more bytes, giving 120; from 4 past one, the id ends aligned and the total is 116.
    EXPECT_TRUE(written == 4 + 112 || written == 8 + 112) << "id, padding to 8, the 112-byte block";
    device->EndGeometryJob(job);
    SyncedCalls();
    // Valid only after the sync above; before it, the value could still be the one the first job
    // left.
    EXPECT_NE(std::this_thread::get_id(), s_ScheduledOn.load()) << "scheduled on the render thread";
    EXPECT_NE(nullptr, record.vertices) << "the reference resolved to the render thread's buffer";
}
