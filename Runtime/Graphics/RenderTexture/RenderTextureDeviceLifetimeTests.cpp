// The render-texture layer's part of device start-up and shut-down: the fence pool lives exactly
// as long as a device whose capabilities report fences, and the back buffer is the first target.

#include "Runtime/Graphics/RenderTexture/RenderTextureDeviceLifetime.h"

#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/GfxDevice/GfxDeviceLifetimeHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxNullDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
    // Capabilities, boot config, threading mode and both hook sets are process-wide, so the
    // fixture puts them back after each test.
    class RenderTextureDeviceLifetimeTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Copied before the test overwrites hasGPUFences; TearDown writes the whole struct
            // back.
            m_SavedCaps = GetGraphicsCaps();
            GetBootConfigData().Clear();
            GetBootConfigData().Set("force-gfx-direct", nullptr);
            InstallRecordingGfxDeviceCreator();
            // Must precede device creation, because DeviceMade is reached only through the
            // installed hooks.
            InstallRenderTextureDeviceLifetime();
        }
        void TearDown() override
        {
            // Runs while the lifetime hooks are still set, so a device left behind by a failed
            // assertion still gets its deviceDestroyed call.
            DestroyGfxDevice();
            CleanupGPUFences();
            SetGfxDeviceLifetimeHooks(GfxDeviceLifetimeHooks());
            SetGfxNullDeviceHooks({});
            GetBootConfigData().Clear();
            SetGfxThreadingMode(kGfxThreadingModeDirect);
            GetGraphicsCaps() = m_SavedCaps;
        }
        GraphicsCaps m_SavedCaps;
    };

    TEST_F(RenderTextureDeviceLifetimeTests, TheFencePoolFollowsTheDeviceWhenTheCapabilitiesReportFences)
    {
        for (bool fences : { true, false })
        {
            // Set before the device is made, since DeviceMade reads it then to decide whether to
            // build the pool.
            GetGraphicsCaps().hasGPUFences = fences;
            GfxDevice* device = InitializeGfxDeviceForRenderer(GfxDeviceRenderer::kNull);
            ASSERT_NE(nullptr, device);
            const RecordingGfxDevice& recording = static_cast<const RecordingGfxDevice&>(*device);
            // DeviceMade calls SetActive(nullptr) outside its fence check, so one call is expected
            // in both passes.
            EXPECT_EQ(1, recording.Count("SetRenderTargetsImpl")) << "the back buffer made active";
            EXPECT_EQ(nullptr, RenderTexture::GetActive());
            GPUFence* fence = CreateGPUFence(0);
            // With fences false InitializeGPUFences is skipped, and creation must give null.
            EXPECT_EQ(fences, fence != nullptr);
            if (fence != nullptr)
                ReleaseGPUFence(fence); // the pending queue's reference goes with the pool
            DestroyGfxDevice();
            // The deviceDestroyed hook is CleanupGPUFences, so even the pass that had a pool must
            // now get null.
            EXPECT_EQ(nullptr, CreateGPUFence(0)) << "fences " << fences;
        }
    }
}
