#pragma once
// Software decoding of one level of a device block format (PVRTC, ETC, ETC2, EAC, ASTC) into
// uncompressed pixels, for devices that cannot sample it and for CPU pixel reads; and the
// console warning the back ends print when they fall back to it. Re-entrant: runs on job
// workers for asynchronous uploads.

#include <cstddef>
#include <cstdint>

// Decodes width x height pixels of srcFormat (a TextureFormat code; srcSize bytes readable at
// srcData) into dstData, dstHeight rows of dstWidth pixels of dstFormat. PVRTC writes four bytes
// a pixel (R, G, B, A) and EAC without its own destination RGBA32, so both need a destination of
// four bytes a pixel; ASTC stores each texel with the image pixel writer, so any destination with
// a pixel layout. False, with nothing written, for a format or destination not handled, a size
// below 1, or a source shorter than the level's blocks.
bool DecompressNativeTextureFormat(int srcFormat, int dstFormat, int width, int height, const uint8_t* srcData, size_t srcSize,
                                   int dstWidth, int dstHeight, uint8_t* dstData);

// Prints "WARNING: <name> format is not supported, decompressing texture" to the console.
void WarnFormatNotSupported(uint32_t graphicsFormat);
