#include "Runtime/Graphics/RenderTexture/RenderTextureDeviceLifetime.h"

#include "Runtime/GfxDevice/GfxDeviceLifetimeHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

namespace RenderTextureDeviceLifetime
{
    void DeviceMade()
    {
        if (GetGraphicsCaps().hasGPUFences)
            InitializeGPUFences();
        RenderTexture::SetActive(nullptr);
    }
}

void InstallRenderTextureDeviceLifetime()
{
    GfxDeviceLifetimeHooks hooks;
    hooks.deviceMade = &RenderTextureDeviceLifetime::DeviceMade;
    hooks.deviceDestroyed = &CleanupGPUFences;
    SetGfxDeviceLifetimeHooks(hooks);
}
