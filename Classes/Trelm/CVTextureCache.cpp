/*
 * Puts one set of untyped calls over the Metal and the OpenGL ES texture caches of CoreVideo. Each
 * call asks for the selected rendering API and casts its void pointers to that API's types, so a
 * cache or texture has to be used under the API it was made with. The usual path is a cache, then
 * a pixel buffer, then a texture over that buffer, then the native texture taken from it. The
 * Metal side is handed to the Metal helpers, while the OpenGL ES side is done here.
 */
#include "Classes/Trelm/CVTextureCache.h"

#include "Classes/Trelm/CVTextureCacheMetal.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/TrelmAppController.h"
#include "Platform/CoreVideo/CVMetalTextureCache.h"
#include "Platform/CoreVideo/CVOpenGLESTextureCache.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSAssertionHandler.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstdio>

namespace
{
    // Stands in the fatal messages where a file name would, giving "path:line: condition".
    const char* const kCVTextureCacheFile = "Classes/Trelm/CVTextureCache";

    bool UsingMetal()
    {
        return TrelmSelectedRenderingAPI() == GfxRenderingAPI::kMetal;
    }

    void* TextureFromImage(void* cache, void* image, size_t width, size_t height, GLint internalFormat, GLenum format, GLenum type)
    {
        // A cache that could not be made was reported at its creation, so this returns null
        // without printing again.
        if (cache == nullptr)
            return nullptr;
        CVOpenGLESTexture* texture = nullptr;
        // The 0 before the out parameter is the plane index: the formats used here keep their
        // pixels in one plane.
        const CVReturn status = CVOpenGLESTextureCacheCreateTextureFromImage(kCFAllocatorDefault, static_cast<CVOpenGLESTextureCache*>(cache),
            static_cast<CVPixelBuffer*>(image), nullptr, GL_TEXTURE_2D, internalFormat, int(width), int(height), format, type, 0, &texture);
        if (status != kCVReturnSuccess)
        {
            std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
            return nullptr;
        }
        return texture;
    }
}

void* CreateCVTextureCache()
{
    if (UsingMetal())
        return CreateCVMetalTextureCache(TrelmEngineMetalDevice());
    CVOpenGLESTextureCache* cache = nullptr;
    // TrelmGetMainGLESContext gives null until the main display has an OpenGL ES surface, so the
    // cache belongs after that surface in the start order.
    const CVReturn status = CVOpenGLESTextureCacheCreate(kCFAllocatorDefault, nullptr, TrelmGetMainGLESContext(), nullptr, &cache);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", status);
        return nullptr;
    }
    return cache;
}

void FlushCVTextureCache(void* cache)
{
    // A flush lets the cache let go of textures that are no longer in use; textures still held by
    // a caller stay valid.
    if (UsingMetal())
        CVMetalTextureCacheFlush(static_cast<CVMetalTextureCache*>(cache), 0);
    else
        CVOpenGLESTextureCacheFlush(static_cast<CVOpenGLESTextureCache*>(cache), 0);
}

void* CreateBGRA32TextureFromCVTextureCache(void* cache, void* image, size_t width, size_t height)
{
    if (UsingMetal())
        return CreateCVMetalTextureFromImage(cache, image, width, height, TrelmMainDisplayMetalColorFormat());
    return TextureFromImage(cache, image, width, height, GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE);
}

void* CreateHalfFloatTextureFromCVTextureCache(void* cache, void* image, size_t width, size_t height)
{
    if (UsingMetal())
        return CreateCVMetalTextureFromImage(cache, image, width, height, MTLPixelFormatR16Float);
    // OpenGL ES 3 takes a sized internal format and its core half-float type. The ES 2 extension
    // uses an unsized format and a type constant with a different value, so the two cannot be
    // swapped.
    if (TrelmSelectedRenderingAPI() == GfxRenderingAPI::kOpenGLES3)
        return TextureFromImage(cache, image, width, height, GL_R16F, GL_RED, GL_HALF_FLOAT);
    return TextureFromImage(cache, image, width, height, GL_RED_EXT, GL_RED_EXT, GL_HALF_FLOAT_OES);
}

