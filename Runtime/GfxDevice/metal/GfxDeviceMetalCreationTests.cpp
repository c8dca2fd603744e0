/*
 * Takes the Metal device through its life cycle: no platform device, creation and destruction with
 * plug-in events, plug-in interfaces registered once, descriptor classes looked up by name, and
 * start-up through the device table. Most of the work goes through the fixture's MakeDevice and
 * DestroyDevice, with GetGfxDeviceMetal showing which device is current. Hooks, callbacks and the
 * class table outlive a single device, so the tests that call InstallGfxDeviceMetal end by setting
 * empty device hooks, and the event recorder is unregistered before its log is compared.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLFramework.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxMetalDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Misc/Plugins/Plugins.h"

#include <vector>

namespace
{
    // At namespace scope because the recorder is registered as a plain function pointer, which can
    // carry no state of its own.
    std::vector<int> s_DeviceEvents;
    void RecordDeviceEvent(int event) { s_DeviceEvents.push_back(event); }

    class GfxDeviceMetalCreationTest : public MetalDeviceTestFixture
    {
    };
}

TEST_F(GfxDeviceMetalCreationTest, NoPlatformDeviceMakesNoDevice)
{
    // Stays false through both attempts below, the direct one and the one through renderer
    // start-up.
    s_HasDevice = false;
    EXPECT_EQ(nullptr, MakeDevice());
    EXPECT_EQ(nullptr, GetGfxDeviceMetal());
    // Start-up for renderer 16 then fails: no device, none current.
    InstallGfxDeviceMetal();
    EXPECT_EQ(nullptr, InitializeGfxDeviceForRenderer(GfxDeviceRenderer::kMetal));
    EXPECT_FALSE(IsGfxDeviceValid());
    SetGfxMetalDeviceHooks({});
}

TEST_F(GfxDeviceMetalCreationTest, MadeAndDestroyedTwiceWithItsPluginEvents)
{
    GlobalCallbacks::Get().GraphicsDeviceEvent().Register(&RecordDeviceEvent);
    s_DeviceEvents.clear();
    // The second round shows that destruction leaves nothing behind that stops a new device or
    // swallows its events, hence the expected log of initialize, shutdown, initialize, shutdown.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_NE(nullptr, MakeDevice());
        EXPECT_EQ(device, GetGfxDeviceMetal());
        EXPECT_EQ(GfxDeviceRenderer::kMetal, device->GetRenderer());
        EXPECT_EQ(16u, GetCurrentPluginRendererType());
        EXPECT_EQ(4, device->GetMaxFramesInFlight());
        EXPECT_TRUE(device->GetBackBufferColorSurface()->backBuffer);
        EXPECT_TRUE(device->GetBackBufferColorSurface()->colorSurface);
        EXPECT_FALSE(device->GetBackBufferDepthSurface()->colorSurface);
        // Work in flight at destruction completes first.
        device->GetCommandBuffer(true);
        device->MetalSubmitFrame();
        DestroyDevice();
        EXPECT_EQ(nullptr, GetGfxDeviceMetal());
    }
    GlobalCallbacks::Get().GraphicsDeviceEvent().Unregister(&RecordDeviceEvent);
    EXPECT_EQ((std::vector<int>{kGfxDeviceEventInitialize, kGfxDeviceEventShutdown, kGfxDeviceEventInitialize, kGfxDeviceEventShutdown}), s_DeviceEvents);
    // Each round submits a frame just before its device goes, so a count of zero shows that both
    // were completed and not dropped.
    EXPECT_EQ(0, MTLStandInPendingBuffers());
}

// The platform's Metal interfaces reach the plug-in registry once, with the first device.
TEST_F(GfxDeviceMetalCreationTest, ThePluginInterfacesAreRegisteredOnce)
{
    // Static, so that the lambda below can count without capturing anything.
    static int s_Registrations = 0;
    GfxDeviceMetalPlatformHooks hooks = GetGfxDeviceMetalPlatformHooks();
    hooks.registerPluginInterfaces = [] { ++s_Registrations; };
    SetGfxDeviceMetalPlatformHooks(hooks);
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_NE(nullptr, MakeDevice());
        DestroyDevice();
    }
    EXPECT_EQ(1, s_Registrations);
}

TEST_F(GfxDeviceMetalCreationTest, LooksTheDescriptorClassesUpByName)
{
    MTLStandInRemoveClass("MTLSamplerDescriptor");
    ASSERT_NE(nullptr, MakeDevice());
    // Restoring the class does not fill its entry: the lookup happened while the device was made,
    // so the sampler class stays null and MetalNewObject returns null for it.
    MTLStandInRestoreClasses();
    const MetalGlobals& globals = GetMetalGlobals();
    for (int i = 0; i < kMetalClassCount; ++i)
        EXPECT_EQ(i == kMetalSamplerDescriptor, globals.classes[i] == nullptr) << kMetalClassNames[i];
    EXPECT_EQ(nullptr, MetalNewObject<MTLSamplerDescriptor>(kMetalSamplerDescriptor));
    MTLRef<MTLTextureDescriptor> texture = MTLRef<MTLTextureDescriptor>::Adopt(MetalNewObject<MTLTextureDescriptor>(kMetalTextureDescriptor));
    EXPECT_TRUE(texture);
}

TEST_F(GfxDeviceMetalCreationTest, StartsThroughTheDeviceTableForRenderer16)
{
    InstallGfxDeviceMetal();
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    GfxDevice* made = CreateGfxDevice(GfxDeviceRenderer::kMetal, 0);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(GetGfxDeviceMetal(), made);
    DestroyBackendDevice();
    EXPECT_EQ(nullptr, GetGfxDeviceMetal());
    SetGfxMetalDeviceHooks({});
}
