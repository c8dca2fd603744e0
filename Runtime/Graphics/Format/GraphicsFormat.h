#pragma once
// Graphics formats: the device-level pixel formats 0..150, which also tell the colour space,
// and their constant property table. Every query maps a number above 150 to format 0 (None),
// so no lookup reads outside the table. The table is constant from load time: any thread.
//
//   Numbering ..................... GraphicsFormat, kGraphicsFormatCount
//   Property record ............... GraphicsFormatDesc, GraphicsFormatFlags
//   Record queries ................ GetGraphicsFormatDesc, IsValidGraphicsFormat, Is*Format
//   Names ......................... GetFormatString
//   Sizes and mip chains .......... GetRowSize, GetMinimumSize, ComputeTextureSize, ComputeMip*

#include "Runtime/Core/Containers/StringFwd.h"

#include <cstdint>

enum GraphicsFormat : uint32_t
{
    kFormatNone = 0,
    kFormatR8_SRGB = 1,
    kFormatRG8_SRGB = 2,
    kFormatRGB8_SRGB = 3,
    kFormatRGBA8_SRGB = 4,
    kFormatR8_UNorm = 5,
    kFormatRG8_UNorm = 6,
    kFormatRGB8_UNorm = 7,
    kFormatRGBA8_UNorm = 8,
    kFormatR8_SNorm = 9,
    kFormatRG8_SNorm = 10,
    kFormatRGB8_SNorm = 11,
    kFormatRGBA8_SNorm = 12,
    kFormatR8_UInt = 13,
    kFormatRG8_UInt = 14,
    kFormatRGB8_UInt = 15,
    kFormatRGBA8_UInt = 16,
    kFormatR8_SInt = 17,
    kFormatRG8_SInt = 18,
    kFormatRGB8_SInt = 19,
    kFormatRGBA8_SInt = 20,
    kFormatR16_UNorm = 21,
    kFormatRG16_UNorm = 22,
    kFormatRGB16_UNorm = 23,
    kFormatRGBA16_UNorm = 24,
    kFormatR16_SNorm = 25,
    kFormatRG16_SNorm = 26,
    kFormatRGB16_SNorm = 27,
    kFormatRGBA16_SNorm = 28,
    kFormatR16_UInt = 29,
    kFormatRG16_UInt = 30,
    kFormatRGB16_UInt = 31,
    kFormatRGBA16_UInt = 32,
    kFormatR16_SInt = 33,
    kFormatRG16_SInt = 34,
    kFormatRGB16_SInt = 35,
    kFormatRGBA16_SInt = 36,
    kFormatR32_UInt = 37,
    kFormatRG32_UInt = 38,
    kFormatRGB32_UInt = 39,
    kFormatRGBA32_UInt = 40,
    kFormatR32_SInt = 41,
    kFormatRG32_SInt = 42,
    kFormatRGB32_SInt = 43,
    kFormatRGBA32_SInt = 44,
    kFormatR16_SFloat = 45,
    kFormatRG16_SFloat = 46,
    kFormatRGB16_SFloat = 47,
    kFormatRGBA16_SFloat = 48,
    kFormatR32_SFloat = 49,
    kFormatRG32_SFloat = 50,
    kFormatRGB32_SFloat = 51,
    kFormatRGBA32_SFloat = 52,
    kFormatLuminance8_UNorm = 53,
    kFormatAlpha8_UNorm = 54,
    kFormatAlpha16_UNorm = 55,
    kFormatBGR8_SRGB = 56,
    kFormatBGRA8_SRGB = 57,
    kFormatBGR8_UNorm = 58,
    kFormatBGRA8_UNorm = 59,
    kFormatBGR8_SNorm = 60,
    kFormatBGRA8_SNorm = 61,
    kFormatBGR8_UInt = 62,
    kFormatBGRA8_UInt = 63,
    kFormatBGR8_SInt = 64,
    kFormatBGRA8_SInt = 65,
    kFormatRGBA4_UNorm = 66,
    kFormatBGRA4_UNorm = 67,
    kFormatR5G6B5_UNorm = 68,
    kFormatB5G6R5_UNorm = 69,
    kFormatRGB5A1_UNorm = 70,
    kFormatBGR5A1_UNorm = 71,
    kFormatA1RGB5_UNorm = 72,
    kFormatRGB9E5_UFloat = 73,
    kFormatRG11B10_UFloat = 74,
    kFormatRGB10A2_UNorm = 75,
    kFormatRGB10A2_UInt = 76,
    kFormatRGB10A2_SInt = 77,
    kFormatBGR10A2_UNorm = 78,
    kFormatBGR10A2_UInt = 79,
    kFormatBGR10A2_SInt = 80,
    kFormatBGR10A2XR_SRGB = 81,
    kFormatBGR10A2XR_UNorm = 82,
    kFormatBGR10XR_SRGB = 83,
    kFormatBGR10XR_UNorm = 84,
    kFormatBGRA10XR_SRGB = 85,
    kFormatBGRA10XR_UNorm = 86,
    kFormatARGB8_SRGB = 87,
    kFormatARGB8_UNorm = 88,
    kFormatARGB32_SFloat = 89,
    kFormatD16_UNorm = 90,
    kFormatD24_UNorm = 91,
    kFormatD24_UNorm_S8_UInt = 92,
    kFormatD32_SFloat = 93,
    kFormatD32_SFloat_S8_UInt = 94,
    kFormatS8_UInt = 95,
    kFormatRGB_DXT1_SRGB = 96,
    kFormatRGB_DXT1_UNorm = 97,
    kFormatRGBA_DXT3_SRGB = 98,
    kFormatRGBA_DXT3_UNorm = 99,
    kFormatRGBA_DXT5_SRGB = 100,
    kFormatRGBA_DXT5_UNorm = 101,
    kFormatR_BC4_UNorm = 102,
    kFormatR_BC4_SNorm = 103,
    kFormatRG_BC5_UNorm = 104,
    kFormatRG_BC5_SNorm = 105,
    kFormatRGB_BC6H_UFloat = 106,
    kFormatRGB_BC6H_SFloat = 107,
    kFormatRGBA_BC7_SRGB = 108,
    kFormatRGBA_BC7_UNorm = 109,
    kFormatRGB_PVRTC2BPP_SRGB = 110,
    kFormatRGB_PVRTC2BPP_UNorm = 111,
    kFormatRGB_PVRTC4BPP_SRGB = 112,
    kFormatRGB_PVRTC4BPP_UNorm = 113,
    kFormatRGBA_PVRTC2BPP_SRGB = 114,
    kFormatRGBA_PVRTC2BPP_UNorm = 115,
    kFormatRGBA_PVRTC4BPP_SRGB = 116,
    kFormatRGBA_PVRTC4BPP_UNorm = 117,
    kFormatRGB_ETC_UNorm = 118,
    kFormatRGB_ETC2_SRGB = 119,
    kFormatRGB_ETC2_UNorm = 120,
    kFormatRGBA_ETC2Punchthrough_SRGB = 121,
    kFormatRGBA_ETC2Punchthrough_UNorm = 122,
    kFormatRGBA_ETC2_SRGB = 123,
    kFormatRGBA_ETC2_UNorm = 124,
    kFormatR_EAC_UNorm = 125,
    kFormatR_EAC_SNorm = 126,
    kFormatRG_EAC_UNorm = 127,
    kFormatRG_EAC_SNorm = 128,
    kFormatRGBA_ASTC4X4_SRGB = 129,
    kFormatRGBA_ASTC4X4_UNorm = 130,
    kFormatRGBA_ASTC5X5_SRGB = 131,
    kFormatRGBA_ASTC5X5_UNorm = 132,
    kFormatRGBA_ASTC6X6_SRGB = 133,
    kFormatRGBA_ASTC6X6_UNorm = 134,
    kFormatRGBA_ASTC8X8_SRGB = 135,
    kFormatRGBA_ASTC8X8_UNorm = 136,
    kFormatRGBA_ASTC10X10_SRGB = 137,
    kFormatRGBA_ASTC10X10_UNorm = 138,
    kFormatRGBA_ASTC12X12_SRGB = 139,
    kFormatRGBA_ASTC12X12_UNorm = 140,
    kFormatYUV = 141,
    kFormatDepthAuto = 142,
    kFormatShadowAuto = 143,
    kFormatVideoAuto = 144,
    kFormatRGBA_ASTC4X4_UFloat = 145,
    kFormatRGBA_ASTC5X5_UFloat = 146,
    kFormatRGBA_ASTC6X6_UFloat = 147,
    kFormatRGBA_ASTC8X8_UFloat = 148,
    kFormatRGBA_ASTC10X10_UFloat = 149,
    kFormatRGBA_ASTC12X12_UFloat = 150,
};

