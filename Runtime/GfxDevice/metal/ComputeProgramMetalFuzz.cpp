// libFuzzer target: a compute blob from shader data becomes a Metal compute program on the Metal
// device (the library bytes compiled by the stand-in, the thread-group size read from the last
// 12 bytes). Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFramework.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"

#include <cstdint>

namespace
{
    MTLDevice* s_Device = nullptr;
    MTLCommandQueue* s_Queue = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GfxDeviceMetal* device = [] {
        s_Device = MTLCreateSystemDefaultDevice();
        s_Queue = s_Device->newCommandQueue();
        GfxDeviceMetalPlatformHooks hooks;
        hooks.metalDevice = [] { return s_Device; };
        hooks.metalBundle = [] { return MTLFrameworkBundle::metalBundle(); };
        hooks.mainCommandQueue = [] { return s_Queue; };
        hooks.osVersion = [] { return 110000; };
        SetGfxDeviceMetalPlatformHooks(hooks);
        return static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    }();
    if (device == nullptr)
        return 0;
    ComputeProgramHandle program = device->CreateComputeProgram(data, size, "Fuzz");
    device->DestroyComputeProgram(program);
    return 0;
}
