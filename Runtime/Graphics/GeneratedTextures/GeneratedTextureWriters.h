#pragma once
// The per-texel writers of the engine's generated textures (CreateFilledTexture's writer form)
// and the byte patterns of the dither masks. Values are stored as the integer part of
// value + 0.5. Main thread: the rotation writer steps one process-wide generator.

#include <cstdint>

class Texture2D;
struct Random;

namespace GeneratedTextureWriters
{
    // Every texel the same RGBA32 colour.
    template<uint8_t R, uint8_t G, uint8_t B, uint8_t A>
    void WriteColor(Texture2D*, void* pixel, int, int, int, int)
    {
        uint8_t* bytes = static_cast<uint8_t*>(pixel);
        bytes[0] = R;
        bytes[1] = G;
        bytes[2] = B;
        bytes[3] = A;
    }

    // The generator behind the rotation pattern: seeded with 0 once, never reset, so a second
    // creation continues the sequence.
    Random& RotationGenerator();
    // RGBA32 from the next generator result: (cos, -sin, sin, cos) of a random angle mapped to
    // [0, 1].
    void WriteRandomRotation(Texture2D*, void* pixel, int x, int y, int width, int height);
    // RGBA32 (x, x, x, x) for column x.
    void WriteGrayscaleRamp(Texture2D*, void* pixel, int x, int y, int width, int height);
    // Alpha8: 1 - min(u^2 + v^2, 1) around the centre texel corner.
    void WriteHalo(Texture2D*, void* pixel, int x, int y, int width, int height);

    // The specular lookup in [0, 1], sRGB-encoded: x across the cosine axis, y down roughness.
    float NHxRoughness(int x, int y, int width, int height);
    void WriteNHxRoughness16(Texture2D*, void* pixel, int x, int y, int width, int height);
    void WriteNHxRoughness8(Texture2D*, void* pixel, int x, int y, int width, int height);

    constexpr int kDitherLevels = 16;
    constexpr int kDitherBytes = kDitherLevels * 16;
    // 16 levels of a 4 x 4 pattern: level L in bytes 16L..16L+15, row by row. Level L < 8
    // lights the texels whose threshold is below L; level 15 - L is level L's complement.
    void FillDitherLevels(uint8_t (&out)[kDitherBytes]);
}