constexpr int kGraphicsFormatCount = 151;

// Bits of GraphicsFormatDesc::flags; bits 11 and 13..31 are zero in every record.
enum GraphicsFormatFlags : uint32_t
{
    kFormatFlagCompressed = 1u << 0,
    kFormatFlagPacked = 1u << 1, // components share one word; the display name is the name field
    kFormatFlagSRGB = 1u << 2,
    kFormatFlagNormalized = 1u << 3,
    kFormatFlagUnsigned = 1u << 4,
    kFormatFlagSigned = 1u << 5,
    kFormatFlagInteger = 1u << 6,
    kFormatFlagFloat = 1u << 7,
    kFormatFlagDepth = 1u << 8,
    kFormatFlagStencil = 1u << 9,
    kFormatFlagBlockMinimum = 1u << 10, // a level is never smaller than one block
    kFormatFlagAlphaTest = 1u << 12, // alpha of one or two bits
};

// Swizzle sources: 0..3 the stored R, G, B, A; these two are constants.
constexpr uint32_t kFormatSwizzleZero = 4;
constexpr uint32_t kFormatSwizzleOne = 5;

// No render texture format: the renderTextureFormat of formats that have none.
constexpr uint32_t kNoRenderTextureFormat = 29;

struct GraphicsFormatDesc
{
    uint8_t blockSize; // bytes per block (per pixel for uncompressed formats)
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    uint32_t swizzle[4]; // sources of the output R, G, B, A
    uint32_t fallbackFormat; // tried next when this one is not supported for a use (0: none)
    uint32_t alphaFormat; // nearest format of the same kind with alpha (0: none)
    uint32_t linearFormat;
    uint32_t srgbFormat;
    uint32_t textureFormat; // 0: none
    uint32_t renderTextureFormat; // kNoRenderTextureFormat: none
    uint8_t colorComponents;
    uint8_t alphaComponents;
    const char* name; // name of packed and compressed formats, else empty
    uint32_t flags; // GraphicsFormatFlags
};

