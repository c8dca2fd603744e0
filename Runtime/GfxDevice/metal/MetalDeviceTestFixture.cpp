#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <string>

MTLRef<MTLDevice> MetalDeviceTestFixture::s_Device;
MTLRef<MTLCommandQueue> MetalDeviceTestFixture::s_Queue;
bool MetalDeviceTestFixture::s_HasDevice = true;
int MetalDeviceTestFixture::s_OSVersion = 110000;
int MetalDeviceTestFixture::s_FramesStarted = 0;
int MetalDeviceTestFixture::s_FramesEnded = 0;
int MetalDeviceTestFixture::s_Presents = 0;

void MetalDeviceTestFixture::SetUp()
{
    s_HasDevice = true;
    s_OSVersion = 110000;
    s_FramesStarted = s_FramesEnded = s_Presents = 0;
    MTLStandInProfile profile;
    profile.sampleCounts = {1, 2, 4, 8};
    UseProfile(profile);
    GfxDeviceMetalPlatformHooks hooks;
    hooks.metalDevice = [] { return s_HasDevice ? s_Device.get() : nullptr; };
    hooks.metalBundle = [] { return MTLFrameworkBundle::metalBundle(); };
    hooks.mainCommandQueue = [] { return s_Queue.get(); };
    hooks.osVersion = [] { return s_OSVersion; };
    hooks.recommendedMemoryMB = [] { return 512; };
    hooks.startFrameRendering = [] { ++s_FramesStarted; };
    hooks.endFrameRendering = [] { ++s_FramesEnded; };
    hooks.present = [](const GfxDeviceStats&) { ++s_Presents; };
    SetGfxDeviceMetalPlatformHooks(hooks);
}

void MetalDeviceTestFixture::TearDown()
{
    // Comes first: a GPU that a test left paused could keep the device's destruction or the idle
    // wait below from ending.
    MTLStandInResumeGPU();
    DestroyDevice();
    MTLStandInWaitForIdleGPU();
    SetGfxDeviceMetalPlatformHooks({});
    GetMetalGlobals().device.reset();
    s_Queue.reset();
    s_Device.reset();
    MTLStandInSetProfile(MTLStandInProfile());
    // Compared last, so errors logged while the device is destroyed count too.
    EXPECT_EQ(expectedErrors, log.Errors());
}

void MetalDeviceTestFixture::UseProfile(const MTLStandInProfile& profile)
{
    // The profile must be set before the device is created from it; the queue belongs to that
    // device, so both are replaced together.
    MTLStandInSetProfile(profile);
    s_Device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
    s_Queue = MTLRef<MTLCommandQueue>::Adopt(s_Device->newCommandQueue());
}

GfxDeviceMetal* MetalDeviceTestFixture::MakeDevice()
{
    device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    return device;
}

void MetalDeviceTestFixture::DestroyDevice()
{
    if (device == nullptr)
        return;
    TRELM_DELETE(device, kMemGfxDevice);
    // Cleared so that TearDown's call does nothing after a test destroyed the device itself.
    device = nullptr;
}

void MetalDeviceTestFixture::FinishGPUAndWait()
{
    device->FinishGPU();
    MTLStandInWaitForIdleGPU();
}

void MetalDeviceTestFixture::ExpectCompiledAndPrintedOnce(const char* error, const std::function<void()>& use)
{
    MTLStandInFaults faults;
    faults.compileError = error;
    MTLStandInSetFaults(faults);
    ConsoleCapture console;
    const int compiles = MTLStandInSelectorCount("newLibraryWithSource:options:error:");
    for (int time = 0; time < 3; ++time)
        use();
    // Cleared before the checks, because a failing ASSERT returns from here at once.
    MTLStandInSetFaults({});
    EXPECT_EQ(compiles + 1, MTLStandInSelectorCount("newLibraryWithSource:options:error:"));
    const std::string text = console.Text();
    // Needed before the next check: for a text that is absent, find and rfind would both give npos
    // and compare equal.
    ASSERT_NE(std::string::npos, text.find(error));
    EXPECT_EQ(text.find(error), text.rfind(error)) << "printed once";
}
