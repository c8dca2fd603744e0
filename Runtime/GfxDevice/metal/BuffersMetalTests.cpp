/*
 * Checks the Metal buffers through the device's own calls, with a frame clock the tests move by
 * hand. NextFrame advances the current frame and GpuDone marks it completed, so a test decides
 * whether the GPU counts as still reading a chunk. Buffers from Make have no storage until
 * UpdateBuffer gives it to them. Whether a write moved a buffer is seen by comparing its MTLBuffer
 * pointer before and after. The fixture deletes the buffers it still lists when a test ends.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    class BuffersMetalTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
            GpuDone();
        }
        void TearDown() override
        {
            // The buffers go first, while the device that has to delete them still exists.
            for (GfxBuffer* b : buffers)
                device->DeleteBuffer(b);
            MetalDeviceTestFixture::TearDown();
        }
        // The GPU finished every frame so far / is still on the current one.
        static void GpuDone() { GetMetalGlobals().completedFrame.store(GetMetalCurrentFrame()); }
        static void NextFrame() { AdvanceMetalCurrentFrame(); }

        BufferMetal* Make(uint32_t size, uint32_t target, uint32_t usage, int32_t id = 0)
        {
            GfxBufferDesc desc;
            desc.size = size, desc.target = target, desc.usage = usage, desc.id = id;
            GfxBuffer* b = device->CreateBuffer(desc);
            buffers.push_back(b);
            return static_cast<BufferMetal*>(b);
        }
        // Points at the start of the chunk, so for a compute kind the first four bytes are the
        // counter header and the data begins at index 4.
        static const uint8_t* Bytes(const BufferMetal& b)
        {
            const MetalBufferAllocation& a = b.GetAllocation();
            return static_cast<const uint8_t*>(a.contents) + a.offset;
        }
        // TearDown deletes what is listed here. A test that deletes a buffer itself must also take
        // it off the list, or it would be deleted twice.
        std::vector<GfxBuffer*> buffers;
    };
}

TEST_F(BuffersMetalTest, UpdateWithoutDataMakesStorageAndWritesNothing)
{
    BufferMetal* b = Make(32, kGfxBufferTargetVertex, 0);
    EXPECT_FALSE(b->GetAllocation().buffer);
    device->UpdateBuffer(b, nullptr, 0);
    ASSERT_TRUE(b->GetAllocation().buffer);
    EXPECT_EQ(32u, b->GetAllocation().size);
    EXPECT_EQ(std::vector<uint8_t>(32, 0), std::vector<uint8_t>(Bytes(*b), Bytes(*b) + 32));
    // A null update makes the storage but does not count as an upload; the statistics move only
    // with the second update, by one upload and 32 bytes.
    EXPECT_EQ(0u, device->GetFrameStats().vertexBufferUploads);

    const std::vector<uint8_t> data(32, 7);
    device->UpdateBuffer(b, data.data(), 0);
    EXPECT_EQ(data, std::vector<uint8_t>(Bytes(*b), Bytes(*b) + 32));
    EXPECT_EQ(1u, device->GetFrameStats().vertexBufferUploads);
    EXPECT_EQ(32u, device->GetFrameStats().vertexBufferBytes);
}

TEST_F(BuffersMetalTest, ZeroSizedBuffersGetOneByte)
{
    ConsoleCapture console;
    BufferMetal* b = Make(0, kGfxBufferTargetIndex, 0);
    device->UpdateBuffer(b, nullptr, 0);
    EXPECT_EQ(1u, b->GetAllocation().size);
    EXPECT_NE(std::string::npos, console.Text().find("Metal: buffer with 0 size was requested\n"));
}

TEST_F(BuffersMetalTest, ComputeBuffersCarryACounterHeader)
{
    BufferMetal* b = Make(16, 0x10, 0, 41);
    uint8_t data[16];
    for (int i = 0; i < 16; ++i)
        data[i] = uint8_t(100 + i);
    device->UpdateBuffer(b, data, 0);
    // 16 bytes of data and the 4-byte header give 20, and the MTLBuffer is exactly that long, so
    // this chunk shares it with nothing else.
    EXPECT_EQ(20u, b->GetAllocation().size);
    EXPECT_EQ(20u, b->GetAllocation().buffer->length());
    EXPECT_EQ(0, std::memcmp(Bytes(*b), "\0\0\0\0", 4)); // the header reads 0
    uint8_t out[16] = {};
    device->GetComputeBufferData(b, out, 16, 0);
    EXPECT_EQ(0, std::memcmp(data, out, 16));
    EXPECT_EQ("Compute_41", b->GetAllocation().buffer->label());
    EXPECT_EQ(b, device->FindComputeBuffer(41));

    // Mapping 0, 0 reaches the end of the chunk, header included.
    NextFrame();
    // NextFrame has to come before GpuDone. If the update was stamped in frame N, the completed
    // frame is now N + 1 and the chunk is free; GpuDone alone would leave both at N, which still
    // counts as in use.
    GpuDone();
    uint8_t* mapped = static_cast<uint8_t*>(device->BeginBufferWrite(b, 0, 0));
    ASSERT_NE(nullptr, mapped);
    std::memset(mapped, 0xAB, 20);
    device->EndBufferWrite(b, 20);
    // Byte 19 is the last of the 20, so the mapping began at the header and ran to the end of the
    // chunk.
    EXPECT_EQ(0xAB, Bytes(*b)[19]);
}

TEST_F(BuffersMetalTest, VersionedBuffersMoveWhileTheGPUMayReadThem)
{
    BufferMetal* b = Make(8, kGfxBufferTargetVertex, 2); // usage 2: versioned
    const uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    device->UpdateBuffer(b, first, 0);
    ASSERT_TRUE(b->IsVersioned());
    MTLBuffer* initial = b->GetAllocation().buffer.get();

    // Again in the same frame: a new chunk with the old contents carried over.
    uint8_t* mapped = static_cast<uint8_t*>(device->BeginBufferWrite(b, 4, 4));
    ASSERT_NE(nullptr, mapped);
    EXPECT_TRUE(b->ContentsPreserved());
    EXPECT_NE(initial, b->GetAllocation().buffer.get());
    std::memset(mapped, 9, 4);
    device->EndBufferWrite(b, 4);
    // The write covered bytes 4 to 7 only; 1 to 4 in front of them can have come only from the
    // chunk the buffer left.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 9, 9, 9, 9}), std::vector<uint8_t>(Bytes(*b), Bytes(*b) + 8));

    // Once the GPU finished it, the chunk is written in place.
    MTLBuffer* moved = b->GetAllocation().buffer.get();
    NextFrame();
    GpuDone();
    device->BeginBufferWrite(b, 0, 8);
    EXPECT_FALSE(b->ContentsPreserved());
    EXPECT_EQ(moved, b->GetAllocation().buffer.get());
    device->EndBufferWrite(b, 8);
}

TEST_F(BuffersMetalTest, WhichBuffersMove)
{
    struct Case { uint32_t target, usage; bool moves; uint32_t cacheMode; };
    // The usage decides for plain targets, where 0 and 4 stay and 1 moves. The compute targets
    // 0x10 and 0x20 move even with those two usages, while the cache mode follows the usage alone.
    const Case cases[] = {
        {kGfxBufferTargetVertex, 0, false, 0},
        {kGfxBufferTargetIndex, 4, false, 1}, // write-combined
        {0x10, 0, true, 0},
        {0x20, 4, true, 1},
        {kGfxBufferTargetVertex, 1, true, 0},
    };
    for (const Case& c : cases)
    {
        BufferMetal* b = Make(16, c.target, c.usage);
        device->UpdateBuffer(b, nullptr, 0);
        MTLBuffer* before = b->GetAllocation().buffer.get();
        EXPECT_EQ(c.cacheMode, uint32_t(before->cpuCacheMode())) << c.target << " " << c.usage;
        device->BeginBufferWrite(b, 0, 4); // same frame: the GPU may still read it
        device->EndBufferWrite(b, 4);
        EXPECT_EQ(c.moves, before != b->GetAllocation().buffer.get()) << c.target << " " << c.usage;
    }
}

// A usage-4 buffer mapped from another thread waits for the storage the device thread makes;
// mapped on the device thread itself before any UpdateBuffer, nothing could ever make it.
TEST_F(BuffersMetalTest, AThreadedMappingWaitsOnlyForStorageAnotherThreadCanMake)
{
    TestWatchdog hang("a threaded mapping waited for storage no thread would make", std::chrono::seconds(20));
    BufferMetal* early = Make(16, kGfxBufferTargetVertex, kBufferUsageThreadedMapping);
    // The test runs on the device's own thread, so the mapping returns null at once instead of
    // waiting for an UpdateBuffer that could not run meanwhile.
    EXPECT_EQ(nullptr, device->BeginBufferWriteThreaded(early, 0, 16)) << "no storage yet";
    device->UpdateBuffer(early, nullptr, 0);
    uint8_t* mapped = static_cast<uint8_t*>(device->BeginBufferWriteThreaded(early, 0, 16));
    EXPECT_EQ(Bytes(*early), mapped);
    device->EndBufferWriteThreaded(early, 16);

    BufferMetal* later = Make(16, kGfxBufferTargetVertex, kBufferUsageThreadedMapping);
    std::atomic<uint8_t*> fromWorker{nullptr};
    std::thread worker([&] { fromWorker = static_cast<uint8_t*>(device->BeginBufferWriteThreaded(later, 0, 16)); });
    // The worker may ask before or after this call, and both orders must end with the same
    // address. The update has to come before the join, since a worker that is already waiting
    // finishes only once the storage exists.
    device->UpdateBuffer(later, nullptr, 0);
    worker.join();
    EXPECT_EQ(Bytes(*later), fromWorker.load()) << "the other thread mapped the storage once it was made";
    device->EndBufferWriteThreaded(later, 16);
}

TEST_F(BuffersMetalTest, TheFirstComputeBufferOfAnIdKeepsItsEntry)
{
    // Target 0x200 is among the registered bits but not among the compute kinds, so these buffers
    // are found by ID yet carry no counter header.
    BufferMetal* first = Make(16, 0x200, 0, 7);
    BufferMetal* second = Make(16, 0x200, 0, 7);
    device->UpdateBuffer(first, nullptr, 0);
    device->UpdateBuffer(second, nullptr, 0);
    EXPECT_EQ(first, device->FindComputeBuffer(7));
    device->DeleteBuffer(second);
    buffers.pop_back();
    EXPECT_EQ(first, device->FindComputeBuffer(7)); // the second's release leaves it
    device->DeleteBuffer(first);
    buffers.pop_back();
    EXPECT_EQ(nullptr, device->FindComputeBuffer(7));
}

TEST_F(BuffersMetalTest, RangesPastTheDataAreRefused)
{
    BufferMetal* b = Make(16, 0x10, 0, 3);
    device->UpdateBuffer(b, nullptr, 0);
    // The two mappings are held against the 20-byte chunk: 24 already starts past it, and 8 + 16
    // ends at 24. SetData and GetData count from the data behind the header, so there the limit is
    // 16: 12 + 8 is 20, and 17 starts too far.
    EXPECT_EQ(nullptr, device->BeginBufferWrite(b, 24, 4));
    EXPECT_EQ(nullptr, device->BeginBufferWrite(b, 8, 16));
    const uint8_t data[8] = {};
    device->SetComputeBufferData(b, data, 8, 12);
    uint8_t out[8];
    device->GetComputeBufferData(b, out, 8, 17);
    expectedErrors = {
        "Metal: a buffer write of 4 bytes at 24 is outside the buffer's 20 bytes",
        "Metal: a buffer write of 16 bytes at 8 is outside the buffer's 20 bytes",
        "SetData: 8 bytes at 12 are outside the compute buffer's 16 bytes",
        "GetData: offset 17 is outside the compute buffer's 16 bytes",
    };
}

TEST_F(BuffersMetalTest, DynamicGeometryTakesItsChunksFromTheUploadScratch)
{
    DynamicVBOScratchMemory* memory = nullptr;
    GfxBuffer* buffer = device->CreateDynamicVBOBuffer(memory, 4096, kGfxBufferTargetVertex, 0);
    ASSERT_NE(nullptr, buffer);
    ASSERT_NE(nullptr, memory);
    buffers.push_back(buffer);
    BufferMetal* b = static_cast<BufferMetal*>(buffer);
    EXPECT_EQ(0u, buffer->GetSize()); // nothing until a chunk is taken
    EXPECT_FALSE(b->OwnsStorage());
    memory->AcquireChunk(buffer, 100);
    EXPECT_EQ(100u, buffer->GetSize());
    EXPECT_EQ("ScratchBuffer0_0", b->GetAllocation().buffer->label());
    // After the frame's constant-buffer block (256 KiB) in the same chunk.
    const uint32_t first = b->GetAllocation().offset;
    EXPECT_EQ(256u * 1024u, first);
    memory->AcquireChunk(buffer, 100);
    // The first chunk's 100 bytes round up to the next multiple of 64, which is 128.
    EXPECT_EQ(first + 128u, b->GetAllocation().offset); // 64-byte aligned after the first
    // The chunk memory belongs to the test, unlike the buffer, which is on the fixture's list.
    TRELM_DELETE(memory, kMemGfxDevice);
}
