#pragma once
// Decoded video frames turned into textures of the active rendering API through a CoreVideo
// texture cache. The record holds the cache, the texture of the last frame and that frame's
// pixel buffer (retained). A texture handle is the native texture as a pointer-sized value (the
// GL name under OpenGL ES). Main thread.

#include <cstddef>
#include <cstdint>

struct CMVideoSampling
{
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvImageBuffer;
};

// Clears the fields and makes the texture cache.
void CMVideoSampling_Initialize(CMVideoSampling* sampling);
// Releases the image buffer, the texture and the cache (in that order) and clears them.
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// The texture of one decoded image ('BGRA' or 'hdep'), its size through the out arguments; 0
// for another pixel format (printed with its code). Under OpenGL ES the texture filters
// linearly and clamps at its edges, and the caller's texture binding stays.
intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, void* buffer, size_t* width, size_t* height);
// The handle of the last texture made, or 0.
intptr_t CMVideoSampling_LastSampledTexture(CMVideoSampling* sampling);
// How many times CMVideoSampling_SampleBuffer has run in this process (what tests count).
uint64_t CMVideoSampling_SampleCount();
