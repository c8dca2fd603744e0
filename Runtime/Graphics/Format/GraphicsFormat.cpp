/*
 * Answers questions about pixel formats from one constant table, and computes how many bytes
 * images and mip chains take. Lookups go through GetGraphicsFormatDesc, which uses the format
 * number as the row index, so the row order must match the enum values exactly. The small queries
 * return a field or test flag bits of that row, and GetFormatString assembles a display name from
 * it. The size functions build on each other: a single image first, then slices and mip levels,
 * then whole chains summed by SumLevels. Nothing here changes state, so the functions may be
 * called in any order.
 */
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include "Runtime/Core/Containers/String.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    // Constant-initialised: complete before any code of the process runs.
    constexpr GraphicsFormatDesc kFormatDescs[kGraphicsFormatCount] = {
    {0, 0, 0, 0, {4, 4, 4, 5}, kFormatNone, kFormatNone, kFormatNone, kFormatNone, 0, 29, 0, 0, "None", 0x0}, // 0 None
    {1, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA8_SRGB, kFormatRGBA8_SRGB, kFormatR8_UNorm, kFormatR8_SRGB, 63, 16, 1, 0, "", 0x1c}, // 1 R8 sRGB
    {2, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA8_SRGB, kFormatRGBA8_SRGB, kFormatRG8_UNorm, kFormatRG8_SRGB, 62, 25, 2, 0, "", 0x1c}, // 2 RG8 sRGB
    {3, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA8_SRGB, kFormatRGBA8_SRGB, kFormatRGB8_UNorm, kFormatRGB8_SRGB, 3, 29, 3, 0, "", 0x1c}, // 3 RGB8 sRGB
    {4, 1, 1, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA8_SRGB, kFormatRGBA8_UNorm, kFormatRGBA8_SRGB, 4, 0, 3, 1, "", 0x1c}, // 4 RGBA8 sRGB
    {1, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm, kFormatR8_UNorm, kFormatR8_SRGB, 63, 16, 1, 0, "", 0x18}, // 5 R8 UNorm
    {2, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm, kFormatRG8_UNorm, kFormatRG8_SRGB, 62, 25, 2, 0, "", 0x18}, // 6 RG8 UNorm
    {3, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm, kFormatRGB8_UNorm, kFormatRGB8_SRGB, 3, 29, 3, 0, "", 0x18}, // 7 RGB8 UNorm
    {4, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm, kFormatRGBA8_SRGB, 4, 0, 3, 1, "", 0x18}, // 8 RGBA8 UNorm
    {1, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA8_SNorm, kFormatRGBA8_SNorm, kFormatR8_SNorm, kFormatR8_SNorm, 0, 29, 1, 0, "", 0x28}, // 9 R8 SNorm
    {2, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA8_SNorm, kFormatRGBA8_SNorm, kFormatRG8_SNorm, kFormatRG8_SNorm, 0, 29, 2, 0, "", 0x28}, // 10 RG8 SNorm
    {3, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA8_SNorm, kFormatRGBA8_SNorm, kFormatRGB8_SNorm, kFormatRGB8_SNorm, 0, 29, 3, 0, "", 0x28}, // 11 RGB8 SNorm
    {4, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA8_SNorm, kFormatRGBA8_SNorm, kFormatRGBA8_SNorm, 0, 29, 3, 1, "", 0x28}, // 12 RGBA8 SNorm
    {1, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA8_UInt, kFormatRGBA8_UInt, kFormatR8_UInt, kFormatR8_UInt, 0, 29, 1, 0, "", 0x50}, // 13 R8 UInt
    {2, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA8_UInt, kFormatRGBA8_UInt, kFormatRG8_UInt, kFormatRG8_UInt, 0, 29, 2, 0, "", 0x50}, // 14 RG8 UInt
    {3, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA8_UInt, kFormatRGBA8_UInt, kFormatRGB8_UInt, kFormatRGB8_UInt, 0, 29, 3, 0, "", 0x50}, // 15 RGB8 UInt
    {4, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA8_UInt, kFormatRGBA8_UInt, kFormatRGBA8_UInt, 0, 29, 3, 1, "", 0x50}, // 16 RGBA8 UInt
    {1, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA8_SInt, kFormatRGBA8_SInt, kFormatR8_SInt, kFormatR8_SInt, 0, 29, 1, 0, "", 0x60}, // 17 R8 SInt
    {2, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA8_SInt, kFormatRGBA8_SInt, kFormatRG8_SInt, kFormatRG8_SInt, 0, 29, 2, 0, "", 0x60}, // 18 RG8 SInt
    {3, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA8_SInt, kFormatRGBA8_SInt, kFormatRGB8_SInt, kFormatRGB8_SInt, 0, 29, 3, 0, "", 0x60}, // 19 RGB8 SInt
    {4, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA8_SInt, kFormatRGBA8_SInt, kFormatRGBA8_SInt, 0, 29, 3, 1, "", 0x60}, // 20 RGBA8 SInt
    {2, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA16_UNorm, kFormatRGBA16_UNorm, kFormatR16_UNorm, kFormatR16_UNorm, 9, 28, 1, 0, "", 0x18}, // 21 R16 UNorm
    {4, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA16_UNorm, kFormatRGBA16_UNorm, kFormatRG16_UNorm, kFormatRG16_UNorm, 0, 23, 2, 0, "", 0x18}, // 22 RG16 UNorm
    {6, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA16_UNorm, kFormatRGBA16_UNorm, kFormatRGB16_UNorm, kFormatRGB16_UNorm, 0, 29, 3, 0, "", 0x18}, // 23 RGB16 UNorm
    {8, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA16_UNorm, kFormatRGBA16_UNorm, kFormatRGBA16_UNorm, 0, 10, 3, 1, "", 0x18}, // 24 RGBA16 UNorm
    {2, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA16_SNorm, kFormatRGBA16_SNorm, kFormatR16_SNorm, kFormatR16_SNorm, 0, 29, 1, 0, "", 0x28}, // 25 R16 SNorm
    {4, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA16_SNorm, kFormatRGBA16_SNorm, kFormatRG16_SNorm, kFormatRG16_SNorm, 0, 29, 2, 0, "", 0x28}, // 26 RG16 SNorm
    {6, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA16_SNorm, kFormatRGBA16_SNorm, kFormatRGB16_SNorm, kFormatRGB16_SNorm, 0, 29, 3, 0, "", 0x28}, // 27 RGB16 SNorm
    {8, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA16_SNorm, kFormatRGBA16_SNorm, kFormatRGBA16_SNorm, 0, 29, 3, 1, "", 0x28}, // 28 RGBA16 SNorm
    {2, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA16_UInt, kFormatRGBA16_UInt, kFormatR16_UInt, kFormatR16_UInt, 0, 29, 1, 0, "", 0x50}, // 29 R16 UInt
    {4, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA16_UInt, kFormatRGBA16_UInt, kFormatRG16_UInt, kFormatRG16_UInt, 0, 29, 2, 0, "", 0x50}, // 30 RG16 UInt
    {6, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA16_UInt, kFormatRGBA16_UInt, kFormatRGB16_UInt, kFormatRGB16_UInt, 0, 29, 3, 0, "", 0x50}, // 31 RGB16 UInt
    {8, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA16_UInt, kFormatRGBA16_UInt, kFormatRGBA16_UInt, 0, 24, 3, 1, "", 0x50}, // 32 RGBA16 UInt
    {2, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA16_SInt, kFormatRGBA16_SInt, kFormatR16_SInt, kFormatR16_SInt, 0, 29, 1, 0, "", 0x60}, // 33 R16 SInt
    {4, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA16_SInt, kFormatRGBA16_SInt, kFormatRG16_SInt, kFormatRG16_SInt, 0, 29, 2, 0, "", 0x60}, // 34 RG16 SInt
    {6, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA16_SInt, kFormatRGBA16_SInt, kFormatRGB16_SInt, kFormatRGB16_SInt, 0, 29, 3, 0, "", 0x60}, // 35 RGB16 SInt
    {8, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA16_SInt, kFormatRGBA16_SInt, kFormatRGBA16_SInt, 0, 29, 3, 1, "", 0x60}, // 36 RGBA16 SInt
    {4, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA32_UInt, kFormatRGBA32_UInt, kFormatR32_UInt, kFormatR32_UInt, 0, 29, 1, 0, "", 0x50}, // 37 R32 UInt
    {8, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA32_UInt, kFormatRGBA32_UInt, kFormatRG32_UInt, kFormatRG32_UInt, 0, 29, 2, 0, "", 0x50}, // 38 RG32 UInt
    {12, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA32_UInt, kFormatRGBA32_UInt, kFormatRGB32_UInt, kFormatRGB32_UInt, 0, 29, 3, 0, "", 0x50}, // 39 RGB32 UInt
    {16, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA32_UInt, kFormatRGBA32_UInt, kFormatRGBA32_UInt, 0, 29, 3, 1, "", 0x50}, // 40 RGBA32 UInt
    {4, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA32_SInt, kFormatRGBA32_SInt, kFormatR32_SInt, kFormatR32_SInt, 0, 19, 1, 0, "", 0x60}, // 41 R32 SInt
    {8, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA32_SInt, kFormatRGBA32_SInt, kFormatRG32_SInt, kFormatRG32_SInt, 0, 18, 2, 0, "", 0x60}, // 42 RG32 SInt
    {12, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA32_SInt, kFormatRGBA32_SInt, kFormatRGB32_SInt, kFormatRGB32_SInt, 0, 29, 3, 0, "", 0x60}, // 43 RGB32 SInt
    {16, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA32_SInt, kFormatRGBA32_SInt, kFormatRGBA32_SInt, 0, 17, 3, 1, "", 0x60}, // 44 RGBA32 SInt
    {2, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA16_SFloat, kFormatRGBA16_SFloat, kFormatR16_SFloat, kFormatR16_SFloat, 15, 15, 1, 0, "", 0xa0}, // 45 R16 SFloat
    {4, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA16_SFloat, kFormatRGBA16_SFloat, kFormatRG16_SFloat, kFormatRG16_SFloat, 16, 13, 2, 0, "", 0xa0}, // 46 RG16 SFloat
    {6, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA16_SFloat, kFormatRGBA16_SFloat, kFormatRGB16_SFloat, kFormatRGB16_SFloat, 0, 29, 3, 0, "", 0xa0}, // 47 RGB16 SFloat
    {8, 1, 1, 1, {0, 1, 2, 3}, kFormatRGBA32_SFloat, kFormatRGBA16_SFloat, kFormatRGBA16_SFloat, kFormatRGBA16_SFloat, 17, 2, 3, 1, "", 0xa0}, // 48 RGBA16 SFloat
    {4, 1, 1, 1, {0, 4, 4, 5}, kFormatRGBA32_SFloat, kFormatRGBA32_SFloat, kFormatR32_SFloat, kFormatR32_SFloat, 18, 14, 1, 0, "", 0xa0}, // 49 R32 SFloat
    {8, 1, 1, 1, {0, 1, 4, 5}, kFormatRGBA32_SFloat, kFormatRGBA32_SFloat, kFormatRG32_SFloat, kFormatRG32_SFloat, 19, 12, 2, 0, "", 0xa0}, // 50 RG32 SFloat
    {12, 1, 1, 1, {0, 1, 2, 5}, kFormatRGBA32_SFloat, kFormatRGBA32_SFloat, kFormatRGB32_SFloat, kFormatRGB32_SFloat, 23, 29, 3, 0, "", 0xa0}, // 51 RGB32 SFloat
    {16, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatRGBA32_SFloat, kFormatRGBA32_SFloat, kFormatRGBA32_SFloat, 20, 11, 3, 1, "", 0xa0}, // 52 RGBA32 SFloat
    {1, 1, 1, 1, {4, 4, 4, 0}, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm, kFormatLuminance8_UNorm, kFormatLuminance8_UNorm, 0, 29, 1, 0, "", 0x18}, // 53 Luminance8 UNorm
    {1, 1, 1, 1, {4, 4, 4, 0}, kFormatRGBA8_UNorm, kFormatAlpha8_UNorm, kFormatAlpha8_UNorm, kFormatAlpha8_UNorm, 1, 29, 0, 1, "", 0x18}, // 54 Alpha8 UNorm
    {2, 1, 1, 1, {4, 4, 4, 0}, kFormatAlpha8_UNorm, kFormatAlpha16_UNorm, kFormatAlpha16_UNorm, kFormatAlpha16_UNorm, 0, 29, 0, 1, "", 0x18}, // 55 Alpha16 UNorm
    {3, 1, 1, 1, {2, 1, 0, 5}, kFormatRGB8_SRGB, kFormatBGRA8_SRGB, kFormatBGR8_UNorm, kFormatBGR8_SRGB, 8, 29, 3, 0, "", 0x1c}, // 56 BGR8 sRGB
    {4, 1, 1, 1, {2, 1, 0, 3}, kFormatRGBA8_SRGB, kFormatBGRA8_SRGB, kFormatBGRA8_UNorm, kFormatBGRA8_SRGB, 14, 20, 3, 1, "", 0x1c}, // 57 BGRA8 sRGB
    {3, 1, 1, 1, {2, 1, 0, 5}, kFormatRGB8_UNorm, kFormatBGRA8_UNorm, kFormatBGR8_UNorm, kFormatBGR8_SRGB, 8, 29, 3, 0, "", 0x18}, // 58 BGR8 UNorm
    {4, 1, 1, 1, {2, 1, 0, 3}, kFormatRGBA8_UNorm, kFormatBGRA8_UNorm, kFormatBGRA8_UNorm, kFormatBGRA8_SRGB, 14, 20, 3, 1, "", 0x18}, // 59 BGRA8 UNorm
    {3, 1, 1, 1, {2, 1, 0, 5}, kFormatRGB8_SNorm, kFormatBGRA8_SNorm, kFormatBGR8_SNorm, kFormatBGR8_SNorm, 0, 29, 3, 0, "", 0x28}, // 60 BGR8 SNorm
    {4, 1, 1, 1, {2, 1, 0, 3}, kFormatRGBA8_SNorm, kFormatBGRA8_SNorm, kFormatBGRA8_SNorm, kFormatBGRA8_SNorm, 0, 29, 3, 1, "", 0x28}, // 61 BGRA8 SNorm
    {3, 1, 1, 1, {2, 1, 0, 5}, kFormatRGB8_UInt, kFormatBGRA8_UInt, kFormatBGR8_UInt, kFormatBGR8_UInt, 0, 29, 3, 0, "", 0x50}, // 62 BGR8 UInt
    {4, 1, 1, 1, {2, 1, 0, 3}, kFormatRGBA8_UInt, kFormatBGRA8_UInt, kFormatBGRA8_UInt, kFormatBGRA8_UInt, 0, 29, 3, 1, "", 0x50}, // 63 BGRA8 UInt
    {3, 1, 1, 1, {2, 1, 0, 5}, kFormatRGB8_SInt, kFormatBGRA8_SInt, kFormatBGR8_SInt, kFormatBGR8_SInt, 0, 29, 3, 0, "", 0x60}, // 64 BGR8 SInt
    {4, 1, 1, 1, {2, 1, 0, 3}, kFormatRGBA8_SInt, kFormatBGRA8_SInt, kFormatBGRA8_SInt, kFormatBGRA8_SInt, 0, 29, 3, 1, "", 0x60}, // 65 BGRA8 SInt
    {2, 1, 1, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA4_UNorm, kFormatRGBA4_UNorm, kFormatRGBA4_UNorm, 13, 29, 3, 1, "RGBA4", 0x1a}, // 66 RGBA4 UNorm
    {2, 1, 1, 1, {2, 1, 0, 3}, kFormatRGBA4_UNorm, kFormatBGRA4_UNorm, kFormatBGRA4_UNorm, kFormatBGRA4_UNorm, 2, 5, 3, 1, "BGRA4", 0x1a}, // 67 BGRA4 UNorm
    {2, 1, 1, 1, {0, 1, 2, 5}, kFormatRGB8_UNorm, kFormatRGBA4_UNorm, kFormatR5G6B5_UNorm, kFormatR5G6B5_UNorm, 0, 29, 3, 0, "R5G6B5", 0x1a}, // 68 R5G6B5 UNorm
    {2, 1, 1, 1, {0, 1, 2, 5}, kFormatR5G6B5_UNorm, kFormatBGRA4_UNorm, kFormatB5G6R5_UNorm, kFormatB5G6R5_UNorm, 7, 4, 3, 0, "B5G6B5", 0x1a}, // 69 B5G6B5 UNorm
    {2, 1, 1, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA4_UNorm, kFormatRGB5A1_UNorm, kFormatRGB5A1_UNorm, 0, 29, 3, 1, "RGB5A1", 0x101a}, // 70 RGB5A1 UNorm
    {2, 1, 1, 1, {2, 1, 0, 3}, kFormatRGB5A1_UNorm, kFormatBGRA4_UNorm, kFormatBGR5A1_UNorm, kFormatBGR5A1_UNorm, 0, 6, 3, 1, "BGR5A1", 0x101a}, // 71 BGR5A1 UNorm
    {2, 1, 1, 1, {0, 1, 2, 3}, kFormatBGR5A1_UNorm, kFormatRGBA4_UNorm, kFormatA1RGB5_UNorm, kFormatA1RGB5_UNorm, 0, 29, 3, 1, "A1RGB5", 0x101a}, // 72 A1RGB5 UNorm
    {4, 1, 1, 1, {0, 1, 2, 5}, kFormatRGB16_SFloat, kFormatRGBA16_SFloat, kFormatRGB9E5_UFloat, kFormatRGB9E5_UFloat, 22, 29, 3, 0, "RGB9E5", 0x92}, // 73 RGB9E5 UFloat
    {4, 1, 1, 1, {0, 1, 2, 5}, kFormatRGB16_SFloat, kFormatRGBA16_SFloat, kFormatRG11B10_UFloat, kFormatRG11B10_UFloat, 0, 22, 3, 0, "RG11B10", 0x92}, // 74 RG11B10 UFloat
    {4, 1, 1, 1, {0, 1, 2, 3}, kFormatRGBA16_UNorm, kFormatRGB10A2_UNorm, kFormatRGB10A2_UNorm, kFormatRGB10A2_UNorm, 0, 8, 3, 1, "RGB10A2", 0x101a}, // 75 RGB10A2 UNorm
    {4, 1, 1, 1, {0, 1, 2, 3}, kFormatRGBA16_UInt, kFormatRGB10A2_UInt, kFormatRGB10A2_UInt, kFormatRGB10A2_UInt, 0, 29, 3, 1, "RGB10A2", 0x1052}, // 76 RGB10A2 UInt
    {4, 1, 1, 1, {0, 1, 2, 3}, kFormatRGBA16_SInt, kFormatRGB10A2_SInt, kFormatRGB10A2_SInt, kFormatRGB10A2_SInt, 0, 29, 3, 1, "RGB10A2", 0x1062}, // 77 RGB10A2 SInt
    {4, 1, 1, 1, {2, 1, 0, 3}, kFormatRGB10A2_UNorm, kFormatBGR10A2_UNorm, kFormatBGR10A2_UNorm, kFormatBGR10A2_UNorm, 0, 8, 3, 1, "BGR10A2", 0x101a}, // 78 BGR10A2 UNorm
    {4, 1, 1, 1, {2, 1, 0, 3}, kFormatRGB10A2_UInt, kFormatBGR10A2_UInt, kFormatBGR10A2_UInt, kFormatBGR10A2_UInt, 0, 29, 3, 1, "BGR10A2", 0x1052}, // 79 BGR10A2 UInt
    {4, 1, 1, 1, {2, 1, 0, 3}, kFormatRGB10A2_SInt, kFormatBGR10A2_SInt, kFormatBGR10A2_SInt, kFormatBGR10A2_SInt, 0, 29, 3, 1, "BGR10A2", 0x1062}, // 80 BGR10A2 SInt
    {4, 1, 1, 1, {2, 1, 0, 3}, kFormatRGBA16_UNorm, kFormatBGR10A2XR_SRGB, kFormatBGR10A2XR_SRGB, kFormatBGR10A2XR_SRGB, 0, 29, 3, 1, "BGR10A2XR", 0x101e}, // 81 BGR10A2XR sRGB
    {4, 1, 1, 1, {2, 1, 0, 3}, kFormatRGBA16_UNorm, kFormatBGR10A2XR_UNorm, kFormatBGR10A2XR_UNorm, kFormatBGR10A2XR_UNorm, 0, 29, 3, 1, "BGR10A2XR", 0x101a}, // 82 BGR10A2XR UNorm
    {4, 1, 1, 1, {2, 1, 0, 5}, kFormatRGBA16_UNorm, kFormatBGRA10XR_SRGB, kFormatBGR10XR_SRGB, kFormatBGR10XR_SRGB, 0, 29, 3, 0, "BGR10XR", 0x1e}, // 83 BGR10XR sRGB
    {4, 1, 1, 1, {2, 1, 0, 5}, kFormatRGBA16_UNorm, kFormatBGRA10XR_UNorm, kFormatBGR10XR_UNorm, kFormatBGR10XR_UNorm, 0, 27, 3, 0, "BGR10XR", 0x1a}, // 84 BGR10XR UNorm
    {8, 1, 1, 1, {2, 1, 0, 3}, kFormatRGBA16_UNorm, kFormatBGRA10XR_SRGB, kFormatBGRA10XR_SRGB, kFormatBGRA10XR_SRGB, 0, 29, 3, 1, "BGRA10XR", 0x1e}, // 85 BGRA10XR sRGB
    {8, 1, 1, 1, {2, 1, 0, 3}, kFormatRGBA16_UNorm, kFormatBGRA10XR_UNorm, kFormatBGRA10XR_UNorm, kFormatBGRA10XR_UNorm, 0, 26, 3, 1, "BGRA10XR", 0x1a}, // 86 BGRA10XR UNorm
    {4, 1, 1, 1, {3, 0, 1, 2}, kFormatRGBA8_SRGB, kFormatARGB8_SRGB, kFormatARGB8_UNorm, kFormatARGB8_SRGB, 5, 20, 3, 1, "", 0x1c}, // 87 ARGB8 sRGB
    {4, 1, 1, 1, {3, 0, 1, 2}, kFormatRGBA8_UNorm, kFormatARGB8_UNorm, kFormatARGB8_UNorm, kFormatARGB8_SRGB, 5, 20, 3, 1, "", 0x18}, // 88 ARGB8 UNorm
    {16, 1, 1, 1, {3, 0, 1, 2}, kFormatRGBA32_SFloat, kFormatARGB32_SFloat, kFormatARGB32_SFloat, kFormatARGB32_SFloat, 6, 29, 3, 1, "", 0xa0}, // 89 ARGB32 SFloat
    {2, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatNone, kFormatD16_UNorm, kFormatD16_UNorm, 0, 29, 1, 0, "D16 UNorm", 0x10a}, // 90 D16 UNorm
    {3, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatNone, kFormatD24_UNorm, kFormatD24_UNorm, 0, 29, 1, 0, "D24 UNorm", 0x10a}, // 91 D24 UNorm
    {4, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatNone, kFormatD24_UNorm_S8_UInt, kFormatD24_UNorm_S8_UInt, 0, 29, 2, 0, "D24 UNorm S8 UInt", 0x30a}, // 92 D24 UNorm S8 UInt
    {4, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatNone, kFormatD32_SFloat, kFormatD32_SFloat, 0, 29, 1, 0, "D32 SFloat", 0x182}, // 93 D32 SFloat
    {8, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatNone, kFormatD32_SFloat_S8_UInt, kFormatD32_SFloat_S8_UInt, 0, 29, 2, 0, "D32 SFloat S8 UInt", 0x382}, // 94 D32 SFloat S8 UInt
    {1, 1, 1, 1, {0, 1, 2, 3}, kFormatNone, kFormatNone, kFormatS8_UInt, kFormatS8_UInt, 0, 29, 1, 0, "S8 UInt", 0x242}, // 95 S8 UInt
    {8, 4, 4, 1, {0, 1, 2, 5}, kFormatRGBA8_SRGB, kFormatRGBA_DXT5_SRGB, kFormatRGB_DXT1_UNorm, kFormatRGB_DXT1_SRGB, 10, 29, 3, 0, "DXT1", 0x101d}, // 96 RGB Compressed DXT1 sRGB
    {8, 4, 4, 1, {0, 1, 2, 5}, kFormatRGBA8_UNorm, kFormatRGBA_DXT5_UNorm, kFormatRGB_DXT1_UNorm, kFormatRGB_DXT1_SRGB, 10, 29, 3, 0, "DXT1", 0x1019}, // 97 RGB Compressed DXT1 UNorm
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_DXT3_SRGB, kFormatRGBA_DXT3_UNorm, kFormatRGBA_DXT3_SRGB, 11, 29, 3, 1, "DXT3", 0x1d}, // 98 RGBA Compressed DXT3 sRGB
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_DXT3_UNorm, kFormatRGBA_DXT3_UNorm, kFormatRGBA_DXT3_SRGB, 11, 29, 3, 1, "DXT3", 0x19}, // 99 RGBA Compressed DXT3 UNorm
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_DXT5_SRGB, kFormatRGBA_DXT5_UNorm, kFormatRGBA_DXT5_SRGB, 12, 29, 3, 1, "DXT5", 0x1d}, // 100 RGBA Compressed DXT5 sRGB
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_DXT5_UNorm, kFormatRGBA_DXT5_UNorm, kFormatRGBA_DXT5_SRGB, 12, 29, 3, 1, "DXT5", 0x19}, // 101 RGBA Compressed DXT5 UNorm
    {8, 4, 4, 1, {0, 4, 4, 5}, kFormatRGBA8_UNorm, kFormatNone, kFormatR_BC4_UNorm, kFormatR_BC4_UNorm, 26, 29, 1, 0, "BC4", 0x19}, // 102 R Compressed BC4 UNorm
    {8, 4, 4, 1, {0, 4, 4, 5}, kFormatRGBA8_SNorm, kFormatNone, kFormatR_BC4_SNorm, kFormatR_BC4_SNorm, 0, 29, 1, 0, "BC4", 0x29}, // 103 R Compressed BC4 SNorm
    {16, 4, 4, 1, {0, 1, 4, 5}, kFormatRGBA8_UNorm, kFormatNone, kFormatRG_BC5_UNorm, kFormatRG_BC5_UNorm, 27, 29, 2, 0, "BC5", 0x19}, // 104 RG Compressed BC5 UNorm
    {16, 4, 4, 1, {0, 1, 4, 5}, kFormatRGBA8_SNorm, kFormatNone, kFormatRG_BC5_SNorm, kFormatRG_BC5_SNorm, 0, 29, 2, 0, "BC5", 0x29}, // 105 RG Compressed BC5 SNorm
    {16, 4, 4, 1, {0, 1, 2, 5}, kFormatRGBA16_SFloat, kFormatNone, kFormatRGB_BC6H_UFloat, kFormatRGB_BC6H_UFloat, 24, 29, 3, 0, "BC6H", 0x91}, // 106 RGB Compressed BC6H UFloat
    {16, 4, 4, 1, {0, 1, 2, 5}, kFormatRGBA16_SFloat, kFormatNone, kFormatRGB_BC6H_SFloat, kFormatRGB_BC6H_SFloat, 0, 29, 3, 0, "BC6H", 0xa1}, // 107 RGB Compressed BC6H SFloat
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_BC7_SRGB, kFormatRGBA_BC7_UNorm, kFormatRGBA_BC7_SRGB, 25, 29, 3, 1, "BC7", 0x1d}, // 108 RGBA Compressed BC7 sRGB
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_BC7_UNorm, kFormatRGBA_BC7_UNorm, kFormatRGBA_BC7_SRGB, 25, 29, 3, 1, "BC7", 0x19}, // 109 RGBA Compressed BC7 UNorm
    {32, 16, 8, 1, {0, 1, 2, 5}, kFormatRGBA8_SRGB, kFormatRGBA_PVRTC2BPP_SRGB, kFormatRGB_PVRTC2BPP_UNorm, kFormatRGB_PVRTC2BPP_SRGB, 30, 29, 3, 0, "PVRTC 2BPP", 0x41d}, // 110 RGB Compressed PVRTC 2BPP sRGB
    {32, 16, 8, 1, {0, 1, 2, 5}, kFormatRGBA8_UNorm, kFormatRGBA_PVRTC2BPP_UNorm, kFormatRGB_PVRTC2BPP_UNorm, kFormatRGB_PVRTC2BPP_SRGB, 30, 29, 3, 0, "PVRTC 2BPP", 0x419}, // 111 RGB Compressed PVRTC 2BPP UNorm
    {32, 8, 8, 1, {0, 1, 2, 5}, kFormatRGBA8_SRGB, kFormatRGBA_PVRTC4BPP_SRGB, kFormatRGB_PVRTC4BPP_UNorm, kFormatRGB_PVRTC4BPP_SRGB, 32, 29, 3, 0, "PVRTC 4BPP", 0x41d}, // 112 RGB Compressed PVRTC 4BPP sRGB
    {32, 8, 8, 1, {0, 1, 2, 5}, kFormatRGBA8_UNorm, kFormatRGBA_PVRTC4BPP_UNorm, kFormatRGB_PVRTC4BPP_UNorm, kFormatRGB_PVRTC4BPP_SRGB, 32, 29, 3, 0, "PVRTC 4BPP", 0x419}, // 113 RGB Compressed PVRTC 4BPP UNorm
    {32, 16, 8, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_PVRTC2BPP_SRGB, kFormatRGBA_PVRTC2BPP_UNorm, kFormatRGBA_PVRTC2BPP_SRGB, 31, 29, 3, 1, "PVRTC 2BPP", 0x41d}, // 114 RGBA Compressed PVRTC 2BPP sRGB
    {32, 16, 8, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_PVRTC2BPP_UNorm, kFormatRGBA_PVRTC2BPP_UNorm, kFormatRGBA_PVRTC2BPP_SRGB, 31, 29, 3, 1, "PVRTC 2BPP", 0x419}, // 115 RGBA Compressed PVRTC 2BPP UNorm
    {32, 8, 8, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_PVRTC4BPP_SRGB, kFormatRGBA_PVRTC4BPP_UNorm, kFormatRGBA_PVRTC4BPP_SRGB, 33, 29, 3, 1, "PVRTC 4BPP", 0x41d}, // 116 RGBA Compressed PVRTC 4BPP sRGB
    {32, 8, 8, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_PVRTC4BPP_UNorm, kFormatRGBA_PVRTC4BPP_UNorm, kFormatRGBA_PVRTC4BPP_SRGB, 33, 29, 3, 1, "PVRTC 4BPP", 0x419}, // 117 RGBA Compressed PVRTC 4BPP UNorm
    {8, 4, 4, 1, {0, 1, 2, 5}, kFormatRGBA8_UNorm, kFormatRGBA_ETC2_UNorm, kFormatRGB_ETC_UNorm, kFormatRGB_ETC_UNorm, 34, 29, 3, 0, "ETC", 0x419}, // 118 RGB Compressed ETC UNorm
    {8, 4, 4, 1, {0, 1, 2, 5}, kFormatRGBA8_SRGB, kFormatRGBA_ETC2_SRGB, kFormatRGB_ETC2_UNorm, kFormatRGB_ETC2_SRGB, 45, 29, 3, 0, "ETC2", 0x41d}, // 119 RGB Compressed ETC2 sRGB
    {8, 4, 4, 1, {0, 1, 2, 5}, kFormatRGBA8_UNorm, kFormatRGBA_ETC2_UNorm, kFormatRGB_ETC2_UNorm, kFormatRGB_ETC2_SRGB, 45, 29, 3, 0, "ETC2", 0x419}, // 120 RGB Compressed ETC2 UNorm
    {8, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_ETC2_SRGB, kFormatRGBA_ETC2Punchthrough_UNorm, kFormatRGBA_ETC2Punchthrough_SRGB, 46, 29, 3, 1, "ETC2 punchthrough", 0x141d}, // 121 RGBA Compressed ETC2 punchthrough sRGB
    {8, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_ETC2_UNorm, kFormatRGBA_ETC2Punchthrough_UNorm, kFormatRGBA_ETC2Punchthrough_SRGB, 46, 29, 3, 1, "ETC2 punchthrough", 0x1419}, // 122 RGBA Compressed ETC2 punchthrough UNorm
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_ETC2_SRGB, kFormatRGBA_ETC2_UNorm, kFormatRGBA_ETC2_SRGB, 47, 29, 3, 1, "ETC2", 0x41d}, // 123 RGBA Compressed ETC2 sRGB
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_ETC2_UNorm, kFormatRGBA_ETC2_UNorm, kFormatRGBA_ETC2_SRGB, 47, 29, 3, 1, "ETC2", 0x419}, // 124 RGBA Compressed ETC2 UNorm
    {8, 4, 4, 1, {0, 4, 4, 5}, kFormatR8_UNorm, kFormatNone, kFormatR_EAC_UNorm, kFormatR_EAC_UNorm, 41, 29, 1, 0, "EAC", 0x419}, // 125 R Compressed EAC UNorm
    {8, 4, 4, 1, {0, 4, 4, 5}, kFormatRG8_SNorm, kFormatNone, kFormatR_EAC_SNorm, kFormatR_EAC_SNorm, 42, 29, 1, 0, "EAC", 0x429}, // 126 R Compressed EAC SNorm
    {16, 4, 4, 1, {0, 1, 4, 5}, kFormatRG8_UNorm, kFormatNone, kFormatRG_EAC_UNorm, kFormatRG_EAC_UNorm, 43, 29, 2, 0, "EAC", 0x419}, // 127 RG Compressed EAC UNorm
    {16, 4, 4, 1, {0, 1, 4, 5}, kFormatRG8_SNorm, kFormatNone, kFormatRG_EAC_SNorm, kFormatRG_EAC_SNorm, 44, 29, 2, 0, "EAC", 0x429}, // 128 RG Compressed EAC SNorm
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC4X4_SRGB, kFormatRGBA_ASTC4X4_UNorm, kFormatRGBA_ASTC4X4_SRGB, 48, 29, 3, 1, "ASTC4X4", 0x1d}, // 129 RGBA Compressed ASTC4X4 sRGB
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC4X4_UNorm, kFormatRGBA_ASTC4X4_UNorm, kFormatRGBA_ASTC4X4_SRGB, 48, 29, 3, 1, "ASTC4X4", 0x19}, // 130 RGBA Compressed ASTC4X4 UNorm
    {16, 5, 5, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC5X5_SRGB, kFormatRGBA_ASTC5X5_UNorm, kFormatRGBA_ASTC5X5_SRGB, 49, 29, 3, 1, "ASTC5X5", 0x1d}, // 131 RGBA Compressed ASTC5X5 sRGB
    {16, 5, 5, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC5X5_UNorm, kFormatRGBA_ASTC5X5_UNorm, kFormatRGBA_ASTC5X5_SRGB, 49, 29, 3, 1, "ASTC5X5", 0x19}, // 132 RGBA Compressed ASTC5X5 UNorm
    {16, 6, 6, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC6X6_SRGB, kFormatRGBA_ASTC6X6_UNorm, kFormatRGBA_ASTC6X6_SRGB, 50, 29, 3, 1, "ASTC6X6", 0x1d}, // 133 RGBA Compressed ASTC6X6 sRGB
    {16, 6, 6, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC6X6_UNorm, kFormatRGBA_ASTC6X6_UNorm, kFormatRGBA_ASTC6X6_SRGB, 50, 29, 3, 1, "ASTC6X6", 0x19}, // 134 RGBA Compressed ASTC6X6 UNorm
    {16, 8, 8, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC8X8_SRGB, kFormatRGBA_ASTC8X8_UNorm, kFormatRGBA_ASTC8X8_SRGB, 51, 29, 3, 1, "ASTC8X8", 0x1d}, // 135 RGBA Compressed ASTC8X8 sRGB
    {16, 8, 8, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC8X8_UNorm, kFormatRGBA_ASTC8X8_UNorm, kFormatRGBA_ASTC8X8_SRGB, 51, 29, 3, 1, "ASTC8X8", 0x19}, // 136 RGBA Compressed ASTC8X8 UNorm
    {16, 10, 10, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC10X10_SRGB, kFormatRGBA_ASTC10X10_UNorm, kFormatRGBA_ASTC10X10_SRGB, 52, 29, 3, 1, "ASTC10X10", 0x1d}, // 137 RGBA Compressed ASTC10X10 sRGB
    {16, 10, 10, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC10X10_UNorm, kFormatRGBA_ASTC10X10_UNorm, kFormatRGBA_ASTC10X10_SRGB, 52, 29, 3, 1, "ASTC10X10", 0x19}, // 138 RGBA Compressed ASTC10X10 UNorm
    {16, 12, 12, 1, {0, 1, 2, 3}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC12X12_SRGB, kFormatRGBA_ASTC12X12_UNorm, kFormatRGBA_ASTC12X12_SRGB, 53, 29, 3, 1, "ASTC12X12", 0x1d}, // 139 RGBA Compressed ASTC12X12 sRGB
    {16, 12, 12, 1, {0, 1, 2, 3}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC12X12_UNorm, kFormatRGBA_ASTC12X12_UNorm, kFormatRGBA_ASTC12X12_SRGB, 53, 29, 3, 1, "ASTC12X12", 0x19}, // 140 RGBA Compressed ASTC12X12 UNorm
    {2, 2, 2, 2, {4, 4, 4, 5}, kFormatNone, kFormatNone, kFormatYUV, kFormatYUV, 21, 29, 3, 0, "YUV", 0x0}, // 141 YUV
    {2, 1, 1, 1, {0, 1, 2, 3}, kFormatRGBA4_UNorm, kFormatNone, kFormatDepthAuto, kFormatDepthAuto, 13, 1, 3, 1, "RGBA4", 0x11a}, // 142 RGBA4
    {2, 1, 1, 1, {0, 1, 2, 3}, kFormatRGBA4_UNorm, kFormatNone, kFormatShadowAuto, kFormatShadowAuto, 13, 3, 3, 1, "RGBA4", 0x11a}, // 143 RGBA4
    {2, 2, 2, 2, {4, 4, 4, 5}, kFormatNone, kFormatNone, kFormatVideoAuto, kFormatVideoAuto, 0, 21, 3, 0, "Video", 0x0}, // 144 YUV
    {16, 4, 4, 1, {0, 1, 2, 3}, kFormatRGB9E5_UFloat, kFormatRGBA_ASTC4X4_UFloat, kFormatRGBA_ASTC4X4_UFloat, kFormatRGBA_ASTC4X4_UFloat, 66, 29, 3, 1, "ASTC4X4", 0x91}, // 145 RGBA Compressed ASTC4X4 UFloat
    {16, 5, 5, 1, {0, 1, 2, 3}, kFormatRGB9E5_UFloat, kFormatRGBA_ASTC5X5_UFloat, kFormatRGBA_ASTC5X5_UFloat, kFormatRGBA_ASTC5X5_UFloat, 67, 29, 3, 1, "ASTC5X5", 0x91}, // 146 RGBA Compressed ASTC5X5 UFloat
    {16, 6, 6, 1, {0, 1, 2, 3}, kFormatRGB9E5_UFloat, kFormatRGBA_ASTC6X6_UFloat, kFormatRGBA_ASTC6X6_UFloat, kFormatRGBA_ASTC6X6_UFloat, 68, 29, 3, 1, "ASTC6X6", 0x91}, // 147 RGBA Compressed ASTC6X6 UFloat
    {16, 8, 8, 1, {0, 1, 2, 3}, kFormatRGB9E5_UFloat, kFormatRGBA_ASTC8X8_UFloat, kFormatRGBA_ASTC8X8_UFloat, kFormatRGBA_ASTC8X8_UFloat, 69, 29, 3, 1, "ASTC8X8", 0x91}, // 148 RGBA Compressed ASTC8X8 UFloat
    {16, 10, 10, 1, {0, 1, 2, 3}, kFormatRGB9E5_UFloat, kFormatRGBA_ASTC10X10_UFloat, kFormatRGBA_ASTC10X10_UFloat, kFormatRGBA_ASTC10X10_UFloat, 70, 29, 3, 1, "ASTC10X10", 0x91}, // 149 RGBA Compressed ASTC10X10 UFloat
    {16, 12, 12, 1, {0, 1, 2, 3}, kFormatRGB9E5_UFloat, kFormatRGBA_ASTC12X12_UFloat, kFormatRGBA_ASTC12X12_UFloat, kFormatRGBA_ASTC12X12_UFloat, 71, 29, 3, 1, "ASTC12X12", 0x91}, // 150 RGBA Compressed ASTC12X12 UFloat
    };

    // True only when all the given bits are set, which lets the callers below pass two flags to
    // mean "both". An out-of-range format reads the None row, whose flags are zero, so it fails
    // the tests built on this.
    bool HasFlags(uint32_t format, uint32_t bits) { return (GetGraphicsFormatDesc(format).flags & bits) == bits; }

    // Decides the component width by arithmetic, since the table has no field for it: the block
    // must hold exactly its components at the asked width. RG32 SFloat has 2 components, and 2 * 4
    // bytes matches its block size of 8. RGB9E5 has 3 components in 4 bytes, which matches neither
    // 3 * 2 nor 3 * 4, so it counts as neither half nor 32-bit float.
    bool IsFloatOfComponentBytes(uint32_t format, int componentBytes)
    {
        // Depth is not tested here. D32 SFloat has 1 component in 4 bytes and passes for a width
        // of 4, so a caller that wants colour formats alone must also ask IsDepthFormat.
        const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
        if ((desc.flags & (kFormatFlagFloat | kFormatFlagCompressed)) != kFormatFlagFloat)
            return false;
        // Alpha counts as a component like the others: RGBA16 SFloat is (3 + 1) * 2 = 8 bytes.
        // Leaving it out would reject the formats that carry alpha.
        const int expected = desc.blockWidth * desc.blockHeight * desc.blockDepth * (desc.colorComponents + desc.alphaComponents) * componentBytes;
        return desc.blockSize == expected;
    }

    // Rounds up, so a partly covered block counts as a whole one: 5 pixels in blocks of 4 give (5
    // + 3) / 4 = 2. It expects a value of at least 0 and a divisor above 0. The None row has block
    // edges of 0, so callers must keep that row away from here.
    uint64_t CeilDiv(int64_t value, int64_t divisor) { return uint64_t((value + divisor - 1) / divisor); }

    // The edge of mip level n: max(1, value >> n), defined for every n.
    int LevelEdge(int value, int level)
    {
        // Level 0 and negative levels give the base edge, which also keeps a negative count out of
        // the shift below, where it would be undefined. A base edge of 0 or less becomes 1.
        if (level <= 0)
            return std::max(1, value);
        // Shifting a 32-bit int by 32 or more is undefined, so high levels are answered without a
        // shift. No int reaches 2^31, so from level 31 on the edge is 1 in any case. For example,
        // an edge of 100 gives 12 at level 3, and at level 7 the shift gives 0, which is raised to
        // 1.
        return level >= 31 ? 1 : std::max(1, value >> level);
    }

    // Levels from 31 on are all 1 pixel wide, so a huge count from data costs no loop.
    template<typename LevelSize>
    uint64_t SumLevels(int mipCount, const LevelSize& levelSize)
    {
        // A mipCount of 0 or less skips both the loop and the tail below, so the sum is 0.
        uint64_t size = 0;
        for (int i = 0; i < mipCount && i < 31; ++i)
            size += levelSize(i);
        // The loop covers levels 0 to 30, and the rest are equal in size, so one level is measured
        // and multiplied. A count of 40 adds 31 measured levels and 9 times level 31. This holds
        // only while levelSize takes its edges from LevelEdge, which stops shrinking at 1; a
        // callback that still varied past level 31 would be summed wrongly.
        if (mipCount > 31)
            size += uint64_t(mipCount - 31) * levelSize(31);
        // The sum is 64-bit and has no overflow check, so an absurd count together with a large
        // constant level size could still wrap.
        return size;
    }
}

