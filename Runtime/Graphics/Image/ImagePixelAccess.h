#pragma once
// Pixels of whole images by position: single pixels with the wrap rule, bilinear samples and
// rectangles, for every uncompressed layout and, for reading, the block formats that decode
// block by block. Failures log one error (source "Runtime/Graphics/Image"); reads then give
// white or false and leave the output untouched. Any thread.

#include "Runtime/Math/Color.h"

class ImageReference;

// Wrap rule: outside [0, size - 1] a coordinate is clamped when its flag is set, else taken
// modulo the size with negative values wrapping from the far end (size 0 gives 0).
int WrapImageCoordinate(int value, int size, bool clamp);

ColorRGBAf GetImagePixel(const ImageReference& image, int x, int y);
void SetImagePixel(const ImageReference& image, int x, int y, bool clampX, bool clampY, const ColorRGBAf& color);
// Also decodes the block formats that decode block by block.
ColorRGBAf GetTexturePixel(const void* data, int width, int height, int format, bool clampX, bool clampY, int x, int y);
ColorRGBAf GetImagePixelBilinear(const void* data, int width, int height, int format, bool clampX, bool clampY, float u, float v);

// Colours row-major from row y (the row first in memory); true on success.
bool GetImagePixels(const void* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* colors);
bool GetImagePixels32(const void* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, ColorRGBA32* colors);
bool SetImagePixels(void* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, int colorCount,
    const ColorRGBAf* colors);
