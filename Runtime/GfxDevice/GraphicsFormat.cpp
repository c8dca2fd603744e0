/*
 * Answers block-size, flag and mip-count questions from one constant table indexed by format
 * number. Each lookup goes through Info, which turns a number past the table into entry 0, so
 * callers need no range check of their own. Nothing here changes after start-up, so calls do not
 * depend on order or on each other.
 */
#include "Runtime/GfxDevice/GraphicsFormat.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>

namespace
{
    // The flags hold more bits than are used here: the queries below test only bits 0 and 7. An
    // entry can have both, as 0x91 does, and then counts as compressed and as floating point.
    struct FormatInfo
    {
        uint8_t blockWidth;
        uint8_t blockHeight;
        uint32_t flags; // bit 0 compressed, bit 7 float
    };

    // A row's position is its format number, so a row added or removed in the middle shifts the
    // description of each later format. Too many rows do not compile, but too few do: the missing
    // ones at the end become all zero, with a block size of 0.
    const FormatInfo kFormats[kGraphicsFormatCount] = {
        {1, 1, 0x0},
        {1, 1, 0x1c},
        {1, 1, 0x1c},
        {1, 1, 0x1c},
        {1, 1, 0x1c},
        {1, 1, 0x18},
        {1, 1, 0x18},
        {1, 1, 0x18},
        {1, 1, 0x18},
        {1, 1, 0x28},
        {1, 1, 0x28},
        {1, 1, 0x28},
        {1, 1, 0x28},
        {1, 1, 0x50},
        {1, 1, 0x50},
        {1, 1, 0x50},
        {1, 1, 0x50},
        {1, 1, 0x60},
        {1, 1, 0x60},
        {1, 1, 0x60},
        {1, 1, 0x60},
        {1, 1, 0x18},
        {1, 1, 0x18},
        {1, 1, 0x18},
        {1, 1, 0x18},
        {1, 1, 0x28},
        {1, 1, 0x28},
        {1, 1, 0x28},
        {1, 1, 0x28},
        {1, 1, 0x50},
        {1, 1, 0x50},
        {1, 1, 0x50},
        {1, 1, 0x50},
        {1, 1, 0x60},
        {1, 1, 0x60},
        {1, 1, 0x60},
        {1, 1, 0x60},
        {1, 1, 0x50},
        {1, 1, 0x50},
        {1, 1, 0x50},
        {1, 1, 0x50},
        {1, 1, 0x60},
        {1, 1, 0x60},
        {1, 1, 0x60},
        {1, 1, 0x60},
        {1, 1, 0xa0},
        {1, 1, 0xa0},
        {1, 1, 0xa0},
        {1, 1, 0xa0},
        {1, 1, 0xa0},
        {1, 1, 0xa0},
        {1, 1, 0xa0},
        {1, 1, 0xa0},
        {1, 1, 0x18},
        {1, 1, 0x18},
        {1, 1, 0x18},
        {1, 1, 0x1c},
        {1, 1, 0x1c},
        {1, 1, 0x18},
        {1, 1, 0x18},
        {1, 1, 0x28},
        {1, 1, 0x28},
        {1, 1, 0x50},
        {1, 1, 0x50},
        {1, 1, 0x60},
        {1, 1, 0x60},
        {1, 1, 0x1a},
        {1, 1, 0x1a},
        {1, 1, 0x1a},
        {1, 1, 0x1a},
        {1, 1, 0x101a},
        {1, 1, 0x101a},
        {1, 1, 0x101a},
        {1, 1, 0x92},
        {1, 1, 0x92},
        {1, 1, 0x101a},
        {1, 1, 0x1052},
        {1, 1, 0x1062},
        {1, 1, 0x101a},
        {1, 1, 0x1052},
        {1, 1, 0x1062},
        {1, 1, 0x101e},
        {1, 1, 0x101a},
        {1, 1, 0x1e},
        {1, 1, 0x1a},
        {1, 1, 0x1e},
        {1, 1, 0x1a},
        {1, 1, 0x1c},
        {1, 1, 0x18},
        {1, 1, 0xa0},
        {1, 1, 0x10a},
        {1, 1, 0x10a},
        {1, 1, 0x30a},
        {1, 1, 0x182},
        {1, 1, 0x382},
        {1, 1, 0x242},
        {4, 4, 0x101d},
        {4, 4, 0x1019},
        {4, 4, 0x1d},
        {4, 4, 0x19},
        {4, 4, 0x1d},
        {4, 4, 0x19},
        {4, 4, 0x19},
        {4, 4, 0x29},
        {4, 4, 0x19},
        {4, 4, 0x29},
        {4, 4, 0x91},
        {4, 4, 0xa1},
        {4, 4, 0x1d},
        {4, 4, 0x19},
        {16, 8, 0x41d},
        {16, 8, 0x419},
        {8, 8, 0x41d},
        {8, 8, 0x419},
        {16, 8, 0x41d},
        {16, 8, 0x419},
        {8, 8, 0x41d},
        {8, 8, 0x419},
        {4, 4, 0x419},
        {4, 4, 0x41d},
        {4, 4, 0x419},
        {4, 4, 0x141d},
        {4, 4, 0x1419},
        {4, 4, 0x41d},
        {4, 4, 0x419},
        {4, 4, 0x419},
        {4, 4, 0x429},
        {4, 4, 0x419},
        {4, 4, 0x429},
        {4, 4, 0x1d},
        {4, 4, 0x19},
        {5, 5, 0x1d},
        {5, 5, 0x19},
        {6, 6, 0x1d},
        {6, 6, 0x19},
        {8, 8, 0x1d},
        {8, 8, 0x19},
        {10, 10, 0x1d},
        {10, 10, 0x19},
        {12, 12, 0x1d},
        {12, 12, 0x19},
        {2, 2, 0x0},
        {1, 1, 0x11a},
        {1, 1, 0x11a},
        {2, 2, 0x0},
        {4, 4, 0x91},
        {5, 5, 0x91},
        {6, 6, 0x91},
        {8, 8, 0x91},
        {10, 10, 0x91},
        {12, 12, 0x91},
    };

