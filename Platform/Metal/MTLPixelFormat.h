#pragma once
// Pixel formats: their codes, their block sizes, and the colour codec the stand-in GPU uses for
// clears, resolves and mipmaps. Any thread.

#include "Platform/Metal/MTLTypes.h"

enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0, MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10, MTLPixelFormatR8Unorm_sRGB = 11, MTLPixelFormatR8Snorm = 12, MTLPixelFormatR8Uint = 13, MTLPixelFormatR8Sint = 14,
    MTLPixelFormatR16Unorm = 20, MTLPixelFormatR16Snorm = 22, MTLPixelFormatR16Uint = 23, MTLPixelFormatR16Sint = 24, MTLPixelFormatR16Float = 25,
    MTLPixelFormatRG8Unorm = 30, MTLPixelFormatRG8Unorm_sRGB = 31, MTLPixelFormatRG8Snorm = 32, MTLPixelFormatRG8Uint = 33, MTLPixelFormatRG8Sint = 34,
    MTLPixelFormatB5G6R5Unorm = 40, MTLPixelFormatA1BGR5Unorm = 41, MTLPixelFormatABGR4Unorm = 42, MTLPixelFormatBGR5A1Unorm = 43,
    MTLPixelFormatR32Uint = 53, MTLPixelFormatR32Sint = 54, MTLPixelFormatR32Float = 55,
    MTLPixelFormatRG16Unorm = 60, MTLPixelFormatRG16Snorm = 62, MTLPixelFormatRG16Uint = 63, MTLPixelFormatRG16Sint = 64, MTLPixelFormatRG16Float = 65,
    MTLPixelFormatRGBA8Unorm = 70, MTLPixelFormatRGBA8Unorm_sRGB = 71, MTLPixelFormatRGBA8Snorm = 72, MTLPixelFormatRGBA8Uint = 73, MTLPixelFormatRGBA8Sint = 74,
    MTLPixelFormatBGRA8Unorm = 80, MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGB10A2Unorm = 90, MTLPixelFormatRGB10A2Uint = 91, MTLPixelFormatRG11B10Float = 92, MTLPixelFormatRGB9E5Float = 93, MTLPixelFormatBGR10A2Unorm = 94,
    MTLPixelFormatRG32Uint = 103, MTLPixelFormatRG32Sint = 104, MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA16Unorm = 110, MTLPixelFormatRGBA16Snorm = 112, MTLPixelFormatRGBA16Uint = 113, MTLPixelFormatRGBA16Sint = 114, MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Uint = 123, MTLPixelFormatRGBA32Sint = 124, MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatBC1_RGBA = 130, MTLPixelFormatBC1_RGBA_sRGB = 131, MTLPixelFormatBC2_RGBA = 132, MTLPixelFormatBC2_RGBA_sRGB = 133,
    MTLPixelFormatBC3_RGBA = 134, MTLPixelFormatBC3_RGBA_sRGB = 135, MTLPixelFormatBC4_RUnorm = 140, MTLPixelFormatBC4_RSnorm = 141,
    MTLPixelFormatBC5_RGUnorm = 142, MTLPixelFormatBC5_RGSnorm = 143, MTLPixelFormatBC6H_RGBFloat = 150, MTLPixelFormatBC6H_RGBUfloat = 151,
    MTLPixelFormatBC7_RGBAUnorm = 152, MTLPixelFormatBC7_RGBAUnorm_sRGB = 153,
    MTLPixelFormatPVRTC_RGB_2BPP = 160, MTLPixelFormatPVRTC_RGB_2BPP_sRGB = 161, MTLPixelFormatPVRTC_RGB_4BPP = 162, MTLPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    MTLPixelFormatPVRTC_RGBA_2BPP = 164, MTLPixelFormatPVRTC_RGBA_2BPP_sRGB = 165, MTLPixelFormatPVRTC_RGBA_4BPP = 166, MTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    MTLPixelFormatEAC_R11Unorm = 170, MTLPixelFormatEAC_R11Snorm = 172, MTLPixelFormatEAC_RG11Unorm = 174, MTLPixelFormatEAC_RG11Snorm = 176,
    MTLPixelFormatEAC_RGBA8 = 178, MTLPixelFormatEAC_RGBA8_sRGB = 179, MTLPixelFormatETC2_RGB8 = 180, MTLPixelFormatETC2_RGB8_sRGB = 181,
    MTLPixelFormatETC2_RGB8A1 = 182, MTLPixelFormatETC2_RGB8A1_sRGB = 183,
    MTLPixelFormatASTC_4x4_sRGB = 186, MTLPixelFormatASTC_12x12_sRGB = 200, MTLPixelFormatASTC_4x4_LDR = 204, MTLPixelFormatASTC_12x12_LDR = 218,
    MTLPixelFormatGBGR422 = 240, MTLPixelFormatBGRG422 = 241,
    MTLPixelFormatDepth16Unorm = 250, MTLPixelFormatDepth32Float = 252, MTLPixelFormatStencil8 = 253,
    MTLPixelFormatDepth24Unorm_Stencil8 = 255, MTLPixelFormatDepth32Float_Stencil8 = 260,
    MTLPixelFormatX32_Stencil8 = 261, MTLPixelFormatX24_Stencil8 = 262,
    MTLPixelFormatBGRA10_XR = 552, MTLPixelFormatBGRA10_XR_sRGB = 553, MTLPixelFormatBGR10_XR = 554, MTLPixelFormatBGR10_XR_sRGB = 555,
};