// Returns a reference into the constant table, so it stays valid for the whole run and callers
// need no null check. They do need to allow for the None row, which stands in for unknown numbers
// and has a block size and block edges of 0.
const GraphicsFormatDesc& GetGraphicsFormatDesc(uint32_t format)
{
    // The comparison is unsigned, so a negative number that was converted to uint32_t becomes a
    // huge value and also lands on row 0 instead of reading before the table.
    return kFormatDescs[format < uint32_t(kGraphicsFormatCount) ? format : 0];
}

// Tests the range and nothing more. Row 0, None, passes too, so a caller that needs a usable
// format must compare with kFormatNone as well, as GetFormatString does.
bool IsValidGraphicsFormat(uint32_t format) { return format < uint32_t(kGraphicsFormatCount); }

// Bytes in one block, which equals bytes per pixel only where the block is 1x1x1. RGBA8 gives 4
// for a pixel, while DXT1 gives 8 for 4x4 pixels.
int GetBlockSize(uint32_t format) { return GetGraphicsFormatDesc(format).blockSize; }
// Depth and stencil are counted here as well: D16 UNorm has 1 and D24 UNorm S8 UInt has 2, so a
// count above 0 does not prove a colour format. Alpha8 has 0.
int GetColorComponentCount(uint32_t format) { return GetGraphicsFormatDesc(format).colorComponents; }
// Kept apart from the colour count, so the total number of channels is the sum of the two: RGBA8
// is 3 + 1 and Alpha8 is 0 + 1.
int GetAlphaComponentCount(uint32_t format) { return GetGraphicsFormatDesc(format).alphaComponents; }
// Maps an sRGB format to its UNorm twin, such as RGBA8 sRGB to RGBA8 UNorm, and leaves formats
// without a twin as they are. BGR10A2XR sRGB maps to itself, so a caller that must not end up with
// sRGB should test the result with IsSRGBFormat.
GraphicsFormat GetLinearFormat(uint32_t format) { return GraphicsFormat(GetGraphicsFormatDesc(format).linearFormat); }
// The reverse lookup: R8 UNorm gives R8 sRGB, while formats without an sRGB twin, such as RGBA16
// SFloat or RGB ETC UNorm, come back unchanged. A changed result is therefore the sign that a twin
// exists, provided the input was not sRGB already.
GraphicsFormat GetSRGBFormat(uint32_t format) { return GraphicsFormat(GetGraphicsFormatDesc(format).srgbFormat); }
// The colour space is lost on the way: RGBA8 sRGB and RGBA8 UNorm both give 4. Many unrelated rows
// share 0, so the number cannot be turned back into the same format without knowing more.
int GraphicsFormatToTextureFormat(uint32_t format) { return int(GetGraphicsFormatDesc(format).textureFormat); }
// Zero is a real answer here, since RGBA8 holds it, so it must not be read as "no format". The
// None row holds 29, and so do many other rows, among them the block-compressed ones.
int GraphicsFormatToRenderTextureFormat(uint32_t format) { return int(GetGraphicsFormatDesc(format).renderTextureFormat); }

