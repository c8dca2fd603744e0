/*
 * Holds the installed decoder in one atomic pointer and forwards decode calls to it; installing
 * hooks with a null decoder makes later calls return false.
 */
#include "Runtime/Graphics/Image/NativeTextureDecoder.h"

#include "Runtime/Graphics/Image/ImageHooks.h"

#include <atomic>

namespace
{
    using Decoder = decltype(ImageHooks::decodeNativeTexture);
    std::atomic<Decoder> g_Decoder{nullptr};
}

void SetImageHooks(const ImageHooks& hooks)
{
    g_Decoder.store(hooks.decodeNativeTexture, std::memory_order_release);
}

bool DecodeNativeTexture(int sourceFormat, int destinationFormat, int width, int height, const uint8_t* source, size_t sourceSize,
    int destinationWidth, int destinationHeight, uint8_t* destination)
{
    // Loaded once, so the null test and the call use the same pointer even when SetImageHooks runs
    // in between.
    const Decoder decoder = g_Decoder.load(std::memory_order_acquire);
    return decoder != nullptr &&
           decoder(sourceFormat, destinationFormat, width, height, source, sourceSize, destinationWidth, destinationHeight, destination);
}
