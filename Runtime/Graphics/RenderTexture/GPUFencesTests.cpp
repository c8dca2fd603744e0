// GPU fences: the two references, generations, records returning to their stage's list, and a
// fence the GPU never passes.

#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureTestFixture.h"

namespace
{
    class GPUFencesTests : public RenderTextureTest
    {
    protected:
        void SetUp() override
        {
            RenderTextureTest::SetUp();
            InitializeGPUFences();
        }
        void TearDown() override
        {
            CleanupGPUFences();
            RenderTextureTest::TearDown();
        }
    };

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
}
