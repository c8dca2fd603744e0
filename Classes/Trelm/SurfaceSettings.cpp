/*
 * Gathers quality, player and device settings into the parameters for a rendering surface. Each
 * query reads the engine's state afresh and caches nothing, so a changed setting shows only in
 * parameters built afterwards. The queries that read player settings answer false while there are
 * none.
 */
#include "Classes/Trelm/SurfaceSettings.h"

#include "Classes/Trelm/DisplaySurface.h"

#include "Runtime/Rendering/Cameras/MemorylessDepth.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"

int TrelmQualityAntiAliasing(int defaultValue)
{
    return GetQualitySurfaceAntiAliasing(defaultValue);
}

bool TrelmIsLinearColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetColorSpace() == ColorSpace::Linear;
}

bool TrelmMetalFramebufferOnly()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->metalFramebufferOnly;
}

bool TrelmMetalMemorylessDepth()
{
    // The capability comes first, so the policy is not consulted on a device without memoryless
    // surfaces.
    return GetGraphicsCaps().hasMemorylessSurfaces && ShouldUseMemorylessDepth(GetMemorylessDepthFlag());
}

bool TrelmDisableDepthAndStencilBuffers()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

// Not part of TrelmCurrentSurfaceParams' result, so code that needs it has to ask here.
bool TrelmPreserveFramebufferAlpha()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->preserveFramebufferAlpha;
}

bool TrelmIsWideColorDisplay()
{
    return GetGraphicsCaps().metal.hasWideColor && TrelmMainScreenHasP3Gamut();
}

RenderingSurfaceParams TrelmCurrentSurfaceParams(int renderW, int renderH)
{
    // Zeroes every field first, so one not set below reads as zero rather than garbage.
    RenderingSurfaceParams params = {};
    // The 1 is the fallback without quality settings: one sample a pixel, no multisampling.
    params.msaaSampleCount = TrelmQualityAntiAliasing(1);
    params.renderW = renderW;
    params.renderH = renderH;
    params.srgb = TrelmIsLinearColorSpace();
    params.wideColor = TrelmIsWideColorDisplay() ? 1 : 0;
    params.metalFramebufferOnly = TrelmMetalFramebufferOnly();
    params.metalMemorylessDepth = TrelmMetalMemorylessDepth();
    params.disableDepthAndStencil = TrelmDisableDepthAndStencilBuffers();
    params.useCVTextureCache = 0;
    return params;
}
