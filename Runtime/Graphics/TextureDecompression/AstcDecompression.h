#pragma once
// Software decoding of 2-D ASTC images through the codec library. Blocks of blockWidth x
// blockHeight texels (4, 5, 6, 8, 10 or 12, square) are decoded a block row at a time into float
// RGBA texels, handed row by row to a sink; texels outside the dstWidth x dstHeight rectangle
// are skipped. Any thread: the codec keeps one context per footprint and profile, made once under
// a mutex, and decodes with one context at a time. Error blocks decode to magenta (1, 0, 1, 1).

#include <cstddef>
#include <cstdint>

enum class AstcDecodeMode
{
    kLDR = 1,
    kHDR = 2,
};

// Receives texels [0, count) of destination row y, 4 floats each (R, G, B, A).
using AstcRowSink = void (*)(void* user, int y, const float* texels, int count);

// False, before any row, when the footprint is not one of the six, a size is below 1, the source
// holds fewer than the image's blocks or the codec cannot be set up; false also when the codec
// fails on a block row (its error hook prints; rows already handed over stay). HDR
// decoding with hdrAlpha false keeps alpha in the low dynamic range.
bool DecompressASTC(const uint8_t* source, size_t sourceSize, int width, int height, int blockWidth, int blockHeight,
                    AstcDecodeMode mode, bool hdrAlpha, int dstWidth, int dstHeight, AstcRowSink sink, void* user);

// The codec's error hook: prints "ASTCenc: Internal error: File=%s Line=%d\n" to the console.
void AstcencErrorHook(const char* file, int line);
