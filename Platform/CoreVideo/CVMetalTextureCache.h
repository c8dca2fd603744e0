#pragma once
// Metal textures made from pixel buffers. As on the platform, a texture shares the memory of
// the buffer's IOSurface: what the CPU writes into the buffer the texture holds, and what the
// GPU renders into the texture the buffer shows. Buffers made without IOSurface properties are
// refused. A texture keeps the memory alive after its buffer is released. The cache keeps no
// textures of its own, so its flush has nothing to give back. Any thread.

#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Metal/MTLResource.h"

#include <atomic>

class CVMetalTexture;

enum : CVReturn
{
    kCVReturnPixelBufferNotMetalCompatible = -6684,
};

class CVMetalTextureCache : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    // Textures made so far (a count tests read).
    uint64_t texturesMade() const { return m_TexturesMade; }

private:
    friend CVReturn CVMetalTextureCacheCreate(CFAllocatorRef, NSDictionary*, MTLDevice*, NSDictionary*, CVMetalTextureCache**);
    friend CVReturn CVMetalTextureCacheCreateTextureFromImage(CFAllocatorRef, CVMetalTextureCache*, CVImageBufferRef, NSDictionary*,
        MTLPixelFormat, size_t, size_t, size_t, CVMetalTexture**);
    explicit CVMetalTextureCache(MTLDevice* device) : m_Device(device) {}

    MTLRef<MTLDevice> m_Device;
    std::atomic<uint64_t> m_TexturesMade{0};
};

class CVMetalTexture : public NSObject
{
public:
    MTLTexture* texture() const { return m_Texture.get(); }

private:
    friend CVReturn CVMetalTextureCacheCreateTextureFromImage(CFAllocatorRef, CVMetalTextureCache*, CVImageBufferRef, NSDictionary*,
        MTLPixelFormat, size_t, size_t, size_t, CVMetalTexture**);
    CVMetalTexture(CVMetalTextureCache* cache, MTLTexture* texture) : m_Cache(cache), m_Texture(MTLRef<MTLTexture>::Adopt(texture)) {}

    MTLRef<CVMetalTextureCache> m_Cache;
    MTLRef<MTLTexture> m_Texture;
};

typedef CVMetalTextureCache* CVMetalTextureCacheRef;
typedef CVMetalTexture* CVMetalTextureRef;

// kCVReturnInvalidArgument for a null device.
CVReturn CVMetalTextureCacheCreate(CFAllocatorRef allocator, NSDictionary* cacheAttributes, MTLDevice* device, NSDictionary* textureAttributes,
    CVMetalTextureCache** out);
// A 2-D texture of width x height (the image's own size) over plane 0 of the image, readable by
// shaders and renderable. Refused with kCVReturnPixelBufferNotMetalCompatible (no IOSurface),
// kCVReturnInvalidPixelFormat (a format whose texels are not the buffer's pixels: one
// uncompressed texel of the same bytes), kCVReturnInvalidArgument (another size or plane) or
// kCVReturnError (the device refused it).
CVReturn CVMetalTextureCacheCreateTextureFromImage(CFAllocatorRef allocator, CVMetalTextureCache* cache, CVImageBufferRef image,
    NSDictionary* textureAttributes, MTLPixelFormat pixelFormat, size_t width, size_t height, size_t planeIndex, CVMetalTexture** out);
inline MTLTexture* CVMetalTextureGetTexture(CVMetalTexture* texture) { return texture->texture(); }
// options: none exist.
void CVMetalTextureCacheFlush(CVMetalTextureCache* cache, uint64_t options);
