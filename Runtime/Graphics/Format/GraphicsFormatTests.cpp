/*
 * Checks the format table and the size arithmetic built on it against fixed expectations. Some
 * tests walk the whole table, so a changed record shows up even if no hand-picked case names it,
 * and the others pin single formats with sizes worked out by hand. The list of display names is
 * indexed by format number, so its order has to follow the enum exactly. The tests share only
 * constant data and can run in any order.
 */
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
    // The display names as the format documentation lists them, one per number.
    const char* const kDisplayNames[kGraphicsFormatCount] = {
    "None",
    "R8 sRGB",
    "RG8 sRGB",
    "RGB8 sRGB",
    "RGBA8 sRGB",
    "R8 UNorm",
    "RG8 UNorm",
    "RGB8 UNorm",
    "RGBA8 UNorm",
    "R8 SNorm",
    "RG8 SNorm",
    "RGB8 SNorm",
    "RGBA8 SNorm",
    "R8 UInt",
    "RG8 UInt",
    "RGB8 UInt",
    "RGBA8 UInt",
    "R8 SInt",
    "RG8 SInt",
    "RGB8 SInt",
    "RGBA8 SInt",
    "R16 UNorm",
    "RG16 UNorm",
    "RGB16 UNorm",
    "RGBA16 UNorm",
    "R16 SNorm",
    "RG16 SNorm",
    "RGB16 SNorm",
    "RGBA16 SNorm",
    "R16 UInt",
    "RG16 UInt",
    "RGB16 UInt",
    "RGBA16 UInt",
    "R16 SInt",
    "RG16 SInt",
    "RGB16 SInt",
    "RGBA16 SInt",
    "R32 UInt",
    "RG32 UInt",
    "RGB32 UInt",
    "RGBA32 UInt",
    "R32 SInt",
    "RG32 SInt",
    "RGB32 SInt",
    "RGBA32 SInt",
    "R16 SFloat",
    "RG16 SFloat",
    "RGB16 SFloat",
    "RGBA16 SFloat",
    "R32 SFloat",
    "RG32 SFloat",
    "RGB32 SFloat",
    "RGBA32 SFloat",
    "Luminance8 UNorm",
    "Alpha8 UNorm",
    "Alpha16 UNorm",
    "BGR8 sRGB",
    "BGRA8 sRGB",
    "BGR8 UNorm",
    "BGRA8 UNorm",
    "BGR8 SNorm",
    "BGRA8 SNorm",
    "BGR8 UInt",
    "BGRA8 UInt",
    "BGR8 SInt",
    "BGRA8 SInt",
    "RGBA4 UNorm",
    "BGRA4 UNorm",
    "R5G6B5 UNorm",
    "B5G6B5 UNorm",
    "RGB5A1 UNorm",
    "BGR5A1 UNorm",
    "A1RGB5 UNorm",
    "RGB9E5 UFloat",
    "RG11B10 UFloat",
    "RGB10A2 UNorm",
    "RGB10A2 UInt",
    "RGB10A2 SInt",
    "BGR10A2 UNorm",
    "BGR10A2 UInt",
    "BGR10A2 SInt",
    "BGR10A2XR sRGB",
    "BGR10A2XR UNorm",
    "BGR10XR sRGB",
    "BGR10XR UNorm",
    "BGRA10XR sRGB",
    "BGRA10XR UNorm",
    "ARGB8 sRGB",
    "ARGB8 UNorm",
    "ARGB32 SFloat",
    "D16 UNorm",
    "D24 UNorm",
    "D24 UNorm S8 UInt",
    "D32 SFloat",
    "D32 SFloat S8 UInt",
    "S8 UInt",
    "RGB Compressed DXT1 sRGB",
    "RGB Compressed DXT1 UNorm",
    "RGBA Compressed DXT3 sRGB",
    "RGBA Compressed DXT3 UNorm",
    "RGBA Compressed DXT5 sRGB",
    "RGBA Compressed DXT5 UNorm",
    "R Compressed BC4 UNorm",
    "R Compressed BC4 SNorm",
    "RG Compressed BC5 UNorm",
    "RG Compressed BC5 SNorm",
    "RGB Compressed BC6H UFloat",
    "RGB Compressed BC6H SFloat",
    "RGBA Compressed BC7 sRGB",
    "RGBA Compressed BC7 UNorm",
    "RGB Compressed PVRTC 2BPP sRGB",
    "RGB Compressed PVRTC 2BPP UNorm",
    "RGB Compressed PVRTC 4BPP sRGB",
    "RGB Compressed PVRTC 4BPP UNorm",
    "RGBA Compressed PVRTC 2BPP sRGB",
    "RGBA Compressed PVRTC 2BPP UNorm",
    "RGBA Compressed PVRTC 4BPP sRGB",
    "RGBA Compressed PVRTC 4BPP UNorm",
    "RGB Compressed ETC UNorm",
    "RGB Compressed ETC2 sRGB",
    "RGB Compressed ETC2 UNorm",
    "RGBA Compressed ETC2 punchthrough sRGB",
    "RGBA Compressed ETC2 punchthrough UNorm",
    "RGBA Compressed ETC2 sRGB",
    "RGBA Compressed ETC2 UNorm",
    "R Compressed EAC UNorm",
    "R Compressed EAC SNorm",
    "RG Compressed EAC UNorm",
    "RG Compressed EAC SNorm",
    "RGBA Compressed ASTC4X4 sRGB",
    "RGBA Compressed ASTC4X4 UNorm",
    "RGBA Compressed ASTC5X5 sRGB",
    "RGBA Compressed ASTC5X5 UNorm",
    "RGBA Compressed ASTC6X6 sRGB",
    "RGBA Compressed ASTC6X6 UNorm",
    "RGBA Compressed ASTC8X8 sRGB",
    "RGBA Compressed ASTC8X8 UNorm",
    "RGBA Compressed ASTC10X10 sRGB",
    "RGBA Compressed ASTC10X10 UNorm",
    "RGBA Compressed ASTC12X12 sRGB",
    "RGBA Compressed ASTC12X12 UNorm",
    "YUV",
    "RGBA4",
    "RGBA4",
    "YUV",
    "RGBA Compressed ASTC4X4 UFloat",
    "RGBA Compressed ASTC5X5 UFloat",
    "RGBA Compressed ASTC6X6 UFloat",
    "RGBA Compressed ASTC8X8 UFloat",
    "RGBA Compressed ASTC10X10 UFloat",
    "RGBA Compressed ASTC12X12 UFloat",
    };
}

