#pragma once
// The textures of the Metal device's render surfaces: made by the surface's description (size,
// samples, mipmaps, sRGB, random write, memoryless, heaps for dynamically scaled surfaces),
// their resolve and stencil companions, entered in the texture map under the surface's ID,
// released, and made again at a new scale. Device thread.

#include "Platform/Metal/MTLPixelFormat.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

#include <cstdint>

class MetalTextures;

// The pixel format of a colour surface of a graphics format (through its render-texture format,
// else the texture format it uploads as; invalid for formats without a colour texture), and of
// a depth format (0 none, 2 with
// stencil, any other depth only).
MTLPixelFormat GetMetalColorSurfaceFormat(uint32_t graphicsFormat, bool sRGB);
MTLPixelFormat GetMetalDepthSurfaceFormat(int depthFormat);
// The requested samples held to 1-4, and 4 where the device does not take that count.
void ClampSurfaceSampleCount(RenderSurfaceMetal& surface);
// New textures at width x height (0: the surface's size). False when a texture the surface
// needs was not made (left null); a surface without textures of its own makes none.
bool CreateColorTextures(MetalTextures& textures, RenderSurfaceMetal& surface, uint32_t format, int width, int height);
bool CreateDepthTextures(MetalTextures& textures, RenderSurfaceMetal& surface, int depthFormat, int width, int height);
void ReleaseSurfaceTextures(RenderSurfaceMetal& surface);
void ReleaseSurfaceHeaps(RenderSurfaceMetal& surface);
// The texture ID's entry, the heaps and the textures.
void DestroySurfacePlatform(MetalTextures& textures, RenderSurfaceMetal& surface);
// The scaled size (ceil of size x scale); whether it differs from the stored one.
bool ScaledSurfaceSize(const RenderSurfaceMetal& surface, float x, float y, int& width, int& height);
// The textures again at the stored scaled size, labels kept, cleared by the next pass.
void RecreateScaledSurface(MetalTextures& textures, RenderSurfaceMetal& surface);
