#include "Runtime/Graphics/RenderTexture/RenderTextureDeviceLifetime.h"

#include "Runtime/GfxDevice/GfxDeviceLifetimeHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace RenderTextureDeviceLifetime
{
    void DeviceMade()
    {
        if (GetGraphicsCaps().hasGPUFences)
            InitializeGPUFences();
        RenderTexture::SetActive(nullptr);
    }

    // The VR device answers through its eye-surface slot, with the address of a native texture
    // in the flag's place (the XR display's texture manager fills it).
    void* VRSurfaceTexture(const RenderSurfaceBase* surface)
    {
        IVRDevice* vr = GetIVRDevice();
        void* native = nullptr;
        if (vr == nullptr || vr->SubmitEyeSurface(0, surface, reinterpret_cast<bool*>(&native), 0) == 0)
            return nullptr;
        return native;
    }
}

void InstallRenderTextureDeviceLifetime()
{
    GfxDeviceLifetimeHooks hooks;
    hooks.deviceMade = &RenderTextureDeviceLifetime::DeviceMade;
    hooks.deviceDestroyed = &CleanupGPUFences;
    hooks.vrSurfaceTexture = &RenderTextureDeviceLifetime::VRSurfaceTexture;
    SetGfxDeviceLifetimeHooks(hooks);
}