// Invalid numbers must behave like format 0 in the record, name and size queries alike, not just
// in the validity check.
TEST(GraphicsFormatTests, NumbersPastTheTableReadRecordZero)
{
    // 151 is the first number past the table; 0xFFFFFFFF is the largest input and would become -1
    // if a bounds check were done in a signed int.
    for (uint32_t format : {151u, 0xFFFFFFFFu})
    {
        EXPECT_FALSE(IsValidGraphicsFormat(format));
        // Compares addresses, not contents: the query has to return record 0 itself, not a copy or
        // a lookalike.
        EXPECT_EQ(&GetGraphicsFormatDesc(0), &GetGraphicsFormatDesc(format));
        EXPECT_EQ(0, GetBlockSize(format));
        EXPECT_STREQ("None", GetFormatString(format).c_str());
        // Record 0 has a block size of 0, so even a valid 4 x 4 extent comes to no bytes.
        EXPECT_EQ(0u, ComputeTextureSize(4, 4, format));
    }
    EXPECT_TRUE(IsValidGraphicsFormat(150));
    const GraphicsFormatDesc& none = GetGraphicsFormatDesc(0);
    // Format 0 reads as black and opaque: a constant zero for red, a constant one for alpha.
    EXPECT_EQ(kFormatSwizzleZero, none.swizzle[0]);
    EXPECT_EQ(kFormatSwizzleOne, none.swizzle[3]);
    EXPECT_EQ(kNoRenderTextureFormat, none.renderTextureFormat);
}

