/*
 * Integrates one cube-map face against the nine spherical-harmonics basis functions. Each texel is
 * decoded, optionally converted from gamma, given a direction and a weight, and summed into a
 * local accumulator. Only at the end is the sum scaled and added to the output, so the caller must
 * clear that output before the first face.
 */
#include "Runtime/Math/SphericalHarmonicsCubemap.h"

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr int kFormatARGB32 = 5;
    constexpr int kFormatARGBFloat = 6;

    // Any format other than 5 is read as floats, so the caller has to reject unsupported formats
    // first. Alpha comes first in both layouts and is skipped by the 1 + c index.
    void ReadTexel(const CubemapFaceImage& face, int row, int column, float rgb[3])
    {
        // Widening to 64 bits before multiplying keeps the offset from overflowing int on large
        // faces.
        const uint8_t* line = face.data + int64_t(row) * face.rowStride;
        if (face.format == kFormatARGB32)
        {
            const uint8_t* texel = line + int64_t(column) * 4;
            for (int c = 0; c < 3; ++c)
                rgb[c] = float(texel[1 + c]) * 0.003921569f;
        }
        else
        {
            float argb[4];
            std::memcpy(argb, line + int64_t(column) * 16, sizeof(argb));
            for (int c = 0; c < 3; ++c)
                rgb[c] = argb[1 + c];
        }
    }
}

void ProjectCubemapFaceToSH(SphericalHarmonicsL2& sh, const CubemapFaceImage& face, const Vector3f& right, const Vector3f& up,
                            const Vector3f& forward, bool convertFromGamma)
{
    // An empty face has no weight to normalise by.
    if ((face.format != kFormatARGB32 && face.format != kFormatARGBFloat) || face.size <= 0)
        return;
    const int n = face.size;
    float accumulator[SphericalHarmonicsL2::kFloatCount] = {};
    float weightSum = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // Texel centres on [-1, 1]: a size of 2 gives -0.5 and 0.5. Rows advance along up and
        // columns along right.
        const float v = -1.0f + 1.0f / float(n) + 2.0f * float(i) / float(n);
        for (int j = 0; j < n; ++j)
        {
            const float u = -1.0f + 1.0f / float(n) + 2.0f * float(j) / float(n);
            float rgb[3];
            ReadTexel(face, i, j, rgb);
            if (convertFromGamma)
                for (float& c : rgb)
                    c = GammaToLinearSpace(c);
            const float t = 1.0f + u * u + v * v;
            // Solid angle up to a constant factor, which cancels in the division by weightSum. It
            // is 4 at the face centre and falls towards the corners; in a 2 x 2 face every texel
            // has t = 1.5 and weight 2.177.
            const float weight = 4.0f / (t * std::sqrt(t));
            float basis[SphericalHarmonicsL2::kCoefficientCount];
            EvaluateSHBasis(Normalize(forward + right * u + up * v), basis);
            for (int c = 0; c < SphericalHarmonicsL2::kChannelCount; ++c)
                for (int k = 0; k < SphericalHarmonicsL2::kCoefficientCount; ++k)
                    accumulator[c * SphericalHarmonicsL2::kCoefficientCount + k] += basis[k] * rgb[c] * weight;
            weightSum += weight;
        }
    }
    // Makes this face's weights total 4 pi / 6, so six faces together cover the whole sphere
    // whatever their sizes.
    const float scale = 12.566371f / weightSum / 6.0f;
    for (int c = 0; c < SphericalHarmonicsL2::kChannelCount; ++c)
        for (int k = 0; k < SphericalHarmonicsL2::kCoefficientCount; ++k)
            sh.GetCoefficient(c, k) += accumulator[c * SphericalHarmonicsL2::kCoefficientCount + k] * kSHDirectionalNormalization[k] * scale;
}
