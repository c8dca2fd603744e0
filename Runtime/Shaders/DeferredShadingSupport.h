#pragma once
// Whether the device can draw deferred shading: the four G-buffer targets bound at once and a
// depth texture the lights read. Shaders build their "DEFERRED" passes only then, and cameras
// take rendering path 3 only then.

#include "Runtime/GfxDevice/GraphicsCaps.h"

inline bool DeviceSupportsDeferredShading()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.maxRenderTargets >= 4 && caps.hasRenderToDepthTexture;
}