TEST(GraphicsFormatTests, EveryDisplayNameMatchesTheListedName)
{
    // Starts at 0, so the name of None is covered too. The format number is streamed into the
    // message because the loop would otherwise not show which record failed.
    for (uint32_t format = 0; format < uint32_t(kGraphicsFormatCount); ++format)
        EXPECT_STREQ(kDisplayNames[format], GetFormatString(format).c_str()) << "format " << format;
    // The name field is used exactly as stored.
    EXPECT_STREQ("B5G6B5 UNorm", GetFormatString(kFormatB5G6R5_UNorm).c_str());
}

TEST(GraphicsFormatTests, RecordsKeepTheReservedFlagBitsClear)
{
    // 0x17FF is bits 0 to 10 plus bit 12, the flags the enum defines. Its complement leaves bit 11
    // and bits 13 to 31, so a new flag needs this mask widened as well.
    for (uint32_t format = 0; format < uint32_t(kGraphicsFormatCount); ++format)
        EXPECT_EQ(0u, GetGraphicsFormatDesc(format).flags & ~0x17FFu) << "format " << format;
}

TEST(GraphicsFormatTests, LinearAndSRGBCounterparts)
{
    // BGRA8 SInt has no sRGB variant, so it is its own counterpart in both directions; the result
    // is not 0.
    EXPECT_EQ(65u, GetLinearFormat(65));
    EXPECT_EQ(65u, GetSRGBFormat(65));
    EXPECT_EQ(5u, GetLinearFormat(1));
    EXPECT_EQ(1u, GetSRGBFormat(5));
    // Every counterpart points back at the pair it belongs to.
    for (uint32_t format = 0; format < uint32_t(kGraphicsFormatCount); ++format)
    {
        // This is not a plain round trip. For format 1 the sRGB counterpart is 1 and its linear
        // one is 5, which equals the linear counterpart of 1 but not format 1 itself.
        EXPECT_EQ(GetLinearFormat(format), GetLinearFormat(GetSRGBFormat(format))) << "format " << format;
        EXPECT_EQ(GetSRGBFormat(format), GetSRGBFormat(GetLinearFormat(format))) << "format " << format;
    }
}

TEST(GraphicsFormatTests, FlagQueriesNeedBothBitsOfTheirKind)
{
    EXPECT_TRUE(IsUNormFormat(kFormatRGBA8_UNorm));
    EXPECT_FALSE(IsSNormFormat(kFormatRGBA8_UNorm));
    EXPECT_TRUE(IsSNormFormat(kFormatRGBA8_SNorm));
    EXPECT_TRUE(IsUIntFormat(kFormatRGBA16_UInt));
    EXPECT_FALSE(IsSIntFormat(kFormatRGBA16_UInt));
    EXPECT_TRUE(IsSIntFormat(kFormatRGB10A2_SInt));
    // Stencil-only data counts as integer, although it is not a colour format.
    EXPECT_TRUE(IsIntegerFormat(kFormatS8_UInt));
    EXPECT_TRUE(IsDepthFormat(kFormatD24_UNorm_S8_UInt));
    EXPECT_TRUE(IsStencilFormat(kFormatD24_UNorm_S8_UInt));
    EXPECT_FALSE(IsStencilFormat(kFormatD32_SFloat));
    // DXT1 counts as alpha-tested even under its RGB name, since its blocks can carry one-bit
    // alpha. DXT5 stores finer alpha and must not.
    EXPECT_TRUE(IsAlphaTestFormat(kFormatRGB_DXT1_UNorm));
    EXPECT_TRUE(IsAlphaTestFormat(kFormatRGBA_ETC2Punchthrough_SRGB));
    EXPECT_FALSE(IsAlphaTestFormat(kFormatRGBA_DXT5_UNorm));
    // Compressed and float are independent bits, so the float ASTC formats answer true to both.
    EXPECT_TRUE(IsCompressedFormat(kFormatRGBA_ASTC4X4_UFloat));
    EXPECT_TRUE(IsFloatFormat(kFormatRGBA_ASTC4X4_UFloat));
    EXPECT_FALSE(IsCompressedFormat(kFormatYUV));
}

