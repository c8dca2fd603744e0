// libFuzzer target: block data of any size decoded by every software decoder, with the image
// and destination sizes taken from the input. The source is exactly the bytes given and the
// destination exactly dstWidth x dstHeight pixels of the destination format, so a decoder that
// reads past its blocks or writes past its rows stops the run. Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

#include <vector>

namespace
{
    const int kSources[] = { 30, 31, 32, 33, 34, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 66, 67, 68, 69, 70, 71 };
    const int kDestinations[] = { 4, 5, 7, 13, 62, 63, 17, 22, 3, 1 };

    template<typename T, size_t N>
    T Pick(const T (&values)[N], uint8_t selector)
    {
        return values[selector % N];
    }

    // 1..128, so the destinations stay small.
    int Dimension(uint8_t value) { return 1 + value % 128; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int source = Pick(kSources, data[0]);
    const int destination = Pick(kDestinations, data[1]);
    const int width = Dimension(data[2]), height = Dimension(data[3]);
    // Destinations the size of the source or raised to whole blocks, as callers pass them, and
    // sometimes smaller.
    const int dstWidth = Dimension(data[4]), dstHeight = Dimension(data[5]);
    const size_t blockBytes = size - 6;
    const std::vector<uint8_t> blocks(data + 6, data + size);
    const size_t pixelBytes = size_t(GetBytesPerPixelForTextureFormat(destination));
    const size_t dstBytes = size_t(dstWidth) * size_t(dstHeight) * pixelBytes;
    std::vector<uint8_t> pixels(dstBytes);
    DecompressNativeTextureFormat(source, destination, width, height, blocks.data(), blockBytes, dstWidth, dstHeight, pixels.data());
    return 0;
}
