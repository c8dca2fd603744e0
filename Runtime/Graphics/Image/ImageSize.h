#pragma once
// Byte sizes of images and mip chains by TextureFormat code. Pure functions: any thread.

#include <cstdint>

// Bytes of one image; 0 for a width or height below 1 and for crunched codes.
uint64_t CalculateImageSize(int width, int height, int format);
// The levels i < mipCount of max(1, size >> i); 0 when width or height is 0.
uint64_t CalculateMipChainSize(int width, int height, int format, int mipCount);
uint64_t CalculateFullMipChainSize(int width, int height, int format);
// 1 + the index of the highest set bit of the largest size (0 when all are 0).
int CalculateMipMapCount3D(int width, int height, int depth);
// Block edge in pixels for copying compressed data: 5..12 for the larger ASTC blocks, else 4.
int GetBlockDimension(int format);