// How the channels of a format are stored.
enum class MTLPixelKind : uint8_t
{
    kUnorm8, kSnorm8, kUint8, kSint8, kUnorm16, kSnorm16, kUint16, kSint16, kFloat16, kUint32, kSint32, kFloat32,
    kB5G6R5, kRGB10A2, kBGR10A2,
    // Extended range: 10 bits a channel, blue lowest, 384 for 0.0 and 894 for 1.0 (-0.75..1.25),
    // the sRGB variant's curve mirrored below 0 and continued above 1.
    kBGR10XR,
    // Three 9-bit mantissas, red lowest, over one 5-bit exponent (bias 15).
    kRGB9E5,
    kOtherPacked, kCompressed, kDepthStencil,
};

struct MTLPixelFormatInfo
{
    uint32_t format;
    uint8_t bytesPerBlock;
    uint8_t blockWidth, blockHeight; // 1 x 1 for uncompressed formats
    MTLPixelKind kind;
    uint8_t channels;  // stored colour channels; a8 keeps its one channel as alpha
    bool bgr;          // stored blue first
    bool srgb;
    // Depth-stencil formats: bytes of the depth value (0 without depth) and the byte offset of the
    // stencil value (-1 without stencil).
    uint8_t depthBytes;
    int8_t stencilOffset;
};

// Null for a code that is no pixel format.
const MTLPixelFormatInfo* MTLPixelFormatGetInfo(uint32_t format);
bool MTLPixelFormatIsInteger(const MTLPixelFormatInfo& info);
// True when the stand-in can turn colours into texels of the format and back (clears,
// resolves, mipmaps): every uncompressed colour format but the rarer packed ones.
bool MTLPixelFormatHasCodec(const MTLPixelFormatInfo& info);
// Linear RGBA to one texel (sRGB formats are converted; integers are rounded and clamped).
void MTLPixelEncode(const MTLPixelFormatInfo& info, const double rgba[4], uint8_t* texel);
void MTLPixelDecode(const MTLPixelFormatInfo& info, const uint8_t* texel, double rgba[4]);

bool MTLPixelFormatIsPVRTC(uint32_t format);
// Bytes of one row of blocks and the number of block rows of an image of that size (PVRTC
// images take at least 2 x 2 blocks).
NSUInteger MTLPixelFormatRowBytes(const MTLPixelFormatInfo& info, NSUInteger width);
NSUInteger MTLPixelFormatBlockRows(const MTLPixelFormatInfo& info, NSUInteger height);
// An IEEE half's value (vertex fetch reads halves too).
float MTLHalfToFloat(uint16_t half);
