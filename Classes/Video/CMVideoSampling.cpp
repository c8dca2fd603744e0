/*
 * Each call to CMVideoSampling_SampleBuffer swaps the record over to a new frame: it keeps the new
 * pixel buffer, drops the old texture and asks the cache for one that matches the pixel format.
 * The handle is then read back through CMVideoSampling_LastSampledTexture.
 * CMVideoSampling_Initialize has to come first, as sampling releases what the fields hold and
 * needs the cache. The sample count is shared by all records.
 */
#include "Classes/Video/CMVideoSampling.h"

#include "Classes/Trelm/CVTextureCache.h"
#include "Classes/TrelmAppController.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <GLES3/gl3.h>

#include <atomic>
#include <cstdio>

namespace
{
    // Relaxed order is enough, because the count guards no other data.
    std::atomic<uint64_t> s_SampleCount{0};

    // Takes the field by reference and clears it, so no record keeps a pointer it has given up.
    void Release(void*& field)
    {
        CFRelease(static_cast<NSObject*>(field));
        field = nullptr;
    }
}

void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    sampling->cvTextureCache = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCache = CreateCVTextureCache();
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    Release(sampling->cvImageBuffer);
    Release(sampling->cvTextureCacheTexture);
    Release(sampling->cvTextureCache);
}

intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, void* buffer, size_t* width, size_t* height)
{
    s_SampleCount.fetch_add(1, std::memory_order_relaxed);
    CVPixelBuffer* image = static_cast<CVPixelBuffer*>(buffer);
    Release(sampling->cvImageBuffer);
    sampling->cvImageBuffer = CFRetain(image);
    *width = CVPixelBufferGetWidth(image);
    *height = CVPixelBufferGetHeight(image);

    if (sampling->cvTextureCacheTexture != nullptr)
    {
        // The texture is released before the flush, since a flush can recycle just those textures
        // that are no longer in use. The cleared field also makes an unexpected format return 0
        // instead of the previous frame's texture.
        Release(sampling->cvTextureCacheTexture);
        FlushCVTextureCache(sampling->cvTextureCache);
    }

    // The type packs four characters, highest byte first, which is why the message shifts by 24,
    // 16 and 8: 'BGRA' is 0x42475241, and its top byte 0x42 is 'B'.
    const OSType format = CVPixelBufferGetPixelFormatType(image);
    if (format == kCVPixelFormatType_32BGRA)
        sampling->cvTextureCacheTexture = CreateBGRA32TextureFromCVTextureCache(sampling->cvTextureCache, image, *width, *height);
    else if (format == kCVPixelFormatType_DepthFloat16)
        sampling->cvTextureCacheTexture = CreateHalfFloatTextureFromCVTextureCache(sampling->cvTextureCache, image, *width, *height);
    else
        std::printf("CMVideoSampling_SampleBuffer: unexpected pixel format '%c%c%c%c'\n", char(format >> 24), char(format >> 16), char(format >> 8), char(format));

    const intptr_t handle = CMVideoSampling_LastSampledTexture(sampling);
    const GfxRenderingAPI api = TrelmSelectedRenderingAPI();
    // Under the other APIs the handle is not a GL name, so no GL call may see it.
    if (handle != 0 && (api == GfxRenderingAPI::kOpenGLES2 || api == GfxRenderingAPI::kOpenGLES3))
    {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, GLuint(handle));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // GL's default minifying filter expects mipmaps; a texture without them would be
        // incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    return handle;
}

intptr_t CMVideoSampling_LastSampledTexture(CMVideoSampling* sampling)
{
    if (sampling->cvTextureCacheTexture == nullptr)
        return 0;
    return intptr_t(GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture));
}

uint64_t CMVideoSampling_SampleCount()
{
    return s_SampleCount.load(std::memory_order_relaxed);
}
