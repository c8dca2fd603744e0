#pragma once
// Texture formats: the pixel-format codes that texture assets store and scripts pass (0..71),
// plus three internal image codes (1000..1002); their properties and the mapping to graphics
// formats. Every property is a pure function of the code: any thread.

#include "Runtime/Graphics/Format/ColorSpace.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatUnset = -1, // a texture without a format yet; where one is needed, ARGB8 is used
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatBGRA4 = 2,
    kTexFormatRGB8 = 3,
    kTexFormatRGBA8 = 4,
    kTexFormatARGB8 = 5,
    kTexFormatARGB32Float = 6,
    kTexFormatB5G6R5 = 7,
    kTexFormatBGR8 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4 = 13,
    kTexFormatBGRA8 = 14,
    kTexFormatR16Float = 15,
    kTexFormatRG16Float = 16,
    kTexFormatRGBA16Float = 17,
    kTexFormatR32Float = 18,
    kTexFormatRG32Float = 19,
    kTexFormatRGBA32Float = 20,
    kTexFormatYUV = 21,
    kTexFormatRGB9E5Float = 22,
    kTexFormatRGB32Float = 23,
    kTexFormatBC6H = 24,
    kTexFormatBC7 = 25,
    kTexFormatBC4 = 26,
    kTexFormatBC5 = 27,
    kTexFormatDXT1Crunched = 28,
    kTexFormatDXT5Crunched = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB = 34,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_RSigned = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RGSigned = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC4x4 = 48,
    kTexFormatASTC5x5 = 49,
    kTexFormatASTC6x6 = 50,
    kTexFormatASTC8x8 = 51,
    kTexFormatASTC10x10 = 52,
    kTexFormatASTC12x12 = 53,
    kTexFormatASTCLegacy4x4 = 54, // 54..59: older ASTC codes, read as 48..53
    kTexFormatASTCLegacy12x12 = 59,
    kTexFormatRG8 = 62,
    kTexFormatR8 = 63,
    kTexFormatETC_RGBCrunched = 64,
    kTexFormatETC2_RGBA8Crunched = 65,
    kTexFormatASTCHDR4x4 = 66,
    kTexFormatASTCHDR5x5 = 67,
    kTexFormatASTCHDR6x6 = 68,
    kTexFormatASTCHDR8x8 = 69,
    kTexFormatASTCHDR10x10 = 70,
    kTexFormatASTCHDR12x12 = 71,
    // Image codes, known only to the image routines; they have no graphics format.
    kTexFormatABGR8 = 1000, // bytes A, B, G, R
    kTexFormatLuminance8 = 1001,
    kTexFormatA1RGB5 = 1002, // word: A bit 15, R 10..14, G 5..9, B 0..4
};

constexpr int kTextureFormatTableCount = 72; // codes 0..71 of the mapping and pixel-size tables

// The graphics format of a code: its sRGB variant when sRGB is asked and the player renders in
// linear colour space, else its linear one. Codes without a mapping (72 and above) give None.
GraphicsFormat GetGraphicsFormat(int textureFormat, bool sRGB);

// 0 for block-compressed codes; codes 1000..1002 read their own table (4, 1, 2).
int GetBytesPerPixelForTextureFormat(int textureFormat);
uint32_t GetRowBytesForTextureFormat(int width, int textureFormat);

bool IsValidTextureFormat(int textureFormat);
// Creation raises each dimension to a multiple of this (4 for the 4x4 block formats).
int GetTextureFormatSizeAlignment(int textureFormat);
int GetTextureFormatMinimumSize(int textureFormat);
bool IsHDRTextureFormat(int textureFormat);
bool IsHalfTextureFormat(int textureFormat);
bool IsFloatTextureFormat(int textureFormat); // 32-bit float components
bool HasAlphaTextureFormat(int textureFormat);
// The block format under a crunched code (28 -> 10, 29 -> 12, 64 -> 34, 65 -> 47), else the code.
int GetUncrunchedTextureFormat(int textureFormat);
// Older ASTC codes 54..59 as 48..53, else the code; texture loading applies it to stored codes.
int RemapASTCTextureFormat(int textureFormat);

// The active colour space as the player settings answer it (TextureFormatHooks.h).
ColorSpace GetActiveColorSpace();
