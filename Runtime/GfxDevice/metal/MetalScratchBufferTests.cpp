#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"

#include <gtest/gtest.h>

namespace
{
    constexpr uint32_t kMiB = 1u << 20;
    double s_Now = 0.0;
    double TestClock() { return s_Now; }

    class MetalScratchBufferTest : public ::testing::Test
    {
    protected:
        // The GPU is up to date: every frame before the current one completed.
        static void CompleteAll() { GetMetalGlobals().completedFrame.store(GetMetalCurrentFrame()); }
        static void NextFrame() { AdvanceMetalCurrentFrame(); }
        void SetUp() override { CompleteAll(); }

        MTLRef<MTLDevice> device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
        MetalRetiredChunks retired;
    };
}

TEST_F(MetalScratchBufferTest, AllocationsShareTheChunkOfTheirFrame)
{
    MetalScratchBuffer ring(device.get(), 0, 4 * kMiB, 16, 4, 16, &retired, &TestClock);
    MetalBufferAllocation a, b;
    ASSERT_NE(nullptr, ring.Allocate(100, &a, 64));
    ASSERT_NE(nullptr, ring.Allocate(100, &b, 64));
    EXPECT_EQ(0u, a.offset);
    EXPECT_EQ(128u, b.offset);
    EXPECT_EQ(a.buffer.get(), b.buffer.get());
    EXPECT_EQ(GetMetalCurrentFrame(), b.frame);
    EXPECT_EQ(MTLStorageModeShared, MTLStorageMode(a.buffer->storageMode())); // the managed bit goes
    EXPECT_EQ(4 * kMiB, a.buffer->length());
    EXPECT_EQ("ScratchBuffer0_0", a.buffer->label());

    // The next frame moves to another chunk, though this one has room.
    NextFrame();
    MetalBufferAllocation c;
    ring.Allocate(100, &c, 64);
    EXPECT_NE(a.buffer.get(), c.buffer.get());
    EXPECT_EQ(0u, c.offset);
    EXPECT_EQ("ScratchBuffer0_1", c.buffer->label());
}

TEST_F(MetalScratchBufferTest, LargeRequestsGetAChunkOfTheirOwn)
{
    MetalScratchBuffer ring(device.get(), 0, 4 * kMiB, 16, 4, 16, &retired, &TestClock);
    MetalBufferAllocation big;
    ASSERT_NE(nullptr, ring.Allocate(5 * kMiB, &big, 0));
    EXPECT_EQ(8 * kMiB, big.buffer->length());
}

TEST_F(MetalScratchBufferTest, CompletedChunksAreReusedAndAFullRingReplacesItsBuffer)
{
    MetalScratchBuffer gpuOnly(device.get(), 3, 4 * kMiB, 1, 1, 32, &retired, &TestClock);
    MetalBufferAllocation first, second, third;
    gpuOnly.Allocate(64, &first, 0);
    EXPECT_EQ("ScratchBuffer3", first.buffer->label());
    EXPECT_EQ(nullptr, first.contents); // private storage
    MTLBuffer* firstBuffer = first.buffer.get();
    // Completed: the one chunk comes back with its buffer.
    NextFrame();
    CompleteAll();
    gpuOnly.Allocate(64, &second, 0);
    EXPECT_EQ(firstBuffer, second.buffer.get());
    // Still in flight on the next frame: the chunk gets a new buffer rather than waiting.
    NextFrame();
    gpuOnly.Allocate(64, &third, 0);
    EXPECT_NE(firstBuffer, third.buffer.get());
    EXPECT_EQ("ScratchBuffer3", third.buffer->label());
}

TEST_F(MetalScratchBufferTest, TheTargetFollowsTheChunksTakenPerFrame)
{
    MetalScratchBuffer ring(device.get(), 0, 1024, 16, 4, 16, &retired, &TestClock);
    for (int frame = 0; frame < 3; ++frame)
    {
        ring.Allocate(1000, nullptr, 0);
        ring.Allocate(1000, nullptr, 0); // two chunks this frame
        ring.FrameUpdate();
        NextFrame();
        CompleteAll();
    }
    EXPECT_EQ(6u, ring.GetTargetFree());
    // While fewer than six were queued, new chunks were made though completed ones waited:
    // six chunks for two a frame. With six queued, the oldest completed one is reused.
    EXPECT_EQ(5u, ring.GetQueuedCount());
    const MetalScratchChunk* before = ring.GetCurrent();
    ring.Allocate(1000, nullptr, 0);
    EXPECT_EQ(5u, ring.GetQueuedCount());
    EXPECT_NE(before, ring.GetCurrent());
}

TEST_F(MetalScratchBufferTest, RetiredChunksGoOnTenthFramesAndAllAtShutDown)
{
    {
        MetalScratchBuffer ring(device.get(), 0, 1024, 16, 4, 16, &retired, &TestClock);
        ring.Allocate(16, nullptr, 0); // current and in flight at the reset below
    }
    ASSERT_EQ(1u, retired.size());
    while (GetMetalCurrentFrame() % 10 == 0)
        NextFrame();
    ReleaseRetiredChunks(retired, false);
    EXPECT_EQ(1u, retired.size()); // not a tenth frame
    while (GetMetalCurrentFrame() % 10 != 0)
        NextFrame();
    ReleaseRetiredChunks(retired, false);
    EXPECT_EQ(1u, retired.size()); // its frame has not completed
    CompleteAll();
    ReleaseRetiredChunks(retired, false);
    EXPECT_EQ(0u, retired.size());

    {
        MetalScratchBuffer ring(device.get(), 0, 1024, 16, 4, 16, &retired, &TestClock);
        ring.Allocate(16, nullptr, 0);
    }
    ReleaseRetiredChunks(retired, true);
    EXPECT_TRUE(retired.empty());
}

TEST_F(MetalScratchBufferTest, IdleChunksAreTrimmedFromTheSecondCheck)
{
    MetalScratchBuffer ring(device.get(), 0, 1024, 16, 1, 16, &retired, &TestClock);
    // A burst of eight chunks, then one chunk a frame: the target falls to 3 while the chunks
    // made meanwhile stay queued and idle.
    for (int i = 0; i < 8; ++i)
        ring.Allocate(1000, nullptr, 0);
    int frames = 0;
    auto runFrames = [&](int until) {
        for (; frames < until; ++frames)
        {
            ring.FrameUpdate();
            NextFrame();
            CompleteAll();
            ring.Allocate(1000, nullptr, 0);
        }
    };
    runFrames(59);
    EXPECT_EQ(3u, ring.GetTargetFree());
    const size_t queued = ring.GetQueuedCount(); // more while the burst's average fell
    ASSERT_GT(queued, 4u);
    runFrames(60); // the first check: the idle minimum starts at 1
    EXPECT_EQ(queued, ring.GetQueuedCount());
    runFrames(120); // the second: (idle - 1) / 3 chunks go
    EXPECT_EQ(queued - (queued - 1) / 3, ring.GetQueuedCount());
}
