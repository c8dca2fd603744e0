#include "Runtime/Graphics/Format/TextureFormat.h"

#include "Runtime/Graphics/Format/TextureFormatHooks.h"

#include <atomic>

namespace
{
    struct GraphicsFormatPair
    {
        GraphicsFormat linear;
        GraphicsFormat sRGB;
    };

    constexpr GraphicsFormatPair kGraphicsFormats[kTextureFormatTableCount] = {
    {kFormatNone, kFormatNone}, // 0
    {kFormatAlpha8_UNorm, kFormatNone}, // 1 Alpha8 UNorm
    {kFormatBGRA4_UNorm, kFormatNone}, // 2 BGRA4 UNorm
    {kFormatRGB8_UNorm, kFormatRGB8_SRGB}, // 3 RGB8 UNorm
    {kFormatRGBA8_UNorm, kFormatRGBA8_SRGB}, // 4 RGBA8 UNorm
    {kFormatARGB8_UNorm, kFormatARGB8_SRGB}, // 5 ARGB8 UNorm
    {kFormatARGB32_SFloat, kFormatNone}, // 6 ARGB32 SFloat
    {kFormatB5G6R5_UNorm, kFormatNone}, // 7 B5G6B5 UNorm
    {kFormatBGR8_UNorm, kFormatBGR8_SRGB}, // 8 BGR8 UNorm
    {kFormatR16_UNorm, kFormatNone}, // 9 R16 UNorm
    {kFormatRGB_DXT1_UNorm, kFormatRGB_DXT1_SRGB}, // 10 RGB Compressed DXT1 UNorm
    {kFormatRGBA_DXT3_UNorm, kFormatRGBA_DXT3_SRGB}, // 11 RGBA Compressed DXT3 UNorm
    {kFormatRGBA_DXT5_UNorm, kFormatRGBA_DXT5_SRGB}, // 12 RGBA Compressed DXT5 UNorm
    {kFormatRGBA4_UNorm, kFormatNone}, // 13 RGBA4 UNorm
    {kFormatBGRA8_UNorm, kFormatBGRA8_SRGB}, // 14 BGRA8 UNorm
    {kFormatR16_SFloat, kFormatNone}, // 15 R16 SFloat
    {kFormatRG16_SFloat, kFormatNone}, // 16 RG16 SFloat
    {kFormatRGBA16_SFloat, kFormatNone}, // 17 RGBA16 SFloat
    {kFormatR32_SFloat, kFormatNone}, // 18 R32 SFloat
    {kFormatRG32_SFloat, kFormatNone}, // 19 RG32 SFloat
    {kFormatRGBA32_SFloat, kFormatNone}, // 20 RGBA32 SFloat
    {kFormatYUV, kFormatNone}, // 21 YUV
    {kFormatRGB9E5_UFloat, kFormatNone}, // 22 RGB9E5 UFloat
    {kFormatRGB32_SFloat, kFormatNone}, // 23 RGB32 SFloat
    {kFormatRGB_BC6H_UFloat, kFormatNone}, // 24 RGB Compressed BC6H UFloat
    {kFormatRGBA_BC7_UNorm, kFormatRGBA_BC7_SRGB}, // 25 RGBA Compressed BC7 UNorm
    {kFormatR_BC4_UNorm, kFormatNone}, // 26 R Compressed BC4 UNorm
    {kFormatRG_BC5_UNorm, kFormatNone}, // 27 RG Compressed BC5 UNorm
    {kFormatRGB_DXT1_UNorm, kFormatRGB_DXT1_SRGB}, // 28 RGB Compressed DXT1 UNorm
    {kFormatRGBA_DXT5_UNorm, kFormatRGBA_DXT5_SRGB}, // 29 RGBA Compressed DXT5 UNorm
    {kFormatRGB_PVRTC2BPP_UNorm, kFormatRGB_PVRTC2BPP_SRGB}, // 30 RGB Compressed PVRTC 2BPP UNorm
    {kFormatRGBA_PVRTC2BPP_UNorm, kFormatRGBA_PVRTC2BPP_SRGB}, // 31 RGBA Compressed PVRTC 2BPP UNorm
    {kFormatRGB_PVRTC4BPP_UNorm, kFormatRGB_PVRTC4BPP_SRGB}, // 32 RGB Compressed PVRTC 4BPP UNorm
    {kFormatRGBA_PVRTC4BPP_UNorm, kFormatRGBA_PVRTC4BPP_SRGB}, // 33 RGBA Compressed PVRTC 4BPP UNorm
    {kFormatRGB_ETC_UNorm, kFormatRGB_ETC2_SRGB}, // 34 RGB Compressed ETC UNorm
    {kFormatNone, kFormatNone}, // 35
    {kFormatNone, kFormatNone}, // 36
    {kFormatNone, kFormatNone}, // 37
    {kFormatNone, kFormatNone}, // 38
    {kFormatNone, kFormatNone}, // 39
    {kFormatNone, kFormatNone}, // 40
    {kFormatR_EAC_UNorm, kFormatNone}, // 41 R Compressed EAC UNorm
    {kFormatR_EAC_SNorm, kFormatNone}, // 42 R Compressed EAC SNorm
    {kFormatRG_EAC_UNorm, kFormatNone}, // 43 RG Compressed EAC UNorm
    {kFormatRG_EAC_SNorm, kFormatNone}, // 44 RG Compressed EAC SNorm
    {kFormatRGB_ETC2_UNorm, kFormatRGB_ETC2_SRGB}, // 45 RGB Compressed ETC2 UNorm
    {kFormatRGBA_ETC2Punchthrough_UNorm, kFormatRGBA_ETC2Punchthrough_SRGB}, // 46 RGBA Compressed ETC2 punchthrough UNorm
    {kFormatRGBA_ETC2_UNorm, kFormatRGBA_ETC2_SRGB}, // 47 RGBA Compressed ETC2 UNorm
    {kFormatRGBA_ASTC4X4_UNorm, kFormatRGBA_ASTC4X4_SRGB}, // 48 RGBA Compressed ASTC4X4 UNorm
    {kFormatRGBA_ASTC5X5_UNorm, kFormatRGBA_ASTC5X5_SRGB}, // 49 RGBA Compressed ASTC5X5 UNorm
    {kFormatRGBA_ASTC6X6_UNorm, kFormatRGBA_ASTC6X6_SRGB}, // 50 RGBA Compressed ASTC6X6 UNorm
    {kFormatRGBA_ASTC8X8_UNorm, kFormatRGBA_ASTC8X8_SRGB}, // 51 RGBA Compressed ASTC8X8 UNorm
    {kFormatRGBA_ASTC10X10_UNorm, kFormatRGBA_ASTC10X10_SRGB}, // 52 RGBA Compressed ASTC10X10 UNorm
    {kFormatRGBA_ASTC12X12_UNorm, kFormatRGBA_ASTC12X12_SRGB}, // 53 RGBA Compressed ASTC12X12 UNorm
    {kFormatNone, kFormatNone}, // 54
    {kFormatNone, kFormatNone}, // 55
    {kFormatNone, kFormatNone}, // 56
    {kFormatNone, kFormatNone}, // 57
    {kFormatNone, kFormatNone}, // 58
    {kFormatNone, kFormatNone}, // 59
    {kFormatRGB_ETC_UNorm, kFormatNone}, // 60 RGB Compressed ETC UNorm
    {kFormatRGBA_ETC2_UNorm, kFormatNone}, // 61 RGBA Compressed ETC2 UNorm
    {kFormatRG8_UNorm, kFormatNone}, // 62 RG8 UNorm
    {kFormatR8_UNorm, kFormatNone}, // 63 R8 UNorm
    {kFormatRGB_ETC_UNorm, kFormatRGB_ETC2_SRGB}, // 64 RGB Compressed ETC UNorm
    {kFormatRGBA_ETC2_UNorm, kFormatRGBA_ETC2_SRGB}, // 65 RGBA Compressed ETC2 UNorm
    {kFormatRGBA_ASTC4X4_UFloat, kFormatNone}, // 66 RGBA Compressed ASTC4X4 UFloat
    {kFormatRGBA_ASTC5X5_UFloat, kFormatNone}, // 67 RGBA Compressed ASTC5X5 UFloat
    {kFormatRGBA_ASTC6X6_UFloat, kFormatNone}, // 68 RGBA Compressed ASTC6X6 UFloat
    {kFormatRGBA_ASTC8X8_UFloat, kFormatNone}, // 69 RGBA Compressed ASTC8X8 UFloat
    {kFormatRGBA_ASTC10X10_UFloat, kFormatNone}, // 70 RGBA Compressed ASTC10X10 UFloat
    {kFormatRGBA_ASTC12X12_UFloat, kFormatNone}, // 71 RGBA Compressed ASTC12X12 UFloat
    };

