#pragma once
// Software decoding of ETC1, ETC2 and EAC images into uncompressed pixels, for devices that cannot
// sample them and for CPU pixel reads. Source: blocks row by row, ceil(width / 4) per row, 8 bytes
// (ETC1, ETC2 RGB, RGB A1, EAC R) or 16 bytes (ETC2 RGBA8, EAC RG) each. Destination: dstHeight
// tightly packed rows of dstWidth pixels; edge blocks are clipped to the destination, whose size
// is the source's or the source's raised to multiples of 4. Stateless; any thread.

#include <cstdint>

// Source 34 or 45: ETC1 / ETC2 RGB.
void DecompressETCToRGB565(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);
void DecompressETCToRGBA32(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);
// Source 46: ETC2 RGB with punch-through alpha.
void DecompressETC2A1ToRGBA4444(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);
void DecompressETC2A1ToRGBA32(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);
// Source 47: ETC2 RGBA8 (EAC alpha half first).
void DecompressETC2RGBA8ToRGBA4444(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);
void DecompressETC2RGBA8ToRGBA32(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);
// Source 41: EAC R, decoded with the 8-bit formula.
void DecompressEACRToRGBA32(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);
void DecompressEACRToR8(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);
// Source 43: EAC RG (red half first).
void DecompressEACRGToRGBA32(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);
void DecompressEACRGToRG16(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);

// Source bytes the decoders above read for an image of width x height (8 or 16 bytes a block);
// 0 for sizes below 1.
uint64_t GetETCSourceSize(int width, int height, int bytesPerBlock);