    const FormatInfo& Info(uint32_t format)
    {
        // Entry 0 is a 1x1 block with no flags, so format 151 reads as uncompressed with one-pixel
        // blocks.
        return kFormats[format < uint32_t(kGraphicsFormatCount) ? format : 0];
    }

    // Rounds down: 5 gives 2 and 256 gives 8. Both 0 and 1 give 0, as the loop does not run for
    // them.
    int FloorLog2(uint32_t value)
    {
        int log = 0;
        while (value > 1)
        {
            value >>= 1;
            ++log;
        }
        return log;
    }
}

bool IsCompressedGraphicsFormat(uint32_t format) { return (Info(format).flags & 0x1u) != 0; }
bool IsGraphicsFormatFlag7(uint32_t format) { return (Info(format).flags & 0x80u) != 0; }
int GetGraphicsFormatBlockWidth(uint32_t format) { return Info(format).blockWidth; }
int GetGraphicsFormatBlockHeight(uint32_t format) { return Info(format).blockHeight; }

int GetMipChainLength(int width, int height, int depth, uint32_t format)
{
    // Negative sizes count as empty too; they must not reach the conversion to unsigned below,
    // where they would turn into huge values.
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    // The longest side sets the length, so 256x1 uncompressed has 9 levels. Block width then
    // shortens the chain: 256x256 with 4x4 blocks gives (8 + 1) - (2 + 1) + 1 = 7 levels, from 256
    // down to 4. For 2x2 with the same blocks the sum is 0, which the max raises to 1.
    const int largest = std::max({width, height, depth});
    // A texture smaller than one block still has its one level.
    return std::max(1, (FloorLog2(uint32_t(largest)) + 1) - (FloorLog2(Info(format).blockWidth) + 1) + 1);
}
