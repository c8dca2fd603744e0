#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
    GfxDevicePlatformCalls s_PlatformCalls;
}

void SetGfxDevicePlatformCalls(const GfxDevicePlatformCalls& calls)
{
    s_PlatformCalls = calls;
}

const GfxDevicePlatformCalls& GetGfxDevicePlatformCalls()
{
    return s_PlatformCalls;
}

int GfxRendererForAPI(int api)
{
    switch (api)
    {
        case 2: return kGfxRendererOpenGLES20;
        case 3: return kGfxRendererOpenGLES3x;
        case 4: return kGfxRendererMetal;
        default: return 0;
    }
}

GfxDevice* CreateGfxDevice()
{
    const int api = s_PlatformCalls.renderingAPI != nullptr ? s_PlatformCalls.renderingAPI() : 0;
    return CreateGfxDeviceForRenderer(GfxRendererForAPI(api));
}

GfxDevice* CreateGfxDeviceForRenderer(int renderer)
{
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x)
        return nullptr;
    // The main display's set-up makes its context current; its result is not needed here.
    if (s_PlatformCalls.renderingSetupMain != nullptr)
        s_PlatformCalls.renderingSetupMain(renderer == kGfxRendererOpenGLES20 ? 2 : 3);
    GfxDeviceGLES* device = TRELM_NEW(GfxDeviceGLES, kMemGfxDevice)(renderer);
    if (device == nullptr)
        return nullptr;
    device->SetCurrentContext(s_PlatformCalls.currentContext != nullptr ? s_PlatformCalls.currentContext() : nullptr);
    SetGfxDevice(device);
    if (s_PlatformCalls.notifyGfxInited != nullptr)
        s_PlatformCalls.notifyGfxInited();
    return IsGfxDeviceValid() ? &GetGfxDevice() : nullptr;
}

void DestroyGfxDevice()
{
    if (!IsGfxDeviceValid())
        return;
    GfxDevice* device = &GetGfxDevice();
    SetGfxDevice(nullptr);
    TRELM_DELETE(device, kMemGfxDevice);
}

GfxDevice& GetBackendDevice()
{
    return GetGfxDevice();
}
