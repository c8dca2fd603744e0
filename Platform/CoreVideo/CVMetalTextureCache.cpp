/*
 * Wraps a pixel buffer's IOSurface in a Metal texture after checking that the two describe the
 * same pixels. Creation clears the out pointer first, so a refused call leaves null there, and the
 * checks run before the device is asked for anything. The finished wrapper owns the texture and
 * holds a reference to its cache.
 */
#include "Platform/CoreVideo/CVMetalTextureCache.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLResource.h"

#include <new>

CVReturn CVMetalTextureCacheCreate(CFAllocatorRef, NSDictionary*, MTLDevice* device, NSDictionary*, CVMetalTextureCache** out)
{
    *out = nullptr;
    if (device == nullptr)
        return kCVReturnInvalidArgument;
    CVMetalTextureCache* cache = new (std::nothrow) CVMetalTextureCache(device);
    if (cache == nullptr)
        return kCVReturnAllocationFailed;
    *out = cache;
    return kCVReturnSuccess;
}

CVReturn CVMetalTextureCacheCreateTextureFromImage(CFAllocatorRef, CVMetalTextureCache* cache, CVImageBufferRef image, NSDictionary*,
    MTLPixelFormat pixelFormat, size_t width, size_t height, size_t planeIndex, CVMetalTexture** out)
{
    *out = nullptr;
    if (cache == nullptr || image == nullptr)
        return kCVReturnInvalidArgument;
    IOSurface* surface = image->iosurface();
    if (surface == nullptr)
        return kCVReturnPixelBufferNotMetalCompatible;
    const MTLPixelFormatInfo* info = MTLPixelFormatGetInfo(pixelFormat);
    // The texture reads the surface's bytes in place, with no conversion, so one texel must be
    // exactly one element. R16Float (2 bytes) over a 4-byte BGRA surface is refused, and so are
    // block-compressed and depth formats.
    if (info == nullptr || info->blockWidth != 1 || info->blockHeight != 1 || info->kind == MTLPixelKind::kDepthStencil ||
        info->bytesPerBlock != surface->bytesPerElement())
        return kCVReturnInvalidPixelFormat;
    if (planeIndex != 0 || width != image->width() || height != image->height())
        return kCVReturnInvalidArgument;

    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(pixelFormat, width, height, false);
    descriptor->setUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget);
    MTLTexture* texture = cache->device()->newTextureWithDescriptor(descriptor, surface, 0);
    descriptor->release();
    if (texture == nullptr)
        return kCVReturnError;
    CVMetalTexture* made = new (std::nothrow) CVMetalTexture(cache, texture);
    if (made == nullptr)
    {
        // The wrapper would have adopted this reference. Without a wrapper it has to be released
        // by hand.
        texture->release();
        return kCVReturnAllocationFailed;
    }
    // Counted last, so refused calls do not show in texturesMade().
    cache->m_TexturesMade.fetch_add(1);
    *out = made;
    return kCVReturnSuccess;
}

void CVMetalTextureCacheFlush(CVMetalTextureCache*, uint64_t)
{
    // A texture goes with its last reference; nothing waits in the cache for a flush.
}
