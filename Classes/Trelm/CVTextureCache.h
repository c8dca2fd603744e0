#pragma once
// CoreVideo texture caches for the rendering surfaces and the video player: a cache on the main
// display's OpenGL ES context, textures made from pixel buffers through it, and BGRA pixel
// buffers for a readable target. The caller owns what each call makes (CFRelease). Failures
// print to standard output and give null. Main thread.
//
// The Metal rows exist on the platform only: no Metal texture cache exists on this host, so under
// the Metal API the cache is never made (its creation prints the failure and gives null).

#include <cstddef>
#include <cstdint>

// Null when the cache cannot be made ("Error at CVOpenGLESTextureCacheCreate: %d").
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
// A texture of the 'BGRA' image: GL_RGBA internal, GL_BGRA_EXT data.
void* CreateBGRA32TextureFromCVTextureCache(void* cache, void* image, size_t width, size_t height);
// A one-channel 16-bit float texture of the 'hdep' image (the ES 3 or the ES 2 form).
void* CreateHalfFloatTextureFromCVTextureCache(void* cache, void* image, size_t width, size_t height);
// The GL name; fatal under Metal.
unsigned GetGLTextureFromCVTextureCache(void* texture);
// The Metal texture; fatal under OpenGL ES.
void* GetMetalTextureFromCVTextureCache(void* texture);
// The native texture as a pointer-sized value (the GL name widened).
uintptr_t GetTextureFromCVTextureCache(void* texture);
// A 'BGRA' pixel buffer for the active API; null without a message when it cannot be made.
void* CreatePixelBufferForCVTextureCache(size_t width, size_t height);
// The pixel buffer (stored through pixelBuffer) and a texture over it.
void* CreateReadableRTFromCVTextureCache(void* cache, size_t width, size_t height, void** pixelBuffer);
