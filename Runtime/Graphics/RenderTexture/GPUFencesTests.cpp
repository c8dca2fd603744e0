// GPU fences: the two references, generations, records returning to their stage's list, and a
// fence the GPU never passes.

#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureTestFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <thread>
#include <vector>

namespace
{
    class GPUFencesTests : public RenderTextureTest
    {
    protected:
        void SetUp() override
        {
            RenderTextureTest::SetUp();
            SetRealGfxDevice(&m_Device);
            InitializeGPUFences();
        }
        // Clean-up runs while the fake device is still set, the reverse of the order in SetUp.
        void TearDown() override
        {
            CleanupGPUFences();
            SetRealGfxDevice(nullptr);
            RenderTextureTest::TearDown();
        }
    };

    // The count goes from 2 to 1 when the queue lets go and to 0 with the caller's release, which
    // also clears the device fence. The generation starts at 1 and becomes 2.
    TEST_F(GPUFencesTests, APassedFenceGainsAGenerationAndKeepsTheCallersReference)
    {
        GPUFence* fence = CreateGPUFence(1);
        ASSERT_NE(nullptr, fence);
        EXPECT_EQ(1, fence->stage);
        EXPECT_EQ(2, fence->refCount.load());
        EXPECT_EQ(1u, fence->deviceFence.load());
        ProcessGPUFences();
        EXPECT_EQ(2, fence->generation.load());
        EXPECT_EQ(1, fence->refCount.load());
        EXPECT_EQ(0, GetPendingGPUFenceCount());
        ReleaseGPUFence(fence);
        EXPECT_EQ(0u, fence->deviceFence.load());
        // Back on stage 1's list: the next stage-1 fence is the same record.
        EXPECT_EQ(fence, CreateGPUFence(1));
    }

    // The caller lets go first, so the queue's reference alone keeps the record off the free list.
    // Each of the five calls moves it to the other pending stack with its generation unchanged.
    TEST_F(GPUFencesTests, AFenceTheGPUNeverPassesStaysQueuedWithItsReference)
    {
        m_Device.fencesPass = false;
        GPUFence* fence = CreateGPUFence(0);
        ReleaseGPUFence(fence);
        for (int frame = 0; frame < 5; ++frame)
            ProcessGPUFences();
        EXPECT_EQ(1, GetPendingGPUFenceCount());
        EXPECT_EQ(1, fence->refCount.load());
        EXPECT_EQ(1, fence->generation.load());
        EXPECT_NE(0u, fence->deviceFence.load());
        m_Device.fencesPass = true;
        ProcessGPUFences();
        EXPECT_EQ(0, GetPendingGPUFenceCount());
        EXPECT_EQ(0, fence->refCount.load());
    }

    TEST_F(GPUFencesTests, EmptyListsGrowAndNothingIsMadeBeforeInitialisation)
    {
        std::vector<GPUFence*> fences;
        // Forty is more than the 32 records made up front, so the last eight have to be created on
        // demand.
        for (int i = 0; i < 40; ++i)
            fences.push_back(CreateGPUFence(0));
        for (GPUFence* fence : fences)
            EXPECT_NE(nullptr, fence);
        ProcessGPUFences();
        for (GPUFence* fence : fences)
            ReleaseGPUFence(fence);
        CleanupGPUFences();
        EXPECT_EQ(nullptr, CreateGPUFence(0));
        InitializeGPUFences();
    }

    // A passed fence of the stage with its caller's reference and one more holder's.
    GPUFence* HeldTwice(int stage)
    {
        GPUFence* fence = CreateGPUFence(stage);
        // The queue's reference goes here, 2 to 1, and the extra holder below brings the count
        // back to 2.
        ProcessGPUFences();
        fence->refCount.fetch_add(1, std::memory_order_relaxed);
        return fence;
    }

    TEST_F(GPUFencesTests, TheLastOfTwoHoldersGivesTheDeviceFenceBackOnceAndReturnsTheRecordToItsOwnList)
    {
        for (int stage : { 0, 1 })
        {
            SCOPED_TRACE(stage);
            m_Device.releasedFences = 0;
            GPUFence* fence = HeldTwice(stage);
            const uint64_t deviceFence = fence->deviceFence.load();
            ASSERT_NE(0u, deviceFence);
            // Only takes the count from 2 to 1, so the device fence must stay. The second release
            // reaches 0 and gives it back.
            ReleaseGPUFence(fence);
            EXPECT_EQ(0, m_Device.releasedFences.load());
            EXPECT_EQ(deviceFence, fence->deviceFence.load());
            ReleaseGPUFence(fence);
            EXPECT_EQ(1, m_Device.releasedFences.load());
            EXPECT_EQ(0u, fence->deviceFence.load());
            EXPECT_EQ(stage, fence->stage);
            // Its own stage's list hands it out next, the other stage's does not.
            GPUFence* other = CreateGPUFence(1 - stage);
            EXPECT_NE(fence, other);
            EXPECT_EQ(fence, CreateGPUFence(stage));
            // Lets the queue go of both new fences, so the two releases bring them to 0 and the
            // next stage starts with nothing pending.
            ProcessGPUFences();
            ReleaseGPUFence(other);
            ReleaseGPUFence(fence);
        }
    }

    // Both threads release the same 200 records in the same order, so they are likely to meet on
    // one. Whichever brings a count to 0 returns the record; if both did, the device would see
    // more than 200 releases.
    TEST_F(GPUFencesTests, ReleasesFromTwoThreadsGiveEachDeviceFenceBackOnce)
    {
        constexpr int kFences = 200;
        std::vector<GPUFence*> fences;
        for (int i = 0; i < kFences; ++i)
            fences.push_back(HeldTwice(i % 2));
        // Reset after the set-up, so only the threads' releases are counted.
        m_Device.releasedFences = 0;
        auto releaseAll = [&fences] {
            for (GPUFence* fence : fences)
                ReleaseGPUFence(fence);
        };
        std::thread first(releaseAll);
        std::thread second(releaseAll);
        // Both threads must have finished before the counts are read, or some references could
        // still be held.
        first.join();
        second.join();
        EXPECT_EQ(kFences, m_Device.releasedFences.load());
        for (GPUFence* fence : fences)
        {
            EXPECT_EQ(0, fence->refCount.load());
            EXPECT_EQ(0u, fence->deviceFence.load());
        }
    }
}