const GraphicsFormatDesc& GetGraphicsFormatDesc(uint32_t format);
bool IsValidGraphicsFormat(uint32_t format);

int GetBlockSize(uint32_t format);
int GetColorComponentCount(uint32_t format);
int GetAlphaComponentCount(uint32_t format);
GraphicsFormat GetLinearFormat(uint32_t format);
GraphicsFormat GetSRGBFormat(uint32_t format);
// The TextureFormat code of the format (0: none).
int GraphicsFormatToTextureFormat(uint32_t format);
// The RenderTextureFormat of the format (kNoRenderTextureFormat: none).
int GraphicsFormatToRenderTextureFormat(uint32_t format);

// Flag tests; where two bits make the kind, both must be set.
bool IsCompressedFormat(uint32_t format);
bool IsSRGBFormat(uint32_t format);
bool IsUNormFormat(uint32_t format);
bool IsSNormFormat(uint32_t format);
bool IsIntegerFormat(uint32_t format);
bool IsUIntFormat(uint32_t format);
bool IsSIntFormat(uint32_t format);
bool IsFloatFormat(uint32_t format);
bool IsDepthFormat(uint32_t format);
bool IsStencilFormat(uint32_t format);
bool IsAlphaTestFormat(uint32_t format);
// Uncompressed float formats of 32 (or, for IsHalfFormat, 16) bits per component.
bool IsFloat32Format(uint32_t format);
bool IsHalfFormat(uint32_t format);
// 16-bit packed colour formats (RGBA4 ... A1RGB5); the OpenGL ES back end does not swizzle them.
bool IsPacked16BitColorFormat(uint32_t format);

// The display name ("RGBA8 sRGB", "RGB Compressed DXT1 UNorm", "D24 UNorm S8 UInt").
core::string GetFormatString(uint32_t format);

// Bytes of one row of pixels: width x blockSize / blockWidth (0 for format 0).
int64_t GetRowSize(int width, uint32_t format);
// Smallest level edge in pixels: one block for PVRTC, ETC, ETC2 and EAC, else 1.
int GetMinimumSize(uint32_t format);

// Byte sizes (0 for a width or height below 1). ComputeTextureSize applies the minimum size,
// and the bits-per-pixel rule of PVRTC; other compressed formats count whole blocks.
uint64_t ComputeTextureSize(int width, int height, uint32_t format);
uint64_t ComputeTextureSizeForSlices(int width, int height, int slices, uint32_t format);
uint64_t ComputeMipLevelSize(int width, int height, uint32_t format, int mipLevel);
// Levels of a full chain, down to the minimum size; 0 when a size is 0.
int ComputeMipCount(int width, int height, int depth, uint32_t format);
uint64_t ComputeMipChainSize(int width, int height, uint32_t format, int mipCount);
uint64_t ComputeMipChainSize3D(int width, int height, int depth, uint32_t format, int mipCount);
// Whole blocks per level, without the minimum size (cube maps, 3-D textures, arrays).
uint64_t ComputeMipChainSizeBlocks(int width, int height, uint32_t format, int mipCount);
uint64_t ComputeMipChainSizeBlocks3D(int width, int height, int depth, uint32_t format, int mipCount);
