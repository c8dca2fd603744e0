// libFuzzer target: the frame a display plug-in populates, as the engine reads it. The input's
// bytes are the plug-in's XRNextFrame (zero-padded or cut to its size) and the rendering caps it
// answers at its start; the frame reaches the main thread through the display's buffers and every
// VR device question the bridge answers without a camera is asked of it, for eyes and nodes
// inside and outside the passes. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
    XRNextFrame s_Frame;
    XRRenderingCaps s_Caps;

    int32_t Initialize(XRSubsystemHandle, void*) { return 0; }
    int32_t Start(XRSubsystemHandle, void*) { return 0; }
    void Stop(XRSubsystemHandle, void*) {}
    void Shutdown(XRSubsystemHandle, void*) {}

    int32_t GraphicsStart(XRSubsystemHandle, void*, XRRenderingCaps* caps)
    {
        *caps = s_Caps;
        return 0;
    }
    int32_t Populate(XRSubsystemHandle, void*, const XRFrameHints*, XRNextFrame* frame)
    {
        *frame = s_Frame;
        return 0;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    memset(&s_Frame, 0, sizeof(s_Frame));
    memset(&s_Caps, 0, sizeof(s_Caps));
    memcpy(&s_Frame, data, std::min(size, sizeof(s_Frame)));
    if (size > sizeof(s_Frame))
        memcpy(&s_Caps, data + sizeof(s_Frame), std::min(size - sizeof(s_Frame), sizeof(s_Caps)));

    static XRDisplaySubsystemDescriptor descriptor;
    descriptor.provider.descriptor = &descriptor;
    descriptor.provider.lifecycle = XRLifecycleProvider{nullptr, &Initialize, &Start, &Stop, &Shutdown};
    {
        XRDisplaySubsystem display;
        display.descriptor = &descriptor;
        const XRDisplayGraphicsProvider graphics = {nullptr, &GraphicsStart, nullptr, &Populate, nullptr};
        display.RegisterGraphicsProvider(&graphics);
        if (display.Initialize() != 0 || display.Start() != 0)
            return 0;
        XRFrameHooks::Get().RaiseFrameStarted();
        if (IVRDevice* device = GetIVRDevice())
        {
            for (int32_t eye = -1; eye <= 5; ++eye)
            {
                device->GetEyeTexture(eye);
                device->GetEyeTextureAt(eye);
                device->GetNodePosition(eye);
                device->GetNodeRotation(eye);
            }
            device->GetStereoRenderingSetting();
            device->IsSinglePassLayout();
            device->DefaultFalseB();
            device->GetEyeViewport(0);
            device->GetEyeTextureDesc();
            device->GetEyeAspect(Rectf(0, 0, 1, 1), 0, 0);
            device->OwnsPresent();
        }
        XRFrameHooks::Get().RaiseFrameComplete();
        XRFrameHooks::Get().RaisePostPresent();
        display.Shutdown();
    }
    IVRDeviceShim::Destroy();
    XRFrameHooks::Destroy();
    return 0;
}
