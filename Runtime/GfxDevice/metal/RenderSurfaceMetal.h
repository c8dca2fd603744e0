#pragma once
// The Metal device's render-surface record: the shared surface description with the textures it
// renders into and resolves into. Plain data, as the device allocates records (zeroed): each
// texture it holds carries one reference, taken and given back by the code that makes and
// destroys the surface's textures. The back-buffer records borrow the display surface's.

#include "Platform/Metal/MTLResource.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <type_traits>

// Flags of a surface the Metal device reads besides RenderSurface.h's: sRGB, shader writes, and
// a multisampled surface bound as such, never resolved into a texture of its own.
constexpr uint32_t kMetalSurfaceSRGB = 0x4;
constexpr uint32_t kMetalSurfaceRandomWrite = 0x10;
constexpr uint32_t kMetalSurfaceNoOwnResolve = 0x4000;
// Discard flags: the multisampled samples need not be kept.
constexpr uint32_t kMetalDiscardSamples = 0x4;

struct RenderSurfaceMetal : RenderSurfaceBase
{
    MTLTexture* texture = nullptr;        // rendered into (the multisampled one of an MSAA surface)
    // Colour: the single-sample resolve texture. Depth: the resolve texture, or the replacement
    // multisampled texture of a discard-samples surface on hardware without memoryless support.
    MTLTexture* resolveTexture = nullptr;
    // Dynamically scaled surfaces: the heaps their textures are made in (one reference each).
    MTLHeap* textureHeap = nullptr;
    MTLHeap* resolveHeap = nullptr;
    // Memory shared with another device that the resolve texture is made over (one reference).
    IOSurface* sharedSurface = nullptr;
    // The contents are undefined: the first pass that loads them clears instead.
    bool needsFirstClear = false;
    // From DiscardContents; kMetalDiscardSamples.
    uint32_t discardFlags = 0;
    // Colour: the graphics format it was made with; depth: the depth format.
    uint32_t format = 0;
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