bool IsCompressedFormat(uint32_t format) { return HasFlags(format, kFormatFlagCompressed); }
bool IsSRGBFormat(uint32_t format) { return HasFlags(format, kFormatFlagSRGB); }
// sRGB formats pass this test too, because their rows carry the same flags as their UNorm twins
// plus the sRGB one. Check IsSRGBFormat as well where the two must be told apart.
bool IsUNormFormat(uint32_t format) { return HasFlags(format, kFormatFlagNormalized | kFormatFlagUnsigned); }
bool IsSNormFormat(uint32_t format) { return HasFlags(format, kFormatFlagNormalized | kFormatFlagSigned); }
// Accepts both signs; the next two tests narrow it down by asking for the sign flag in the same
// mask.
bool IsIntegerFormat(uint32_t format) { return HasFlags(format, kFormatFlagInteger); }
bool IsUIntFormat(uint32_t format) { return HasFlags(format, kFormatFlagInteger | kFormatFlagUnsigned); }
bool IsSIntFormat(uint32_t format) { return HasFlags(format, kFormatFlagInteger | kFormatFlagSigned); }
// Covers signed and unsigned floats of any layout, including compressed BC6H and packed RGB9E5.
// For a plain layout of known width use IsFloat32Format or IsHalfFormat.
bool IsFloatFormat(uint32_t format) { return HasFlags(format, kFormatFlagFloat); }
bool IsDepthFormat(uint32_t format) { return HasFlags(format, kFormatFlagDepth); }
// Depth and stencil are separate flags, so a combined format such as D24 UNorm S8 UInt passes both
// this test and IsDepthFormat. The two must not be treated as alternatives.
bool IsStencilFormat(uint32_t format) { return HasFlags(format, kFormatFlagStencil); }
bool IsAlphaTestFormat(uint32_t format) { return HasFlags(format, kFormatFlagAlphaTest); }
// The component order does not matter: ARGB32 SFloat passes like RGBA32 SFloat, since 4 components
// of 4 bytes fill its 16-byte block.
bool IsFloat32Format(uint32_t format) { return IsFloatOfComponentBytes(format, 4); }
bool IsHalfFormat(uint32_t format) { return IsFloatOfComponentBytes(format, 2); }

