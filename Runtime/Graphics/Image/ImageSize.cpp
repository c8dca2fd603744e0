/*
 * Computes byte counts from a format code and pixel dimensions. CalculateImageSize is the base:
 * block formats count whole blocks, the rest multiply pixels by bytes per pixel. The mip chain
 * functions sum it over halved sizes, and the full chain first derives its level count from the
 * larger side.
 */
#include "Runtime/Graphics/Image/ImageSize.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageInternal.h"

#include <algorithm>

namespace
{
    // A partly covered block counts as a whole one: 13 x 13 with edge 6 gives 3 x 3.
    uint64_t Blocks(int width, int height, int edge) { return uint64_t(ImageInternal::CeilDiv(width, edge) * ImageInternal::CeilDiv(height, edge)); }
}

uint64_t CalculateImageSize(int width, int height, int format)
{
    if (width <= 0 || height <= 0)
        return 0;
    switch (format)
    {
        case 10: case 26: case 34: case 41: case 42: case 45: case 46:
            return Blocks(width, height, 4) * 8;
        case 11: case 12: case 24: case 25: case 27: case 43: case 44: case 47: case 48: case 66:
            return Blocks(width, height, 4) * 16;
        case 30: case 31:
            // An 8 x 4 block takes 8 bytes, so the width rounded up to a multiple of 8 is also the
            // bytes of a block row: 17 x 9 gives 24 x 3 = 72.
            return (uint64_t(std::max(width, 16) + 7) & ~uint64_t(7)) * uint64_t(ImageInternal::CeilDiv(std::max(height, 8), 4));
        case 32: case 33:
            return uint64_t(ImageInternal::CeilDiv(std::max(width, 8), 4) * ImageInternal::CeilDiv(std::max(height, 8), 4)) * 8;
        case 49: case 67: return Blocks(width, height, 5) * 16;
        case 50: case 68: return Blocks(width, height, 6) * 16;
        case 51: case 69: return Blocks(width, height, 8) * 16;
        case 52: case 70: return Blocks(width, height, 10) * 16;
        case 53: case 71: return Blocks(width, height, 12) * 16;
        case 21: return uint64_t(width) * uint64_t(height) * 2;
        default:
            // 64-bit: the 32-bit row bytes of the other entry points would wrap for wide images.
            return uint64_t(height) * uint64_t(width) * uint64_t(GetBytesPerPixelForTextureFormat(format));
    }
}

uint64_t CalculateMipChainSize(int width, int height, int format, int mipCount)
{
    // Needed before the loop, where max(1, ...) would turn a zero side into 1 and count its
    // levels.
    if (width == 0 || height == 0)
        return 0;
    uint64_t size = 0;
    // Shifts stop at 30, within what a 32-bit int allows. By then any int size is down to 1, so
    // further levels are added as one product of 1 x 1 images.
    for (int i = 0; i < mipCount && i < 31; ++i)
        size += CalculateImageSize(std::max(1, width >> i), std::max(1, height >> i), format);
    if (mipCount > 31)
        size += uint64_t(mipCount - 31) * CalculateImageSize(1, 1, format);
    return size;
}

uint64_t CalculateFullMipChainSize(int width, int height, int format)
{
    const int largest = std::max(width, height);
    // For 8 x 2 the highest bit of 8 is 3, giving 4 levels: 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
    const int mipCount = largest < 1 ? 1 : ImageInternal::HighestBit(uint32_t(largest)) + 1;
    return CalculateMipChainSize(width, height, format, mipCount);
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    const int largest = std::max({width, height, depth});
    return largest <= 0 ? 0 : ImageInternal::HighestBit(uint32_t(largest)) + 1;
}

int GetBlockDimension(int format)
{
    switch (format)
    {
        case 49: case 67: return 5;
        case 50: case 68: return 6;
        case 51: case 69: return 8;
        case 52: case 70: return 10;
        case 53: case 71: return 12;
        default: return 4;
    }
}
