#pragma once
// The Metal rows of the CoreVideo texture caches (CVTextureCache.h) on a device and a colour
// format given, and where the application's rows take them from: the engine's Metal device and
// the main display's colour format. Failures print as the OpenGL ES rows do. Main thread.

#include "Platform/Metal/MTLPixelFormat.h"

#include <cstddef>

class MTLDevice;

// The device the platform layer selected for the Metal device (null when none was made).
MTLDevice* TrelmEngineMetalDevice();
// The pixel format of the main display's Metal colour surface; the Metal layer's default
// (BGRA8Unorm) while that surface has no texture.
MTLPixelFormat TrelmMainDisplayMetalColorFormat();

// Null, printing "Error at CVOpenGLESTextureCacheCreate: %d" (the platform's wording under
// either API), when the cache cannot be made on the device (none, for one).
void* CreateCVMetalTextureCache(MTLDevice* device);
// A texture of the given format over plane 0 of the image; null, printing
// "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", when it is refused (null
// without a word when there is no cache).
void* CreateCVMetalTextureFromImage(void* cache, void* image, size_t width, size_t height, MTLPixelFormat format);