// Finds formats that squeeze three or more colour components into 2 bytes, such as R5G6B5 or
// RGBA4. RG8 and R16 also take 2 bytes but have too few colour components.
bool IsPacked16BitColorFormat(uint32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // The upper bound on the number is needed because YUV and the DepthAuto, ShadowAuto and
    // VideoAuto rows also hold 3 colour components and a block size of 2. It relies on their
    // numbers being at or above kFormatYUV, so a new packed colour format placed after that value
    // would be missed.
    return desc.colorComponents >= 3 && desc.blockSize == 2 && format < kFormatYUV;
}

// Builds the name in three steps: the channel letters or a stored name, then the bits per channel
// or the compression scheme, then the numeric type. RGBA8 sRGB comes out as "RGBA", "8" and "
// sRGB". Formats that these steps would name wrongly are answered first.
core::string GetFormatString(uint32_t format)
{
    // Unknown numbers share the text of None, so the result cannot be used to detect a bad format.
    if (!IsValidGraphicsFormat(format) || format == kFormatNone)
        return core::string("None");
    // Luminance8 has 1 colour component and a swizzle whose only channel entry is 0, so the
    // general path would call it "R8 UNorm", the same as the real R8 format.
    if (format == kFormatLuminance8_UNorm)
        return core::string("Luminance8 UNorm");
    // These rows have no channel entries in their swizzle and no flags. The general path would
    // print only a meaningless bit count, 2 * 8 / 3 = 5.
    if (format == kFormatYUV || format == kFormatVideoAuto)
        return core::string("YUV");

    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    core::string text;
    // Packed formats use the stored name because their channels differ in width: R5G6B5 cannot be
    // written as letters and one bit count. Alpha-only formats need their own word, since the
    // swizzle of Alpha8 would otherwise print an "R".
    if ((desc.flags & kFormatFlagPacked) != 0)
        text.append(desc.name);
    else if (desc.alphaComponents == 1 && desc.colorComponents == 0)
        text.append("Alpha");
    else
    {
        static const char* const kLetters[4] = {"R", "G", "B", "A"};
        // Entries 0 to 3 pick a letter in the order the swizzle lists them, and entries 4 and 5
        // name no channel and are skipped. R8 with {0, 4, 4, 5} gives "R", and BGRA8 with {2, 1,
        // 0, 3} gives "BGRA". The bound also keeps the index inside kLetters.
        for (uint32_t source : desc.swizzle)
            if (source < 4)
                text.append(kLetters[source]);
    }

    if ((desc.flags & kFormatFlagCompressed) != 0)
    {
        // A bit count per channel has no meaning for block compression, so the scheme name takes
        // its place, as in "RGB Compressed DXT1 sRGB".
        text.append(" Compressed ");
        text.append(desc.name);
    }
    else if ((desc.flags & kFormatFlagPacked) == 0)
    {
        // Counts alpha in, because the division below spreads the block over all channels.
        const unsigned components = unsigned(desc.colorComponents) + desc.alphaComponents;
        char bits[16];
        // Assumes channels of equal width in a one-pixel block, which holds for formats that are
        // neither packed nor compressed: RGBA16 gives 8 * 8 / 4 = 16 and RGB32 gives 12 * 8 / 3 =
        // 32. The zero check avoids dividing by zero if a row without components gets here.
        // Sixteen characters are enough for any 32-bit unsigned number.
        snprintf(bits, sizeof(bits), "%u", components != 0 ? unsigned(desc.blockSize) * 8u / components : 0u);
        text.append(bits);
    }

    const uint32_t flags = desc.flags;
    // Depth and stencil names already spell out their types, as in "D24 UNorm S8 UInt", so a
    // suffix would repeat part of them.
    if ((flags & (kFormatFlagDepth | kFormatFlagStencil)) == 0)
    {
        // Unlike a plain non-zero test, this asks for all the bits, so that a float format with
        // the wrong sign does not match on the float bit alone.
        const auto has = [flags](uint32_t bits) { return (flags & bits) == bits; };
        // sRGB has to be tested first. Such rows also carry the normalised and unsigned flags, so
        // with the UNorm test ahead of it RGBA8 sRGB would be labelled " UNorm" and look the same
        // as its twin.
        if (has(kFormatFlagSRGB))
            text.append(" sRGB");
        else if (has(kFormatFlagFloat | kFormatFlagUnsigned))
            text.append(" UFloat");
        else if (has(kFormatFlagFloat | kFormatFlagSigned))
            text.append(" SFloat");
        else if (has(kFormatFlagNormalized | kFormatFlagUnsigned))
            text.append(" UNorm");
        else if (has(kFormatFlagNormalized | kFormatFlagSigned))
            text.append(" SNorm");
        else if (has(kFormatFlagInteger | kFormatFlagUnsigned))
            text.append(" UInt");
        else if (has(kFormatFlagInteger | kFormatFlagSigned))
            text.append(" SInt");
    }
    return text;
}

