// The Metal device behind the threaded client, its commands replayed on the render thread.
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxMetalDeviceHooks.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <atomic>
#include <vector>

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

// While the render thread owns the device, a buffer made for threaded mapping is written from
// the main thread straight into its storage; any other buffer's write is staged and shipped.
TEST_F(GfxDeviceMetalThreadedTest, ThreadedMappingBuffersAreWrittenInPlaceFromTheMainThread)
{
    MakeThreadedDevice();
    for (uint32_t usage : {kBufferUsageThreadedMapping, 0u})
    {
        SCOPED_TRACE(usage);
        GfxBufferDesc desc;
        desc.size = 16, desc.target = kGfxBufferTargetVertex, desc.usage = usage;
        GfxBuffer* buffer = client->CreateBuffer(desc);
        ASSERT_NE(nullptr, buffer);
        // Its storage is made by the render thread; the mapping waits for it.
        client->UpdateBuffer(buffer, nullptr, 0);
        uint8_t* mapped = static_cast<uint8_t*>(client->BeginBufferWrite(buffer, 0, 16));
        ASSERT_NE(nullptr, mapped);
        std::vector<uint8_t> written(16);
        for (int i = 0; i < 16; ++i)
            mapped[i] = written[i] = uint8_t(usage * 16 + i + 1);
        client->EndBufferWrite(buffer, 16);
        Sync();
        const MetalBufferAllocation& allocation = static_cast<BufferMetal*>(buffer)->GetAllocation();
        const uint8_t* stored = static_cast<const uint8_t*>(allocation.contents) + allocation.offset;
        EXPECT_EQ(written, std::vector<uint8_t>(stored, stored + 16));
        EXPECT_EQ(usage == kBufferUsageThreadedMapping, mapped == stored) << "written in place";
        client->DeleteBuffer(buffer);
    }
}

// The device's render passes are its own: behind the client they reach it whole on the render
// thread (its subpass remaps need them), not as the emulation's target changes.
TEST_F(GfxDeviceMetalThreadedTest, RenderPassesReachTheDeviceWhole)
{
    MakeThreadedDevice();
    RenderSurfaceBase* color = client->CreateRenderSurfaceColor(TextureID(0), 16, 16, 1, 1, 2, int(kFormatRGBA8_UNorm), 0);
    ASSERT_NE(nullptr, color);
    RenderPassSetup pass;
    pass.attachments.resize_initialized(1);
    pass.attachments[0].surface = color;
    pass.subpasses.resize_initialized(2);
    pass.subpasses[0].colors.push_back(0);
    pass.subpasses[1].colors.push_back(0);
    client->BeginRenderPassChecked(pass);
    client->NextSubPassChecked();
    Sync();
    GfxDeviceMetal* metal = GetGfxDeviceMetal();
    ASSERT_NE(nullptr, metal);
    EXPECT_EQ(1, metal->GetCurrentSubPass());
    client->EndRenderPassChecked();
    Sync();
    EXPECT_EQ(-1, metal->GetCurrentSubPass());
    client->ReleaseRenderSurfaceData(&color);
    Sync();
}