// Width is bytes per component: RGBA32 has 16 bytes for 4 components, giving 4, and RGBA16 has 8
// for 4, giving 2. Packed and compressed formats have no such uniform width, so both queries must
// refuse them.
TEST(GraphicsFormatTests, FloatWidthsComeFromTheBlockSize)
{
    struct Case
    {
        uint32_t format;
        bool float32;
        bool half;
    };
    const Case cases[] = {
        {kFormatRGBA32_SFloat, true, false},
        {kFormatR32_SFloat, true, false},
        {kFormatARGB32_SFloat, true, false},
        {kFormatRGBA16_SFloat, false, true},
        {kFormatR16_SFloat, false, true},
        {kFormatRGB9E5_UFloat, false, false}, // packed: 4 bytes for three components
        {kFormatRGB_BC6H_SFloat, false, false}, // compressed
        {kFormatD32_SFloat, true, false},
        {kFormatRGBA8_UNorm, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.float32, IsFloat32Format(c.format)) << "format " << c.format;
        EXPECT_EQ(c.half, IsHalfFormat(c.format)) << "format " << c.format;
    }
}

// Size alone does not decide this: RG8, R16 and D16 also take two bytes per pixel, yet must answer
// false.
TEST(GraphicsFormatTests, Packed16BitColorFormatsAreRowsSixtySixToSeventyTwo)
{
    for (uint32_t format = 0; format < uint32_t(kGraphicsFormatCount); ++format)
        EXPECT_EQ(format >= 66 && format <= 72, IsPacked16BitColorFormat(format)) << "format " << format;
}

TEST(GraphicsFormatTests, RowSizesAndMinimumSizes)
{
    EXPECT_EQ(12, GetRowSize(3, kFormatRGBA8_UNorm));
    // 3 x 8 / 4 = 6 bytes, less than one 8-byte block. The row size is proportional and does not
    // round up to whole blocks.
    EXPECT_EQ(6, GetRowSize(3, kFormatRGB_DXT1_UNorm));
    EXPECT_EQ(0, GetRowSize(10, kFormatNone));
    EXPECT_EQ(16, GetMinimumSize(kFormatRGB_PVRTC2BPP_UNorm));
    EXPECT_EQ(8, GetMinimumSize(kFormatRGBA_PVRTC4BPP_SRGB));
    EXPECT_EQ(4, GetMinimumSize(kFormatRG_EAC_SNorm));
    // DXT and ASTC levels may shrink to 1 x 1 in pixels even though their storage still rounds up
    // to a block.
    EXPECT_EQ(1, GetMinimumSize(kFormatRGBA_DXT5_UNorm));
    EXPECT_EQ(1, GetMinimumSize(kFormatRGBA_ASTC12X12_UNorm));
}