// For block formats the result is one row of blocks, which covers several pixel lines: DXT1 at
// width 256 gives 256 * 8 / 4 = 512 bytes for 4 lines. The division truncates, so the result is a
// whole number of blocks only when the width is a multiple of the block width.
int64_t GetRowSize(int width, uint32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // The None row has a block width of 0, so unknown formats get a row size of 0 here instead of
    // a division by zero.
    if (desc.blockWidth == 0)
        return 0;
    // The width is widened before the product, and the product comes before the division. Dividing
    // first would drop the pixels beyond the last full block.
    return int64_t(width) * desc.blockSize / desc.blockWidth;
}

// The smallest edge that the size and mip count code works with. Formats without the flag may
// shrink to 1 pixel. Flagged ones stop at the longest side of their block, so 16x8 blocks give 16
// for both width and height. The result is at least 1, which ComputeMipCount needs for its
// logarithm.
int GetMinimumSize(uint32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if ((desc.flags & kFormatFlagBlockMinimum) == 0)
        return 1;
    return std::max({desc.blockWidth, desc.blockHeight, desc.blockDepth});
}

// Pixel and block counts are 64-bit: a 32-bit product wraps for large images and would
// under-size the buffers built from these sizes.
uint64_t ComputeTextureSize(int width, int height, uint32_t format)
{
    // An empty or negative image takes no bytes. The check must come before the edges are raised
    // to the minimum, which would turn a zero edge into a real one.
    if (width <= 0 || height <= 0)
        return 0;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const int minimum = GetMinimumSize(format);
    // Small levels are raised to the format's minimum edge, and both edges become 64-bit here so
    // that the products below are not computed in 32 bits.
    const int64_t w = std::max(width, minimum);
    const int64_t h = std::max(height, minimum);
    // PVRTC levels are sized by bits per pixel. ETC, ETC2 and EAC store whole 4x4 blocks, so
    // a level whose edges are not multiples of 4 holds more than its pixels' bits (the device
    // refuses a smaller size), and they take the block rule below.
    if (format >= kFormatRGB_PVRTC2BPP_SRGB && format <= kFormatRGBA_PVRTC4BPP_UNorm)
    {
        // The block's bits are divided by its width and then its height: 32 bytes over 16x8 pixels
        // give 256 / 16 / 8 = 2, and over 8x8 they give 4. The range test above depends on the
        // PVRTC formats having consecutive numbers.
        const uint64_t bitsPerPixel = (unsigned(desc.blockSize) * 8u / desc.blockWidth) / desc.blockHeight;
        // Edges are held to at least one block, and the added 7 rounds the bits up to whole bytes.
        // At 4 bits per pixel, 256x256 takes 256 * 4 * 256 / 8 = 32768 bytes.
        return (uint64_t(std::max<int64_t>(w, desc.blockWidth)) * bitsPerPixel * uint64_t(std::max<int64_t>(h, desc.blockHeight)) + 7) / 8;
    }
    // Partly covered blocks are stored whole: a 10x6 DXT1 image needs 3 * 2 blocks of 8 bytes,
    // which is 48.
    if ((desc.flags & kFormatFlagCompressed) != 0)
        return CeilDiv(w, desc.blockWidth) * CeilDiv(h, desc.blockHeight) * desc.blockSize;
    // The remaining formats count blockSize as bytes per pixel, so RGBA8 at 100x50 takes 20000
    // bytes. The block edges are not used on this path, so the None row is harmless here and gives
    // 0 through its block size.
    return uint64_t(w) * uint64_t(h) * desc.blockSize;
}

