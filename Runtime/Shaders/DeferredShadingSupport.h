#pragma once
// Whether the device can draw the deferred paths. Deferred shading: the four G-buffer targets
// bound at once and a depth texture the lights read (shaders build their "DEFERRED" passes only
// then, and cameras take rendering path 3 only then). The light pre-pass: the depth texture.

#include "Runtime/GfxDevice/GraphicsCaps.h"

inline bool DeviceSupportsDeferredShading()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.maxRenderTargets >= 4 && caps.hasRenderToDepthTexture;
}

inline bool DeviceSupportsLightPrePass()
{
    return GetGraphicsCaps().hasRenderToDepthTexture;
}
