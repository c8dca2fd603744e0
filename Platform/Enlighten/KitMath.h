#pragma once
// The kit's small numeric kernels: L2 spherical harmonics in the engine's probe form
// (channel-major 3 × 9; basis constant, y, z, x, xy, yz, z² - 1/3, xz, x² - y²; each coefficient
// scaled so that evaluating the shader polynomial gives irradiance / pi), the environment cube's
// projection into them, and the output encodings. Pure functions, any thread.

#include <cstdint>

namespace Enlighten
{
    constexpr int kSHFloatCount = 27;
    // Output texture codes.
    constexpr int32_t kTextureFormatRGBM = 3;       // 8-bit RGBA: RGBM irradiance (range 5), directionality
    constexpr int32_t kTextureFormatRGB9E5 = 11;    // shared-exponent irradiance
    // The range the engine decodes realtime RGBM lightmaps by (its realtime decode value).
    constexpr float kRGBMRange = 5.0f;

    // The basis of a unit direction, each value already times its probe-form normalisation.
    void EvaluateNormalisedSHBasis(const float direction[3], float basis[9]);
    // Adds radiance arriving from direction over solidAngle.
    void AddSHRadiance(float sh[kSHFloatCount], const float direction[3], const float radiance[3], float solidAngle);
    // The cosine-convolved value at a unit normal (irradiance / pi), per channel.
    void EvaluateSHIrradiance(const float sh[kSHFloatCount], const float normal[3], float out[3]);

    // The environment cube: 6 faces (+X, -X, +Y, -Y, +Z, -Z) of resolution² texels, 4 floats
    // R, G, B, A each, rows of resolution texels. Each face weighs one sixth.
    void ProjectEnvironmentToSH(const float* cube, int resolution, float sh[kSHFloatCount]);

    uint32_t PackRGB9E5(float r, float g, float b);
    // Bytes R, G, B, M in memory order; decodes as rgb / 255 × M / 255 × range.
    uint32_t PackRGBM(float r, float g, float b);
}
