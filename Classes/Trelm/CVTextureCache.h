#pragma once
// CoreVideo texture caches for the rendering surfaces and the video player: a cache on the
// engine's Metal device or the main display's OpenGL ES context (by the selected rendering API),
// textures made from pixel buffers through it, and BGRA pixel buffers for a readable target. The
// caller owns what each call makes (CFRelease). Failures print to standard output and give null.
// Main thread.

#include <cstddef>
#include <cstdint>

// Null when the cache cannot be made ("Error at CVOpenGLESTextureCacheCreate: %d").
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
// A texture of the 'BGRA' image: Metal, the main display's colour format; OpenGL ES, GL_RGBA
// internal, GL_BGRA_EXT data.
void* CreateBGRA32TextureFromCVTextureCache(void* cache, void* image, size_t width, size_t height);
// A one-channel 16-bit float texture of the 'hdep' image (Metal's R16Float, the ES 3 or the
// ES 2 form).
void* CreateHalfFloatTextureFromCVTextureCache(void* cache, void* image, size_t width, size_t height);
// The GL name; fatal under Metal.
unsigned GetGLTextureFromCVTextureCache(void* texture);
// The Metal texture; fatal under OpenGL ES.
void* GetMetalTextureFromCVTextureCache(void* texture);
// The native texture as a pointer-sized value (the Metal texture, or the GL name widened).
uintptr_t GetTextureFromCVTextureCache(void* texture);
// A 'BGRA' pixel buffer for the active API; null without a message when it cannot be made.
void* CreatePixelBufferForCVTextureCache(size_t width, size_t height);
// The pixel buffer (stored through pixelBuffer) and a texture over it.
void* CreateReadableRTFromCVTextureCache(void* cache, size_t width, size_t height, void** pixelBuffer);
