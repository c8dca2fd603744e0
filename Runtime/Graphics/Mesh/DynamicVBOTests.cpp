/*
 * Checks the shared, temporary and per-frame vertex and index buffers against a recording device,
 * which keeps the calls, draws and buffer bytes that the expectations read back. Tests of the
 * shared buffers reserve directly and look at sizes and offsets; tests of the device's DynamicVBO
 * go through GetChunk, ReleaseChunk and DrawChunk in that order and look at the recorded draws.
 * Reservation cursors and the mode outlive a single test, so the fixture resets them, and expected
 * offsets depend on the exact order of reservations within a test. Two tests add threads: one for
 * the ownership of temporary buffers, one for the race to decide the mode.
 */
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace DynamicVBOTestsDetail
{
    // A device per test; the thread records and the mode are process-wide, so every test starts
    // from released buffers and an undecided mode.
    class DynamicVBOTests : public ::testing::Test
    {
    protected:
        void SetUp() override { InstallDynamicVBO(); ResetDynamicBufferModeForTests(); }
        // Buffers are released through their devices while those still exist, so the loop has to
        // come before the clear. The mode is reset last, once no buffer made under it is left.
        void TearDown() override
        {
            for (std::unique_ptr<RecordingGfxDevice>& device : m_Devices)
                ReleaseAllDynamicBuffers(*device);
            m_Devices.clear();
            ResetDynamicBufferModeForTests();
        }
        // The default renderer, kNull, leads to append mode; a test that wants whole-buffer mode
        // passes another one. The returned reference stays valid when more devices are made,
        // because the vector holds pointers and not the devices themselves.
        RecordingGfxDevice& MakeDevice(GfxDeviceRenderer renderer = GfxDeviceRenderer::kNull)
        {
            m_Devices.push_back(std::make_unique<RecordingGfxDevice>(renderer));
            return *m_Devices.back();
        }
        std::vector<std::unique_ptr<RecordingGfxDevice>> m_Devices;
    };

    TEST_F(DynamicVBOTests, FirstReservationsMakeBuffersOfTheMinimumSizeRoundedUp)
    {
        struct Case { uint32_t kind; uint32_t count; uint32_t elementSize; uint32_t expected; };
        // A vertex buffer has at least 1048576 bytes and grows in steps of 65536: 1048577 bytes
        // need 17 steps, 1114112. An index buffer has at least 131072 bytes and grows in steps of
        // 2048: 131073 bytes need 65 steps, 133120. The 5 indices of 2 bytes stay below the
        // minimum.
        const Case cases[] = {
            {kDynamicBufferVertices, 100, 1, 1048576},
            {kDynamicBufferVertices, 1048577, 1, 1114112},
            {kDynamicBufferIndices, 5, 2, 131072},
            {kDynamicBufferIndices, 131073, 1, 133120},
        };
        for (const Case& c : cases)
        {
            RecordingGfxDevice& device = MakeDevice();
            const DynamicBufferChunk chunk = GetDynamicBufferForTopology(device, c.kind, c.count, c.elementSize);
            ASSERT_NE(nullptr, chunk.buffer);
            EXPECT_EQ(c.expected, chunk.buffer->GetSize()) << c.count << " x " << c.elementSize;
            EXPECT_EQ(c.kind, chunk.kind);
            EXPECT_EQ(0, chunk.isStandalone);
            // The thread's shared buffers outlive the loop body, so without this release the next
            // case would not be a first reservation and could meet a buffer of the previous
            // device.
            ReleaseAllDynamicBuffers(device);
        }
    }

    TEST_F(DynamicVBOTests, AppendModePacksChunksAtMultiplesOfTheirStride)
    {
        RecordingGfxDevice& device = MakeDevice(GfxDeviceRenderer::kNull);
        GetDynamicBufferForTopology(device, kDynamicBufferVertices, 100, 1);
        EXPECT_EQ(kDynamicBufferModeAppend, GetDynamicBufferMode());
        // The cursor stands at 100 after the first chunk. The next multiple of 24 is 120, so that
        // the start is a whole vertex number (5) for the draw; the chunk ends at 168.
        const DynamicBufferChunk second = GetDynamicBufferForTopology(device, kDynamicBufferVertices, 2, 24);
        // The offset comes from the thread's current chunk start, not from the chunk itself, so it
        // is read before the next reservation moves that start.
        EXPECT_EQ(120u, GetDynamicBufferChunkOffset(second));
        // From 168 the next multiple of 16 is 176, which leaves the cursor at 192.
        const DynamicBufferChunk third = GetDynamicBufferForTopology(device, kDynamicBufferVertices, 1, 16);
        EXPECT_EQ(176u, GetDynamicBufferChunkOffset(third));
        // A chunk that no longer fits starts the buffer again.
        const DynamicBufferChunk full = GetDynamicBufferForTopology(device, kDynamicBufferVertices, 1048576, 1);
        EXPECT_EQ(0u, GetDynamicBufferChunkOffset(full));
        // The request is exactly as large as the buffer, so it fits from 0 and the buffer is kept;
        // only a larger request would need another one.
        EXPECT_EQ(second.buffer, full.buffer);
    }

    TEST_F(DynamicVBOTests, WholeBufferModeStartsEveryChunkAtZeroAndReplacesASmallBuffer)
    {
        RecordingGfxDevice& device = MakeDevice(GfxDeviceRenderer::kOpenGLES3x);
        const DynamicBufferChunk first = GetDynamicBufferForTopology(device, kDynamicBufferVertices, 100, 24);
        EXPECT_EQ(kDynamicBufferModeWholeBuffer, GetDynamicBufferMode());
        const DynamicBufferChunk second = GetDynamicBufferForTopology(device, kDynamicBufferVertices, 100, 24);
        EXPECT_EQ(0u, GetDynamicBufferChunkOffset(first));
        EXPECT_EQ(0u, GetDynamicBufferChunkOffset(second));
        // The 2400 bytes of each request fit in the minimum size, so the second reservation reuses
        // the buffer and just starts it again.
        EXPECT_EQ(first.buffer, second.buffer);
        const int deletes = device.Count("DeleteBuffer");
        // One byte more than 2 MiB cannot fit in the existing buffer: the old one is deleted,
        // which gives the one extra DeleteBuffer call, and the new size is rounded up by a whole
        // step of 65536.
        const DynamicBufferChunk larger = GetDynamicBufferForTopology(device, kDynamicBufferVertices, 2 * 1048576 + 1, 1);
        EXPECT_EQ(0u, GetDynamicBufferChunkOffset(larger));
        EXPECT_EQ(deletes + 1, device.Count("DeleteBuffer"));
        EXPECT_EQ(2 * 1048576u + 65536u, larger.buffer->GetSize());
    }

    TEST_F(DynamicVBOTests, GeneratedQuadIndicesDrawInBatchesOf16384VerticesFromTheChunkBase)
    {
        RecordingGfxDevice& device = MakeDevice();
        DynamicVBO* vbo = device.GetDynamicVBO();
        ASSERT_NE(nullptr, vbo);
        // An earlier chunk moves this one's base to vertex 10.
        GetDynamicBufferForTopology(device, kDynamicBufferVertices, 160, 1);
        void* vertices = nullptr;
        void* indices = nullptr;
        // Asking for quads with no indices makes the release generate them. The 40000 vertices of
        // 16 bytes take 640000 bytes, so they still fit behind the earlier 160 and the chunk does
        // not wrap to 0.
        ASSERT_TRUE(vbo->GetChunk(16, 40000, 0, kPrimitiveQuads, &vertices, &indices));
        ASSERT_NE(nullptr, vertices);
        vbo->ReleaseChunk(40000, 0);
        // Forgets the calls made so far, so that the draws counted below come from DrawChunk
        // alone.
        device.ClearCalls();
        vbo->DrawChunk(nullptr);
        const auto& draws = device.GetDraws();
        ASSERT_EQ(3u, draws.size());
        // 40000 vertices split into 16384 + 16384 + 7232. Four vertices become six indices, so a
        // full batch has 16384 / 4 * 6 = 24576 and the last one 7232 / 4 * 6 = 10848. The base
        // moves on by 16384 per batch, starting at 160 / 16 = 10.
        const uint32_t vertexCounts[3] = {16384, 16384, 7232};
        const uint32_t indexCounts[3] = {24576, 24576, 10848};
        const int32_t baseVertices[3] = {10, 16394, 32778};
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_EQ(1u, draws[i].ranges.size());
            const DrawBuffersRange& range = draws[i].ranges[0];
            EXPECT_EQ(kPrimitiveTriangles, range.topology);
            EXPECT_EQ(vertexCounts[i], range.vertexCount);
            EXPECT_EQ(indexCounts[i], range.indexCount);
            EXPECT_EQ(baseVertices[i], range.baseVertex);
            EXPECT_EQ(2, draws[i].indexSize);
            EXPECT_EQ(vbo->GetIndexChunk().buffer, draws[i].indices);
            EXPECT_EQ(16u, draws[i].streams[0].stride);
        }
        const uint16_t* written = reinterpret_cast<const uint16_t*>(device.GetBufferData(vbo->GetIndexChunk().buffer) + GetDynamicBufferChunkOffset(vbo->GetIndexChunk()));
        // Quad 4095, the last of a full batch, covers vertices 16380 to 16383 and starts at index
        // 4095 * 6 = 24570. Its corners 0 1 2 3 become the triangles 0 1 2 and 0 2 3. The values
        // are relative to the batch, which is why the same indices serve all three draws.
        const uint16_t lastQuad[6] = {16380, 16381, 16382, 16380, 16382, 16383};
        EXPECT_EQ(0, std::memcmp(lastQuad, written + 24570, sizeof(lastQuad)));
    }

    // Every whole quad of the scratch indices is converted and drawn, not only the first 16,384
    // indices.
    TEST_F(DynamicVBOTests, ScratchQuadIndicesAreAllConverted)
    {
        RecordingGfxDevice& device = MakeDevice();
        DynamicVBO* vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // 20002 indices are 5000 whole quads and two left over. The leftovers are dropped, so the
        // release yields 5000 * 6 = 30000 triangle indices.
        ASSERT_TRUE(vbo->GetChunk(12, 20000, 20002, kPrimitiveQuads, &vertices, &indices));
        uint16_t* scratch = static_cast<uint16_t*>(indices);
        // Descending values make the result differ from generated indices, which would ascend. The
        // modulo keeps the last two entries inside the 20000 vertices, where the plain subtraction
        // would wrap below zero.
        for (uint32_t i = 0; i < 20002; ++i)
            scratch[i] = static_cast<uint16_t>(19999 - (i % 20000));
        vbo->ReleaseChunk(20000, 20002);
        // The conversion happens in ReleaseChunk: count and topology already describe triangles
        // before anything is drawn.
        EXPECT_EQ(30000u, vbo->GetIndexCount());
        EXPECT_EQ(kPrimitiveTriangles, vbo->GetTopology());
        device.ClearCalls();
        vbo->DrawChunk(nullptr);
        ASSERT_EQ(1u, device.GetDraws().size());
        EXPECT_EQ(30000u, device.GetDraws()[0].ranges[0].indexCount);
        const uint16_t* written = reinterpret_cast<const uint16_t*>(device.GetBufferData(vbo->GetIndexChunk().buffer) + GetDynamicBufferChunkOffset(vbo->GetIndexChunk()));
        // Quad 4999: scratch 19996..19999 hold 3, 2, 1, 0.
        const uint16_t lastQuad[6] = {3, 2, 1, 3, 1, 0};
        EXPECT_EQ(0, std::memcmp(lastQuad, written + 29994, sizeof(lastQuad)));
    }

    TEST_F(DynamicVBOTests, NothingIsDrawnAfterAReleaseOfNoVertices)
    {
        RecordingGfxDevice& device = MakeDevice();
        DynamicVBO* vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo->GetChunk(16, 4, 6, kPrimitiveTriangles, &vertices, &indices));
        vbo->ReleaseChunk(0, 0);
        vbo->DrawChunk(nullptr);
        ASSERT_TRUE(vbo->GetChunk(16, 4, 6, kPrimitiveTriangles, &vertices, &indices));
        // Indices were requested but none written. The four vertices must not be drawn as a plain,
        // unindexed list instead.
        vbo->ReleaseChunk(4, 0);
        vbo->DrawChunk(nullptr);
        EXPECT_EQ(0, device.Count("DrawBuffers"));
    }

    TEST_F(DynamicVBOTests, IndexedAndPlainChunksDrawFromTheirOffsets)
    {
        RecordingGfxDevice& device = MakeDevice();
        DynamicVBO* vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo->GetChunk(20, 3, 3, kPrimitiveTriangles, &vertices, &indices));
        vbo->ReleaseChunk(3, 3);
        // The first chunk took 3 vertices of 20 bytes and 3 indices of 2 bytes, so this one starts
        // at vertex 3 and at index byte 6. Only the latest released chunk is drawn.
        ASSERT_TRUE(vbo->GetChunk(20, 4, 6, kPrimitiveTriangles, &vertices, &indices));
        vbo->ReleaseChunk(4, 6);
        device.ClearCalls();
        vbo->DrawChunk(nullptr);
        // With no indices requested the index pointer comes back null and the draw uses
        // firstVertex instead of baseVertex. The two chunks before it hold 3 + 4 vertices, hence
        // 7.
        ASSERT_TRUE(vbo->GetChunk(20, 5, 0, kPrimitiveLineStrip, &vertices, &indices));
        EXPECT_EQ(nullptr, indices);
        vbo->ReleaseChunk(5, 0);
        vbo->DrawChunk(nullptr);
        const auto& draws = device.GetDraws();
        ASSERT_EQ(2u, draws.size());
        EXPECT_EQ(6u, draws[0].ranges[0].firstIndexByte);
        EXPECT_EQ(6u, draws[0].ranges[0].indexCount);
        EXPECT_EQ(3, draws[0].ranges[0].baseVertex);
        EXPECT_EQ(nullptr, draws[1].indices);
        EXPECT_EQ(7u, draws[1].ranges[0].firstVertex);
        EXPECT_EQ(5u, draws[1].ranges[0].vertexCount);
    }

    TEST_F(DynamicVBOTests, QuadChunksWithoutAWholeQuadDrawNothing)
    {
        RecordingGfxDevice& device = MakeDevice();
        DynamicVBO* vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo->GetChunk(16, 3, 0, kPrimitiveQuads, &vertices, &indices));
        vbo->ReleaseChunk(3, 0);
        vbo->DrawChunk(nullptr);
        ASSERT_TRUE(vbo->GetChunk(16, 8, 8, kPrimitiveQuads, &vertices, &indices));
        // The vertices would make two quads, but the three indices released do not make one, and
        // the index count decides.
        vbo->ReleaseChunk(8, 3);
        vbo->DrawChunk(nullptr);
        EXPECT_EQ(0, device.Count("DrawBuffers"));
    }

    TEST_F(DynamicVBOTests, QuadChunksWithWideIndicesAreRefused)
    {
        RecordingGfxDevice& device = MakeDevice();
        DynamicVBO* vbo = device.GetDynamicVBO();
        // Both pointers start out non-null, so the checks below show that a refused call clears
        // them rather than leaving them alone.
        void* vertices = &device;
        void* indices = &device;
        EXPECT_FALSE(vbo->GetChunkImpl(16, 4, 4, 4, kPrimitiveQuads, &vertices, &indices));
        EXPECT_EQ(nullptr, vertices);
        EXPECT_EQ(nullptr, indices);
        // A refused chunk leaves no topology behind, and a DrawChunk that follows it anyway draws
        // nothing.
        EXPECT_EQ(-1, vbo->GetTopology());
        vbo->DrawChunk(nullptr);
        EXPECT_EQ(0, device.Count("DrawBuffers"));
    }

    TEST_F(DynamicVBOTests, TemporaryBuffersAreRoundedAndPooledUntilTheFrameEnds)
    {
        RecordingGfxDevice& device = MakeDevice();
        const DynamicBufferChunk indices = AllocateTemporaryDynamicBuffer(device, kDynamicBufferIndices, 3000);
        const DynamicBufferChunk vertices = AllocateTemporaryDynamicBuffer(device, kDynamicBufferVertices, 1);
        ASSERT_NE(nullptr, indices.buffer);
        ASSERT_NE(nullptr, vertices.buffer);
        EXPECT_EQ(4096u, indices.buffer->GetSize());
        EXPECT_EQ(65536u, vertices.buffer->GetSize());
        EXPECT_EQ(1, indices.isStandalone);
        EXPECT_EQ(0u, GetDynamicBufferChunkOffset(indices));
        // In use this frame: a second request gets another buffer.
        const DynamicBufferChunk other = AllocateTemporaryDynamicBuffer(device, kDynamicBufferIndices, 3000);
        EXPECT_NE(indices.buffer, other.buffer);
        RecycleTemporaryDynamicBuffers();
        // 100 bytes round up to the same 65536 as the earlier request for 1 byte, so the recycled
        // vertex buffer is handed out again.
        const DynamicBufferChunk again = AllocateTemporaryDynamicBuffer(device, kDynamicBufferVertices, 100);
        EXPECT_EQ(vertices.buffer, again.buffer);
        RecycleTemporaryDynamicBuffers();
        const int live = device.GetLiveBufferCount();
        ReleaseAllDynamicBuffers(device);
        // Recycling keeps buffers alive in their pools; only the release deletes them. Three exist
        // here: two for indices and the one vertex buffer used twice.
        EXPECT_EQ(live - 3, device.GetLiveBufferCount());
    }

    TEST_F(DynamicVBOTests, TemporaryBuffersRefuseOtherThreads)
    {
        RecordingGfxDevice& device = MakeDevice();
        // The first allocation makes this thread the owner, so it has to come before the other
        // thread starts.
        ASSERT_NE(nullptr, AllocateTemporaryDynamicBuffer(device, kDynamicBufferVertices, 16).buffer);
        TestLogCapture log;
        DynamicBufferChunk fromOther;
        // A value that an empty chunk does not have, to show that the refused call returns a
        // cleared chunk.
        fromOther.kind = 7;
        std::thread other([&] {
            fromOther = AllocateTemporaryDynamicBuffer(device, kDynamicBufferVertices, 16);
            RecycleTemporaryDynamicBuffers();
        });
        other.join();
        EXPECT_EQ(nullptr, fromOther.buffer);
        EXPECT_EQ(0u, fromOther.kind);
        ASSERT_EQ(2u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("AllocateTemporaryDynamicBuffer called from a thread that does not own"));
        EXPECT_NE(std::string::npos, log.Messages()[1].find("RecycleTemporaryDynamicBuffers called from a thread"));
        // The refused calls left the ownership as it was: this thread can still recycle and
        // allocate.
        RecycleTemporaryDynamicBuffers();
        EXPECT_NE(nullptr, AllocateTemporaryDynamicBuffer(device, kDynamicBufferVertices, 16).buffer);
    }

    // A device whose buffer creation any thread may call: the reservations of two threads then
    // race only on the mode decision.
    class ConcurrentCreationDevice : public RecordingGfxDevice
    {
    public:
        explicit ConcurrentCreationDevice(GfxDeviceRenderer renderer) : RecordingGfxDevice(renderer) {}
        // Records the mode it is asked for and creates nothing, so the reservations end without a
        // buffer. The lock is needed because both threads append to the same vector.
        GfxBuffer* CreateDynamicVBOBuffer(DynamicVBOScratchMemory*& deviceData, uint32_t, uint32_t, int mode) override
        {
            deviceData = nullptr;
            std::lock_guard<std::mutex> lock(m_Mutex);
            modes.push_back(mode);
            return nullptr;
        }
        std::mutex m_Mutex;
        std::vector<int> modes;
    };

    TEST_F(DynamicVBOTests, TwoThreadsReservingFirstDecideOneMode)
    {
        TestWatchdog watchdog("two threads deciding the dynamic buffer mode");
        for (GfxDeviceRenderer renderer : {GfxDeviceRenderer::kNull, GfxDeviceRenderer::kOpenGLES20})
            for (int round = 0; round < 20; ++round)
            {
                // The mode is decided only once, so each round needs it undecided again. No other
                // thread runs here: those of the previous round have been joined.
                ResetDynamicBufferModeForTests();
                ConcurrentCreationDevice device(renderer);
                std::atomic<int> ready{0};
                auto reserve = [&] {
                    ready.fetch_add(1);
                    // Each thread waits until both have arrived, so that the two reservations
                    // start as close together as possible and compete for the decision.
                    while (ready.load() < 2)
                        std::this_thread::yield();
                    EnsureSharedDynamicBuffer(device, kDynamicBufferVertices, 10, 4);
                };
                std::thread a(reserve);
                std::thread b(reserve);
                a.join();
                b.join();
                const int expected = renderer == GfxDeviceRenderer::kNull ? kDynamicBufferModeAppend : kDynamicBufferModeWholeBuffer;
                EXPECT_EQ(expected, GetDynamicBufferMode());
                // Each thread reserves in its own shared buffer, so there is one creation per
                // thread, and both must carry the same mode. The vector is read without the lock
                // because the threads have been joined.
                ASSERT_EQ(2u, device.modes.size());
                EXPECT_EQ(expected, device.modes[0]);
                EXPECT_EQ(expected, device.modes[1]);
            }
    }
}
