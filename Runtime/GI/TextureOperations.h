#pragma once
// Dilation and 2 × 2 downsampling of the albedo (RGBA8) and emission (RGBA half float) images
// of a GI system: texels no geometry covered (alpha 0) take the alpha-weighted average of their
// covered neighbours, optionally only those of their own chart, pass after pass; then the image
// is halved downsampleCount times. The destination holds (width >> n) × (height >> n) texels;
// an odd last column or row is dropped by the halving, so nothing outside the image is read.

#include <cstdint>

struct ColorRGBA32;

// chartIds: width × height ids, or null.
void DilateAndDownsample(const ColorRGBA32* source, int32_t width, int32_t height, int downsampleCount, int dilationPasses, ColorRGBA32* destination,
                         const uint32_t* chartIds);
// Texels of four half floats R, G, B, A.
void DilateAndDownsampleHalf(const uint16_t* source, int32_t width, int32_t height, int downsampleCount, int dilationPasses, uint16_t* destination,
                             const uint32_t* chartIds);
