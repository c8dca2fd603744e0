/*
 * Makes Metal texture caches and textures, and finds the device and colour format to make them
 * with. Device and format are read through the platform hooks at each call, so a changed hook or
 * surface takes effect on the next one. The two creating functions take everything as arguments
 * and can therefore run without a main display.
 */
#include "Classes/Trelm/CVTextureCacheMetal.h"

#include "Platform/CoreVideo/CVMetalTextureCache.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

#include <cstdio>

MTLDevice* TrelmEngineMetalDevice()
{
    const GfxDeviceMetalPlatformHooks& hooks = GetGfxDeviceMetalPlatformHooks();
    return hooks.metalDevice != nullptr ? hooks.metalDevice() : nullptr;
}

MTLPixelFormat TrelmMainDisplayMetalColorFormat()
{
    const GfxDeviceMetalPlatformHooks& hooks = GetGfxDeviceMetalPlatformHooks();
    // Hook, surface and texture may each be absent, and any gap leads to the default format.
    const RenderSurfaceBase* color = hooks.mainColorSurface != nullptr ? hooks.mainColorSurface() : nullptr;
    // The cast has no check of its own: the hook has to return a Metal surface.
    const MTLTexture* texture = color != nullptr ? static_cast<const RenderSurfaceMetal*>(color)->texture : nullptr;
    return texture != nullptr ? texture->pixelFormat() : MTLPixelFormatBGRA8Unorm;
}

void* CreateCVMetalTextureCache(MTLDevice* device)
{
    CVMetalTextureCache* cache = nullptr;
    // A null device is passed on and comes back as a failure status, which is printed.
    const CVReturn status = CVMetalTextureCacheCreate(kCFAllocatorDefault, nullptr, device, nullptr, &cache);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", status);
        return nullptr;
    }
    return cache;
}

void* CreateCVMetalTextureFromImage(void* cache, void* image, size_t width, size_t height, MTLPixelFormat format)
{
    // No cache was made (that was printed then): nothing to make textures with.
    if (cache == nullptr)
        return nullptr;
    CVMetalTexture* texture = nullptr;
    const CVReturn status = CVMetalTextureCacheCreateTextureFromImage(kCFAllocatorDefault, static_cast<CVMetalTextureCache*>(cache),
        static_cast<CVPixelBuffer*>(image), nullptr, format, width, height, 0, &texture);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    return texture;
}