// PVRTC follows bits per pixel after the minimum is applied: 16 x 16 x 2 / 8 = 64 and 8 x 8 x 4 /
// 8 = 32. The last case has 2^32 pixels, so the pixel count alone overflows 32 bits before the 16
// bytes are multiplied in.
TEST(GraphicsFormatTests, TextureSizes)
{
    struct Case
    {
        int width;
        int height;
        uint32_t format;
        uint64_t size;
    };
    const Case cases[] = {
        {1, 1, 111, 64}, // PVRTC 2 bpp: 16 x 16 at least
        {1, 1, 113, 32}, // PVRTC 4 bpp: 8 x 8 at least
        {1, 1, 97, 8}, // DXT1: one block
        {3, 5, 8, 60},
        {0, 16, 8, 0},
        {16, -1, 8, 0},
        {5, 5, 132, 16}, // ASTC 5x5: one block
        {6, 5, 132, 32},
        {1, 1, 118, 8}, // ETC: one 4x4 block
        {6, 6, 120, 32}, // ETC2: whole blocks, 2 x 2 of them, not 6 x 6 x 4 bits
        {6, 5, 124, 64}, // ETC2 with alpha: 16-byte blocks
        {10, 10, 126, 72}, // EAC R: 3 x 3 blocks of 8 bytes
        {65536, 65536, 52, 65536ull * 65536ull * 16ull}, // past 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, ComputeTextureSize(c.width, c.height, c.format)) << c.width << "x" << c.height << " format " << c.format;
    EXPECT_EQ(3u * 60u, ComputeTextureSizeForSlices(3, 5, 3, 8));
    // Level 1 of 5 x 3 halves and rounds down to 2 x 1.
    EXPECT_EQ(ComputeTextureSize(2, 1, 8), ComputeMipLevelSize(5, 3, 8, 1));
    // Level 40 exceeds the bit width of an int, where a plain shift would be undefined. The level
    // must stay at 1 x 1, which is 4 bytes.
    EXPECT_EQ(4u, ComputeMipLevelSize(5, 3, 8, 40));
}

TEST(GraphicsFormatTests, MipCountsStopAtTheMinimumSize)
{
    EXPECT_EQ(0, ComputeMipCount(0, 4, 1, 8));
    // 256 down to 4 is seven levels; ETC stops there, while the two formats below go on through 2
    // and 1 to make nine.
    EXPECT_EQ(7, ComputeMipCount(256, 256, 1, kFormatRGB_ETC_UNorm));
    EXPECT_EQ(9, ComputeMipCount(256, 256, 1, kFormatRGBA8_UNorm));
    EXPECT_EQ(9, ComputeMipCount(256, 256, 1, kFormatRGBA_DXT5_UNorm));
    // The largest edge sets the count, here the depth: 300, 150, 75, 37, 18, 9, 4, 2, 1.
    EXPECT_EQ(9, ComputeMipCount(2, 3, 300, kFormatRGBA8_UNorm));
}

TEST(GraphicsFormatTests, MipChainSizesWithAndWithoutTheMinimumSize)
{
    // PVRTC 2 bpp, 16 x 16, two levels: the second level is sized as 16 x 16 by the minimum
    // size, but is one 16 x 8 block counted in blocks.
    EXPECT_EQ(128u, ComputeMipChainSize(16, 16, kFormatRGB_PVRTC2BPP_UNorm, 2));
    // A 16 x 16 level is two 32-byte blocks and the 8 x 8 level is one, so 64 + 32.
    EXPECT_EQ(96u, ComputeMipChainSizeBlocks(16, 16, kFormatRGB_PVRTC2BPP_UNorm, 2));
    // Depth halves along with width and height: 4 x 4 x 4, 2 x 2 x 2, then 1 x 1 x 1, at 4 bytes a
    // pixel.
    EXPECT_EQ(256u + 32u + 4u, ComputeMipChainSize3D(4, 4, 4, kFormatRGBA8_UNorm, 3));
    EXPECT_EQ(256u + 32u + 4u, ComputeMipChainSizeBlocks3D(4, 4, 4, kFormatRGBA8_UNorm, 3));
    EXPECT_EQ(0u, ComputeMipChainSize(4, 4, kFormatRGBA8_UNorm, 0));
    // A negative count must give 0, not wrap to a huge unsigned number of levels.
    EXPECT_EQ(0u, ComputeMipChainSizeBlocks(4, 4, kFormatRGBA8_UNorm, -3));
    // A count read from data costs no loop past the 1 x 1 levels.
    EXPECT_EQ(4u * uint64_t(INT_MAX), ComputeMipChainSize(1, 1, kFormatRGBA8_UNorm, INT_MAX));
    // Levels requested past 1 x 1 still add 4 bytes each, so the total of 8589934588 needs 64-bit
    // arithmetic.
    EXPECT_EQ(4u * uint64_t(INT_MAX), ComputeMipChainSizeBlocks(1, 1, kFormatRGBA8_UNorm, INT_MAX));
}
