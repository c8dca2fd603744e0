#pragma once
// What the graphics device needs of the graphics-format descriptions: block size, the
// compressed and floating-point flags and the mip chain length. Formats are numbered 0 (none)
// to 150; a number past the table reads as format 0.

#include <cstdint>

bool IsCompressedGraphicsFormat(uint32_t format);
// Bit 7 of the description's flags: floating-point components.
bool IsGraphicsFormatFlag7(uint32_t format);
// Block width and height in pixels (1 for uncompressed formats).
int GetGraphicsFormatBlockWidth(uint32_t format);
int GetGraphicsFormatBlockHeight(uint32_t format);
// Mip levels of a full chain: 0 when a size is 0; the chain stops at one block.
int GetMipChainLength(int width, int height, int depth, uint32_t format);
