#pragma once
// Size rules of the texture code: the one-pixel slack of image buffers and the mip level to copy
// from when a texture is scaled into a smaller target.

#include <cstdint>

// The pixel size of an uncompressed format; 0 for block-compressed formats and for values that
// name no format (a code read from data may be anything).
int32_t GetBytesPerPixelIfUncompressed(uint32_t textureFormat);

// The halvings, counted on power-of-two sizes, after which the texture's mip fits the target in
// both directions; never negative. A size of 0 or above 2^31 counts as -1 halvings; the caller
// clamps the result to its mip count - 1.
int32_t GetMipLevelForTargetSize(uint32_t width, uint32_t height, uint32_t targetWidth, uint32_t targetHeight);
