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

bool DecodeNativeTexture(int sourceFormat, int destinationFormat, int width, int height, const void* source, int destinationWidth,
    int destinationHeight, void* destination)
{
    const NativeTextureDecoder decoder = g_Decoder.load(std::memory_order_acquire);
    return decoder != nullptr && decoder(sourceFormat, destinationFormat, width, height, source, destinationWidth, destinationHeight, destination);
}
