/*
 * Maps a lightmap format code to a vector with the range multiplier in x and the exponent in y.
 * Codes fall into RGBM, double-LDR, format 4 and the rest, and linearEncoded picks the linear or
 * gamma constants for the first two. The second function also folds an intensity into x for those
 * two groups and for format 0.
 */
#include "Runtime/Graphics/Image/TextureDecodeValues.h"

#include "Runtime/Math/ColorSpaceConversion.h"

namespace
{
    // RGBM range 5 in gamma space; its linear form 5^2.2 with exponent 2.2.
    constexpr float kRGBMLinearRange = 34.493244f;
    // Double-LDR range 2 in gamma space, 2^2.2 in linear space.
    constexpr float kDoubleLDRLinearRange = 4.5947938f;

    bool IsRGBM(int format) { return format == 2 || format == 5 || format == 9; }
    bool IsDoubleLDR(int format) { return format == 1 || format == 7; }
}

Vector4f GetTextureDecodeValues(int lightmapFormat, bool linearEncoded)
{
    if (IsRGBM(lightmapFormat))
        return linearEncoded ? Vector4f(kRGBMLinearRange, 2.2f, 0.0f, 1.0f) : Vector4f(5.0f, 1.0f, 0.0f, 1.0f);
    if (IsDoubleLDR(lightmapFormat))
        return linearEncoded ? Vector4f(kDoubleLDRLinearRange, 1.0f, 0.0f, 0.0f) : Vector4f(2.0f, 1.0f, 0.0f, 0.0f);
    if (lightmapFormat == 4)
        return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

Vector4f GetTextureDecodeValuesWithIntensity(int lightmapFormat, bool linearEncoded, int colorSpace, float intensity)
{
    // Used by format 0 and gamma-encoded RGBM only; the other branches follow linearEncoded or
    // ignore the intensity.
    const float spaceIntensity = colorSpace == 1 ? GammaToLinearSpace(intensity) : intensity;
    if (lightmapFormat == 0)
        return Vector4f(spaceIntensity, 1.0f, 0.0f, 0.0f);
    if (IsDoubleLDR(lightmapFormat))
    {
        // Doubled before the conversion because the curve is not a plain power: 2 x 0.5 = 1
        // converts to exactly 1, while 0.214 x 4.5948 would give 0.983.
        const float doubled = 2.0f * intensity;
        return Vector4f(linearEncoded ? GammaToLinearSpace(doubled) : doubled, 1.0f, 0.0f, 0.0f);
    }
    // Here the intensity is converted on its own and then scaled: 0.5 gives 0.214 x 34.49, about
    // 7.38, when linear-encoded.
    if (IsRGBM(lightmapFormat))
        return linearEncoded ? Vector4f(GammaToLinearSpace(intensity) * kRGBMLinearRange, 2.2f, 0.0f, 1.0f) : Vector4f(5.0f * spaceIntensity, 1.0f, 0.0f, 1.0f);
    if (lightmapFormat == 4)
        return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}
