#pragma once
// Reading and writing the CPU copy of a Texture2D: single pixels, rectangles of float and 32-bit
// colours, whole levels, bilinear samples, rectangles read back from the active render target,
// and the per-pixel fill of generated textures. The device copy changes only when the caller
// uploads (Texture2D::Apply). Errors are logged with the texture's instance ID (source
// "Runtime/Graphics/Texture2D"); failed operations leave the pixels untouched. Main thread.

#include "Runtime/Math/Color.h"

#include <cstdint>

class Texture2D;

// True when the CPU copy can be read; else logs why not (no data, not readable, degenerate).
bool CheckPixelAccess(Texture2D& texture);

// Level 0 of image imageIndex; out-of-range coordinates follow the texture's wrap modes.
void SetPixel(Texture2D& texture, int imageIndex, int x, int y, const ColorRGBAf& color);
// The store is made this texture's own before writing, so textures sharing it keep theirs.
void SetPixels(Texture2D& texture, int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mip, int imageIndex);
// White on any failure.
ColorRGBAf GetPixelBilinear(Texture2D& texture, int imageIndex, float u, float v);
bool GetPixels(Texture2D& texture, int x, int y, int width, int height, int mip, ColorRGBAf* colors, int imageIndex);
bool GetPixels32Rect(Texture2D& texture, int x, int y, int width, int height, int mip, ColorRGBA32* colors, int imageIndex);
// The whole level of image 0 as RGBA32 (block formats decoded; their size raised to the
// format's minimum size); length counts pixels.
bool GetPixels32(Texture2D& texture, int mip, ColorRGBA32* colors, int length);
// Only RGBA32-like formats (1, 3, 4, 5, 8, 14, 63); count must be the level's pixel count.
void SetPixels32(Texture2D& texture, int mip, const ColorRGBA32* colors, int count);

// ReadPixels flags: any of bits 0-7 flips the written rectangle vertically, any of bits 8-15
// rebuilds the mips.
constexpr uint32_t kReadPixelsFlipMask = 0xFF;
constexpr uint32_t kReadPixelsRebuildMipsMask = 0xFF00;
// The rectangle of the active render target into level 0 of image imageIndex at
// (destinationX, destinationY).
void ReadPixels(Texture2D& texture, int imageIndex, int sourceX, int sourceY, int width, int height, int destinationX, int destinationY,
    uint32_t flags);

// Called once per pixel, rows from y = 0 up and x = 0 up within a row.
typedef void (*TexelWriter)(Texture2D* texture, void* pixel, int x, int y, int width, int height);
// A hidden texture (hide flags 125) filled by the writer and uploaded; mips rebuilt with mipFlag.
Texture2D* CreateFilledTexture(const char* name, int width, int height, uint32_t graphicsFormat, TexelWriter writer, bool mipFlag);

// The light attenuation ramp at x in [0, 1]: 1 / (1 + 25x), faded linearly to 0 from 0.64 up.
float LightAttenuation(float x);
// Writers of the attenuation ramp (the last texel of a row is 0).
void WriteAttenuation16(Texture2D* texture, void* pixel, int x, int y, int width, int height);
void WriteAttenuation8(Texture2D* texture, void* pixel, int x, int y, int width, int height);
void WriteAttenuationHalf(Texture2D* texture, void* pixel, int x, int y, int width, int height);
void WriteAttenuationHalfRGBA(Texture2D* texture, void* pixel, int x, int y, int width, int height);