// Slices all have the full size, as in an array or a cube's faces; nothing shrinks with the index.
// A 512x512 RGBA8 image with 6 slices takes 1048576 * 6 = 6291456 bytes. A count of 0 or less
// gives 0, and must be caught before the cast, which would make a negative count huge.
uint64_t ComputeTextureSizeForSlices(int width, int height, int slices, uint32_t format)
{
    return slices > 0 ? ComputeTextureSize(width, height, format) * uint64_t(slices) : 0;
}

// Shrinks both edges to the level and sizes the result as an ordinary image, so the block and
// minimum rules still apply: level 3 of a 16x16 DXT1 image is 2x2 pixels but takes one full block
// of 8 bytes. LevelEdge returns at least 1, so a zero edge is sized as 1 pixel here and not as an
// empty image.
uint64_t ComputeMipLevelSize(int width, int height, uint32_t format, int mipLevel)
{
    return ComputeTextureSize(LevelEdge(width, mipLevel), LevelEdge(height, mipLevel), format);
}

// Counts the levels from the largest edge down to the format's minimum edge, both included. A
// shorter edge does not end the chain, as LevelEdge holds it at 1 while the longest one goes on
// shrinking.
int ComputeMipCount(int width, int height, int depth, uint32_t format)
{
    // A zero edge means there is no image and no level. Only zero is caught, so negative edges are
    // the caller's concern; if the largest of the three is negative, its logarithm is undefined.
    if (width == 0 || height == 0 || depth == 0)
        return 0;
    const float largest = float(std::max({width, height, depth}));
    // The casts drop the fraction, which matches halving with rounding down: 100 gives int(7.64) -
    // 1 + 1 = 7 levels, namely 100, 50, 25, 12, 6, 3 and 1. With a minimum edge of 8, an edge of
    // 256 gives 9 - 4 + 1 = 6 levels, ending at 8. The largest edge must reach the minimum for the
    // count to be at least 1.
    return int(std::log2(largest) + 1.0f) - int(std::log2(float(GetMinimumSize(format))) + 1.0f) + 1;
}

