/*
 * Decodes whole images by pairing block readers with block decoders and handing them to one shared
 * loop. Each public decoder only chooses the pair and the pixel size; DecodeBlocks finds each
 * block, clips it to the destination and runs both passes on the same pixels, first then second.
 * Single-part formats fill the second slot with a reader and a decoder that do nothing.
 * GetETCSourceSize uses the same block rounding, so its result matches the loop's indexing.
 */
#include "Runtime/Graphics/TextureDecompression/EtcDecompression.h"

#include "Runtime/Graphics/TextureDecompression/EtcBlockDecoders.h"

#include <algorithm>
#include <cstddef>

using namespace etc;

namespace
{
    // Rounds up without adding 3 first, which could overflow for sizes near the int limit: 8 gives
    // 2 and 9 gives 3.
    inline int BlockCount(int pixels) { return pixels / 4 + (pixels % 4 != 0); }

    // Walks the source blocks row by row; each block's two halves are read and decoded into the
    // same destination pixels (the second decoder fills the channels the first left).
    void DecodeBlocks(BlockReader readFirst, BlockDecoder decodeFirst, BlockReader readSecond, BlockDecoder decodeSecond,
                      uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight, int pixelSize)
    {
        if (width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0)
            return;
        const int blocksPerRow = BlockCount(width);
        const int blockRows = BlockCount(height);
        const int rowPitch = dstWidth * pixelSize;
        // Blocks that start beyond the destination are skipped, which also keeps the clipped
        // height and width at 1 or more. Destination pixels that no block covers are left as they
        // were.
        for (int r = 0; r < blockRows && 4 * r < dstHeight; ++r)
        {
            const int h = std::min(4, dstHeight - 4 * r);
            for (int c = 0; c < blocksPerRow && 4 * c < dstWidth; ++c)
            {
                // A destination 10 pixels wide gets 4, 4 and 2 columns; one raised to 12 gets the
                // last block's padding texels too.
                const int w = std::min(4, dstWidth - 4 * c);
                // The index counts blocks by source width, even when the destination is narrower.
                // A width of 10 has 3 blocks per row, so row 1, column 2 is block 5.
                const int index = r * blocksPerRow + c;
                uint8_t* pixels = destination + (size_t(4 * r) * size_t(dstWidth) + size_t(4 * c)) * size_t(pixelSize);
                // The order of the two calls is part of the contract, because some first decoders
                // overwrite the whole pixel.
                decodeFirst(readFirst(source, index), pixels, rowPitch, w, h, pixelSize);
                decodeSecond(readSecond(source, index), pixels, rowPitch, w, h, pixelSize);
            }
        }
    }

    // The pixel size must match what the paired decoders write; here that is one 16-bit word or
    // two single bytes.
    void DecodeBlocks16(BlockReader readFirst, BlockDecoder decodeFirst, BlockReader readSecond, BlockDecoder decodeSecond,
                        uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
    {
        DecodeBlocks(readFirst, decodeFirst, readSecond, decodeSecond, destination, source, width, height, dstWidth, dstHeight, 2);
    }

    void DecodeBlocks32(BlockReader readFirst, BlockDecoder decodeFirst, BlockReader readSecond, BlockDecoder decodeSecond,
                        uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
    {
        DecodeBlocks(readFirst, decodeFirst, readSecond, decodeSecond, destination, source, width, height, dstWidth, dstHeight, 4);
    }
}

void DecompressETCToRGB565(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecodeBlocks16(ReadBlock64, DecodeETC2ColorRGB565, ReadNoBlock, DecodeNothing, destination, source, width, height, dstWidth, dstHeight);
}

void DecompressETCToRGBA32(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecodeBlocks32(ReadBlock64, DecodeETC2ColorRGBA32, ReadNoBlock, DecodeNothing, destination, source, width, height, dstWidth, dstHeight);
}

void DecompressETC2A1ToRGBA4444(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecodeBlocks16(ReadBlock64, DecodeETC2A1RGBA4444, ReadNoBlock, DecodeNothing, destination, source, width, height, dstWidth, dstHeight);
}

void DecompressETC2A1ToRGBA32(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecodeBlocks32(ReadBlock64, DecodeETC2A1RGBA32, ReadNoBlock, DecodeNothing, destination, source, width, height, dstWidth, dstHeight);
}

// The alpha pass writes the full word and the colour pass then keeps its low nibble, so the two
// cannot trade places.
void DecompressETC2RGBA8ToRGBA4444(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecodeBlocks16(ReadBlock128First, DecodeEACAlphaRGBA4444, ReadBlock128Second, DecodeETC2ColorRGBA4444, destination, source, width,
                   height, dstWidth, dstHeight);
}

void DecompressETC2RGBA8ToRGBA32(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecodeBlocks32(ReadBlock128First, DecodeEACAlphaRGBA32, ReadBlock128Second, DecodeETC2ColorKeepAlphaRGBA32, destination, source, width,
                   height, dstWidth, dstHeight);
}

void DecompressEACRToRGBA32(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecodeBlocks32(ReadBlock64, DecodeEACRedRGBA32, ReadNoBlock, DecodeNothing, destination, source, width, height, dstWidth, dstHeight);
}

void DecompressEACRToR8(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecodeBlocks(ReadBlock64, DecodeEACChannel, ReadNoBlock, DecodeNothing, destination, source, width, height, dstWidth, dstHeight, 1);
}

// The red pass also sets blue to 0 and alpha to 255, and green then replaces just its own byte.
void DecompressEACRGToRGBA32(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecodeBlocks32(ReadBlock128First, DecodeEACRedRGBA32, ReadBlock128Second, DecodeEACGreen, destination, source, width, height, dstWidth,
                   dstHeight);
}

// Each pass writes a single byte of its own, red at offset 0 and green at offset 1.
void DecompressEACRGToRG16(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecodeBlocks16(ReadBlock128First, DecodeEACChannel, ReadBlock128Second, DecodeEACGreen, destination, source, width, height, dstWidth,
                   dstHeight);
}

uint64_t GetETCSourceSize(int width, int height, int bytesPerBlock)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Widening before multiplying keeps large images from overflowing int. For 10 x 5 pixels at 16
    // bytes a block this is 3 * 2 * 16 = 96.
    return uint64_t(BlockCount(width)) * uint64_t(BlockCount(height)) * uint64_t(bytesPerBlock);
}