unsigned GetGLTextureFromCVTextureCache(void* texture)
{
    // Checked before the cast below, which would otherwise treat a Metal texture object as an
    // OpenGL ES one. The message states the condition that had to hold.
    if (UsingMetal())
        NSAssertionHandler::currentHandler().handleFatalFailure(kCVTextureCacheFile, __LINE__, "TrelmSelectedRenderingAPI() != apiMetal");
    return CVOpenGLESTextureGetName(static_cast<CVOpenGLESTexture*>(texture));
}

void* GetMetalTextureFromCVTextureCache(void* texture)
{
    if (!UsingMetal())
        NSAssertionHandler::currentHandler().handleFatalFailure(kCVTextureCacheFile, __LINE__, "TrelmSelectedRenderingAPI() == apiMetal");
    return CVMetalTextureGetTexture(static_cast<CVMetalTexture*>(texture));
}

uintptr_t GetTextureFromCVTextureCache(void* texture)
{
    // Both branches go through the checked getters, so the result is either a pointer or a widened
    // GL name, according to the API.
    if (UsingMetal())
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture));
    return uintptr_t(GetGLTextureFromCVTextureCache(texture));
}

void* CreatePixelBufferForCVTextureCache(size_t width, size_t height)
{
    NSDictionary* attributes = new NSDictionary(5);
    NSNumber* format = NSNumber::numberWithLongLong(kCVPixelFormatType_32BGRA);
    NSNumber* w = NSNumber::numberWithLongLong((long long)width);
    NSNumber* h = NSNumber::numberWithLongLong((long long)height);
    NSNumber* yes = NSNumber::numberWithBool(true);
    // The empty dictionary is meaningful: the presence of this key asks for IOSurface backing with
    // default properties, which the texture caches need to share the memory.
    NSDictionary* surfaceProperties = new NSDictionary();
    attributes->setObjectForKey(format, kCVPixelBufferPixelFormatTypeKey);
    attributes->setObjectForKey(w, kCVPixelBufferWidthKey);
    attributes->setObjectForKey(h, kCVPixelBufferHeightKey);
    // The buffer is marked for the selected API alone, so it is to be used with a cache of that
    // same API.
    attributes->setObjectForKey(yes, UsingMetal() ? kCVPixelBufferMetalCompatibilityKey : kCVPixelBufferOpenGLESCompatibilityKey);
    attributes->setObjectForKey(surfaceProperties, kCVPixelBufferIOSurfacePropertiesKey);
    // The dictionary holds its own references, so the ones from creation are dropped here.
    for (NSObject* value : { static_cast<NSObject*>(format), static_cast<NSObject*>(w), static_cast<NSObject*>(h), static_cast<NSObject*>(yes),
             static_cast<NSObject*>(surfaceProperties) })
        value->release();
    CVPixelBuffer* buffer = nullptr;
    // On failure buffer stays null, and that null is the result the caller tests.
    CVPixelBufferCreate(kCFAllocatorDefault, width, height, kCVPixelFormatType_32BGRA, attributes, &buffer);
    attributes->release();
    return buffer;
}

// The buffer is stored through pixelBuffer before the texture is tried. If the texture fails, the
// result is null while *pixelBuffer still holds a buffer that the caller has to release.
void* CreateReadableRTFromCVTextureCache(void* cache, size_t width, size_t height, void** pixelBuffer)
{
    *pixelBuffer = CreatePixelBufferForCVTextureCache(width, height);
    if (*pixelBuffer == nullptr)
        return nullptr;
    return CreateBGRA32TextureFromCVTextureCache(cache, *pixelBuffer, width, height);
}