    constexpr uint8_t kBytesPerPixel[kTextureFormatTableCount] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2, 4, 2, 4, 8, 4, 8, 16, 2, 4, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    constexpr uint8_t kImageCodeBytesPerPixel[3] = {4, 1, 2}; // 1000, 1001, 1002

    std::atomic<ColorSpace (*)()> g_ActiveColorSpace{nullptr};

    bool InRange(int code, int first, int last) { return code >= first && code <= last; }

    bool IsFourByFourBlockCode(int code)
    {
        return InRange(code, 10, 12) || InRange(code, 24, 29) || code == 34 || InRange(code, 41, 47) || code == 64 || code == 65;
    }
}

void SetTextureFormatHooks(const TextureFormatHooks& hooks) { g_ActiveColorSpace.store(hooks.activeColorSpace, std::memory_order_release); }

ColorSpace GetActiveColorSpace()
{
    ColorSpace (*const query)() = g_ActiveColorSpace.load(std::memory_order_acquire);
    return query != nullptr ? query() : ColorSpace::Uninitialized;
}

GraphicsFormat GetGraphicsFormat(int textureFormat, bool sRGB)
{
    if (!InRange(textureFormat, 0, kTextureFormatTableCount - 1))
        return kFormatNone;
    const GraphicsFormatPair& pair = kGraphicsFormats[textureFormat];
    if (sRGB && pair.sRGB != kFormatNone && GetActiveColorSpace() == ColorSpace::Linear)
        return pair.sRGB;
    return pair.linear;
}

