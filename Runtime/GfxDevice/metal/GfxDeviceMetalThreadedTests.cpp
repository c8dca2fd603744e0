// The Metal device behind the threaded client, its commands replayed on the render thread.
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxMetalDeviceHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"

#include <atomic>

namespace
{
    std::atomic<bool> s_ProbeDestroyed{false};
    std::atomic<int> s_AliveInCommand{-1};

    class Probe : public NSObject
    {
    protected:
        ~Probe() override { s_ProbeDestroyed = true; }
    };

    void AutoreleaseInCommand(GfxDevice*, int onRenderThread)
    {
        if (onRenderThread == 0)
            return;
        s_ProbeDestroyed = false;
        (new Probe())->autorelease();
        s_AliveInCommand = s_ProbeDestroyed ? 0 : 1;
    }

    class GfxDeviceMetalThreadedTest : public MetalDeviceTestFixture
    {
    protected:
        void MakeThreadedDevice()
        {
            InstallGfxDeviceMetal();
            SetGfxThreadingMode(kGfxThreadingModeThreaded);
            client = CreateGfxDevice(GfxDeviceRenderer::kMetal, 0);
            ASSERT_NE(nullptr, client);
            SetGfxDevice(client);
        }
        void DestroyThreadedDevice()
        {
            StopGfxDeviceWorkerThread();
            DestroyGfxDevice();
            SetGfxMetalDeviceHooks({});
            SetGfxThreadingMode(kGfxThreadingModeDirect);
            client = nullptr;
        }
        void TearDown() override
        {
            if (client != nullptr)
                DestroyThreadedDevice();
            MetalDeviceTestFixture::TearDown();
        }
        // Every command written so far has been replayed.
        void Sync()
        {
            client->AcquireThreadOwnership();
            client->ReleaseThreadOwnership();
        }

        GfxDevice* client = nullptr;
    };
}

TEST_F(GfxDeviceMetalThreadedTest, EachReplayedCommandRunsInItsOwnAutoreleasePool)
{
    MakeThreadedDevice();
    s_AliveInCommand = -1;
    client->RunWithDevice(&AutoreleaseInCommand);
    Sync();
    EXPECT_EQ(1, s_AliveInCommand.load()); // kept by the pool while the command ran
    EXPECT_TRUE(s_ProbeDestroyed);        // released when the command ended
}

TEST_F(GfxDeviceMetalThreadedTest, FramesOnTheRenderThreadMadeAndDestroyedTwice)
{
    for (int round = 0; round < 2; ++round)
    {
        MakeThreadedDevice();
        const int32_t first = GetMetalCurrentFrame();
        for (int frame = 0; frame < 6; ++frame)
        {
            client->BeginFrame();
            client->PresentFrame();
            client->EndFrame();
        }
        Sync();
        EXPECT_EQ(first + 6, GetMetalCurrentFrame());
        EXPECT_EQ(6, s_Presents - 6 * round);
        DestroyThreadedDevice();
        EXPECT_EQ(nullptr, GetGfxDeviceMetal());
    }
}
