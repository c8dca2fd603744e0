#pragma once
// The Metal device's render-surface record: the shared surface description with the textures it
// renders into and resolves into. Plain data, as the device allocates records (zeroed): each
// texture it holds carries one reference, taken and given back by the code that makes and
// destroys the surface's textures. The back-buffer records borrow the display surface's.

#include "Platform/Metal/MTLResource.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <type_traits>

struct RenderSurfaceMetal : RenderSurfaceBase
{
    MTLTexture* texture = nullptr;        // rendered into (the multisampled one of an MSAA surface)
    // Colour: the single-sample resolve texture. Depth: the resolve texture, or the replacement
    // multisampled texture of a discard-samples surface on hardware without memoryless support.
    MTLTexture* resolveTexture = nullptr;
    // The contents are undefined: the first pass that loads them clears instead.
    bool needsFirstClear = false;
    // From DiscardContents; bit 4: the multisampled samples are not kept.
    uint32_t discardFlags = 0;
    // Colour: the platform's display surface whose drawable this surface renders into, taken
    // once per frame.
    void* displaySurface = nullptr;
    // Depth: the separate stencil attachment and its resolve or replacement texture.
    MTLTexture* stencilTexture = nullptr;
    MTLTexture* stencilResolveTexture = nullptr;
    bool stencilNeedsFirstClear = false;
    // Depth: samples of the replacement texture; 0: the device's default (2).
    int32_t fallbackSampleCount = 0;
};
static_assert(std::is_trivially_copyable_v<RenderSurfaceMetal>, "surface records are plain data");