int GetBytesPerPixelForTextureFormat(int textureFormat)
{
    if (InRange(textureFormat, 0, kTextureFormatTableCount - 1))
        return kBytesPerPixel[textureFormat];
    if (InRange(textureFormat, kTexFormatABGR8, kTexFormatA1RGB5))
        return kImageCodeBytesPerPixel[textureFormat - kTexFormatABGR8];
    return 0;
}

uint32_t GetRowBytesForTextureFormat(int width, int textureFormat)
{
    return uint32_t(width) * uint32_t(GetBytesPerPixelForTextureFormat(textureFormat));
}

bool IsValidTextureFormat(int code)
{
    return InRange(code, 1, 34) || InRange(code, 41, 53) || InRange(code, 62, 71) || code == kTexFormatABGR8 || code == kTexFormatA1RGB5;
}

int GetTextureFormatSizeAlignment(int code) { return IsFourByFourBlockCode(code) ? 4 : 1; }

int GetTextureFormatMinimumSize(int code)
{
    if (code == kTexFormatPVRTC_RGB2 || code == kTexFormatPVRTC_RGBA2)
        return 16;
    if (code == kTexFormatPVRTC_RGB4 || code == kTexFormatPVRTC_RGBA4)
        return 8;
    return IsFourByFourBlockCode(code) ? 4 : 1;
}

bool IsHDRTextureFormat(int code)
{
    return code == 6 || InRange(code, 15, 20) || InRange(code, 22, 24) || InRange(code, 66, 71);
}

bool IsHalfTextureFormat(int code) { return InRange(code, 15, 17); }

bool IsFloatTextureFormat(int code) { return code == 6 || InRange(code, 18, 20) || code == 23; }

bool HasAlphaTextureFormat(int code)
{
    switch (code)
    {
        case 1: case 2: case 4: case 5: case 6: case 11: case 12: case 13: case 14: case 17: case 20:
        case 25: case 29: case 31: case 33: case 46: case 47: case 65:
            return true;
        default:
            return InRange(code, 48, 53) || InRange(code, 66, 71);
    }
}

int GetUncrunchedTextureFormat(int code)
{
    switch (code)
    {
        case kTexFormatDXT1Crunched: return kTexFormatDXT1;
        case kTexFormatDXT5Crunched: return kTexFormatDXT5;
        case kTexFormatETC_RGBCrunched: return kTexFormatETC_RGB;
        case kTexFormatETC2_RGBA8Crunched: return kTexFormatETC2_RGBA8;
        default: return code;
    }
}

int RemapASTCTextureFormat(int code) { return InRange(code, 54, 59) ? code - 6 : code; }