// A flat image is the depth 1 case: LevelEdge keeps a depth of 1 at 1 on all levels, so the factor
// has no effect and the two functions cannot drift apart.
uint64_t ComputeMipChainSize(int width, int height, uint32_t format, int mipCount)
{
    return ComputeMipChainSize3D(width, height, 1, format, mipCount);
}

// Depth halves along with width and height, as in a volume texture. RGBA8 at 4x4x4 with 3 levels
// takes 256 + 32 + 4 = 292 bytes. Array slices do not shrink, so passing their number as the depth
// would give too small a result.
uint64_t ComputeMipChainSize3D(int width, int height, int depth, uint32_t format, int mipCount)
{
    // ComputeTextureSize handles one slice with its minimum-edge and block rules, and the depth is
    // multiplied in afterwards, so depth is never rounded up to a block.
    const auto level = [&](int i) { return ComputeTextureSize(LevelEdge(width, i), LevelEdge(height, i), format) * uint64_t(LevelEdge(depth, i)); };
    // The count is taken as given and not checked against the image size. Levels past the 1x1x1
    // one each add the size of the smallest level again.
    return SumLevels(mipCount, level);
}

// The flat case of the block-count version below, again with depth 1.
uint64_t ComputeMipChainSizeBlocks(int width, int height, uint32_t format, int mipCount)
{
    return ComputeMipChainSizeBlocks3D(width, height, 1, format, mipCount);
}

// Sizes each level purely as whole blocks, without the minimum edge or the PVRTC bit rule that
// ComputeTextureSize applies. The two families of functions are therefore not interchangeable: a
// buffer should be allocated and walked with the same one.
uint64_t ComputeMipChainSizeBlocks3D(int width, int height, int depth, uint32_t format, int mipCount)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // The None row, and with it unknown format numbers, has block edges of 0, which CeilDiv would
    // divide by. The check stands outside the lambda, so it is made once for the whole chain.
    if (desc.blockWidth == 0 || desc.blockHeight == 0)
        return 0;
    const auto level = [&](int i)
    {
        // LevelEdge gives at least 1, so even the smallest level counts one block. DXT1 at 8x8
        // with 3 levels has 4 + 1 + 1 = 6 blocks, or 48 bytes.
        const uint64_t blocks = CeilDiv(LevelEdge(width, i), desc.blockWidth) * CeilDiv(LevelEdge(height, i), desc.blockHeight);
        // The first factor is widened to 64 bits so that the whole product is computed in that
        // width. Depth counts single slices and is not grouped by blockDepth.
        return uint64_t(desc.blockSize) * uint64_t(LevelEdge(depth, i)) * blocks;
    };
    return SumLevels(mipCount, level);
}
