/*
 * Computes the texels of small generated textures. Most functions are per-pixel callbacks that
 * write one texel at the given address from its coordinates and the texture size; the random
 * rotation instead draws from a shared generator, and the dither levels are filled in one pass
 * over a byte array.
 */
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextureWriters.h"

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace GeneratedTextureWriters
{
    namespace
    {
        constexpr float kTwoPi = 6.28318530717958647692f;

        // Clamps first, then adds 0.5 so the truncating cast rounds to nearest: 0.5 becomes 128.
        uint8_t ToByte(float value01) { return uint8_t(std::clamp(value01, 0.0f, 1.0f) * 255.0f + 0.5f); }
        float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

        // Rows of the ordered-dither thresholds.
        constexpr uint8_t kThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    }

    Random& RotationGenerator()
    {
        // Seeded once, on first use. Each rotation texel advances this one sequence, so the order
        // in which texels are written decides their values.
        static Random generator = [] {
            Random seeded;
            seeded.SetSeed(0);
            return seeded;
        }();
        return generator;
    }

    void WriteRandomRotation(Texture2D*, void* pixel, int, int, int, int)
    {
        const uint32_t r = RotationGenerator().Get();
        // The low 23 bits divided by 2^23 give a fraction in [0, 1); 0x400000 gives 0.5, an angle
        // of pi.
        const float angle = float(r & 0x7FFFFFu) * (1.0f / 8388608.0f) * kTwoPi;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        uint8_t* bytes = static_cast<uint8_t*>(pixel);
        // Stores cos, -sin, sin, cos, each mapped from -1..1 to a byte; angle 0 gives 255, 128,
        // 128, 255.
        bytes[0] = uint8_t(Clamp01(c * 0.5f + 0.5f) * 255.0f + 0.5f);
        bytes[1] = uint8_t(Clamp01(0.5f - s * 0.5f) * 255.0f + 0.5f);
        bytes[2] = uint8_t(Clamp01(s * 0.5f + 0.5f) * 255.0f + 0.5f);
        bytes[3] = bytes[0];
    }

    void WriteGrayscaleRamp(Texture2D*, void* pixel, int x, int, int, int)
    {
        std::memset(pixel, uint8_t(x), 4);
    }

    void WriteHalo(Texture2D*, void* pixel, int x, int y, int width, int height)
    {
        const int halfWidth = width / 2;
        const int halfHeight = height / 2;
        // The half-texel offset samples texel centres, keeping the halo symmetric: at width 4 the
        // columns run from -0.75 to 0.75.
        const float u = (float(x - halfWidth) + 0.5f) / float(halfWidth);
        const float v = (float(y - halfHeight) + 0.5f) / float(halfHeight);
        *static_cast<uint8_t*>(pixel) = ToByte(1.0f - std::min(u * u + v * v, 1.0f));
    }

    // The callers scale the result without clamping, so the value is clamped before the gamma
    // conversion. Width must be at least 2, as the column is divided by width - 1.
    float NHxRoughness(int x, int y, int width, int height)
    {
        const float n = std::pow(float(x) / float(width - 1), 0.25f);
        const float r = float(y) / (float(height) - 0.5f);
        // The logarithm's argument runs from 0.998 at r = 0 to just above 0.03, so it never
        // reaches 1 and the divisor is never zero. Squaring below removes the negative sign.
        const float exponentRoot = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
        const float p = exponentRoot * exponentRoot * 0.25f;
        float value = LinearToGammaSpace(Clamp01(std::pow(n, p) * (p + 2.0f) / kTwoPi / 445.72195f));
        // The last column fades in over the smoothest roughness values.
        if (x == width - 1 && r <= 0.05f)
            value *= r / 0.05f;
        return value;
    }

    void WriteNHxRoughness16(Texture2D*, void* pixel, int x, int y, int width, int height)
    {
        const uint16_t value = uint16_t(NHxRoughness(x, y, width, height) * 65535.0f + 0.5f);
        std::memcpy(pixel, &value, sizeof(value));
    }

    void WriteNHxRoughness8(Texture2D*, void* pixel, int x, int y, int width, int height)
    {
        *static_cast<uint8_t*>(pixel) = uint8_t(NHxRoughness(x, y, width, height) * 255.0f + 0.5f);
    }

    void FillDitherLevels(uint8_t (&out)[kDitherBytes])
    {
        // Each pass writes a level and its inverse from the other end: level 0 is all 0 and the
        // last level all 255. An odd kDitherLevels would leave the middle level unwritten.
        for (int level = 0; level < kDitherLevels / 2; ++level)
            for (int k = 0; k < 16; ++k)
            {
                const uint8_t lit = kThresholds[k] < level ? 255 : 0;
                out[level * 16 + k] = lit;
                out[(kDitherLevels - 1 - level) * 16 + k] = uint8_t(~lit);
            }
    }
}
