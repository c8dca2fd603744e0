#include "Runtime/Graphics/Image/NativeTextureDecoder.h"

#include <atomic>

namespace
{
    std::atomic<NativeTextureDecoder> g_Decoder{nullptr};
}

void SetNativeTextureDecoder(NativeTextureDecoder decoder)
{
    g_Decoder.store(decoder, std::memory_order_release);
}

bool DecodeNativeTexture(int sourceFormat, int destinationFormat, int width, int height, const uint8_t* source, size_t sourceSize,
    int destinationWidth, int destinationHeight, uint8_t* destination)
{
    const NativeTextureDecoder decoder = g_Decoder.load(std::memory_order_acquire);
    return decoder != nullptr &&
           decoder(sourceFormat, destinationFormat, width, height, source, sourceSize, destinationWidth, destinationHeight, destination);
}
