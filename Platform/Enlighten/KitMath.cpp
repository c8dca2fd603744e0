/*
 * Gathers directional light into nine spherical-harmonic coefficients per colour channel,
 * evaluates them at a normal, and packs colours into 32-bit texels. Both ways of gathering, one
 * sample at a time or a whole cube, go through Basis and kNormalisation, so their results share
 * one scale and can be summed in the same array. EvaluateSHIrradiance reads that scale back with
 * plain polynomial terms, which ties its formula to the two constant tables. The packers are
 * separate from this and turn negative or NaN channels into 0.
 */
#include "Platform/Enlighten/KitMath.h"

#include <algorithm>
#include <cmath>

namespace Enlighten
{
    namespace
    {
        // Basis constants times the cosine lobe's band factor over pi (1, 2/3, 1/4), with the
        // signs of the basis folded in.
        const float kNormalisation[9] = {0.2820948f, -0.325735f, 0.325735f, -0.325735f, 0.2731371f, -0.2731371f, 0.07884789f, -0.2731371f, 0.13656855f};

        // Right, up and forward of each face.
        const float kFaceAxes[6][3][3] = {
            {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}},  {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
            {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
            {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        };

        // The minus signs here pair with the negative entries of kNormalisation: the y, x, yz and
        // xz terms come out positive only after both are applied. Change one table and the other
        // has to follow.
        void Basis(const float d[3], float basis[9])
        {
            const float x = d[0], y = d[1], z = d[2];
            basis[0] = 0.2820948f;
            basis[1] = 0.48860252f * -y;
            basis[2] = 0.48860252f * z;
            basis[3] = 0.48860252f * -x;
            basis[4] = 1.0925485f * (x * y);
            basis[5] = 1.0925485f * -(y * z);
            basis[6] = 0.9461747f * (z * z - 1.0f / 3.0f);
            basis[7] = 1.0925485f * -(x * z);
            basis[8] = 0.54627424f * (x * x - y * y);
        }

        float ClampRGB9E5(float value)
        {
            return value > 0.0f ? std::min(value, 65408.0f) : 0.0f;   // NaN gives 0
        }

        uint32_t Mantissa(float value, float scale) { return uint32_t(std::floor(value / scale + 0.5f)); }

        uint32_t ToByte(float value)
        {
            return value > 0.0f ? uint32_t(std::min(value, 1.0f) * 255.0f + 0.5f) : 0u;
        }
    }

    void EvaluateNormalisedSHBasis(const float direction[3], float basis[9])
    {
        Basis(direction, basis);
        for (int k = 0; k < 9; ++k)
            basis[k] *= kNormalisation[k];
    }

    // Accumulates into sh without clearing it, so the caller zeroes the array before the first
    // sample.
    void AddSHRadiance(float sh[kSHFloatCount], const float direction[3], const float radiance[3], float solidAngle)
    {
        float basis[9];
        EvaluateNormalisedSHBasis(direction, basis);
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 9; ++k)
                sh[c * 9 + k] += basis[k] * radiance[c] * solidAngle;
    }

    void EvaluateSHIrradiance(const float sh[kSHFloatCount], const float n[3], float out[3])
    {
        const float x = n[0], y = n[1], z = n[2];
        for (int c = 0; c < 3; ++c)
        {
            const float* k = sh + c * 9;
            // Coefficient 6 stands for 3z² - 1, so it appears twice: its -1 joins the constant
            // term and its 3z² stands alone. That factor of 3 is why its normalisation is a third
            // of what the basis constant alone would give.
            out[c] = k[3] * x + k[1] * y + k[2] * z + (k[0] - k[6]) + k[4] * x * y + k[5] * y * z + 3.0f * k[6] * z * z + k[7] * x * z + k[8] * (x * x - y * y);
        }
    }

    void ProjectEnvironmentToSH(const float* cube, int n, float sh[kSHFloatCount])
    {
        for (int i = 0; i < kSHFloatCount; ++i)
            sh[i] = 0.0f;
        // A missing or empty cube leaves the zeros just written, which evaluate to black.
        if (!cube || n <= 0)
            return;
        for (int face = 0; face < 6; ++face)
        {
            const float(*axes)[3] = kFaceAxes[face];
            float accumulator[kSHFloatCount] = {};
            float weightSum = 0.0f;
            for (int row = 0; row < n; ++row)
            {
                // Texel centres, not edges: with n = 4 the rows lie at -0.75, -0.25, 0.25 and
                // 0.75.
                const float v = -1.0f + 1.0f / float(n) + 2.0f * float(row) / float(n);
                for (int column = 0; column < n; ++column)
                {
                    const float u = -1.0f + 1.0f / float(n) + 2.0f * float(column) / float(n);
                    const float* texel = cube + ((size_t(face) * n + row) * n + column) * 4;
                    const float t = 1.0f + u * u + v * v;
                    // Proportional to the texel's solid angle, which shrinks away from the face
                    // centre: 4 at u = v = 0, but about 0.77 towards a corner, where t nears 3.
                    const float weight = 4.0f / (t * std::sqrt(t));
                    float d[3];
                    for (int a = 0; a < 3; ++a)
                        d[a] = axes[2][a] + axes[0][a] * u + axes[1][a] * v;
                    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    for (float& a : d)
                        a /= length;
                    float basis[9];
                    Basis(d, basis);
                    for (int c = 0; c < 3; ++c)
                        for (int k = 0; k < 9; ++k)
                            accumulator[c * 9 + k] += basis[k] * texel[c] * weight;
                    weightSum += weight;
                }
            }
            // Dividing by the summed weights gives each face exactly 4 pi / 6 of solid angle at
            // any resolution, so a uniform cube keeps its brightness even when n is small.
            const float scale = 12.566371f / weightSum / 6.0f;
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 9; ++k)
                    sh[c * 9 + k] += accumulator[c * 9 + k] * kNormalisation[k] * scale;
        }
    }

    uint32_t PackRGB9E5(float r, float g, float b)
    {
        r = ClampRGB9E5(r);
        g = ClampRGB9E5(g);
        b = ClampRGB9E5(b);
        const float largest = std::max({r, g, b});
        int exponent = -16;
        if (largest > 0.0f)
        {
            int binaryExponent;
            std::frexp(largest, &binaryExponent);
            // frexp returns a fraction in [0.5, 1), so one less is the floor of log2. For 1.0 this
            // gives exponent 0, scale 1/256, mantissa 256 and a stored exponent of 16.
            exponent = std::max(binaryExponent - 1, -16);
        }
        float scale = std::ldexp(1.0f, exponent - 8);
        // Rounding can push the largest mantissa out of its 9 bits: 0.99951172 gives 511.75, which
        // rounds to 512. Doubling the scale makes it 256. The clamp to 65408 (511 × 128) keeps
        // this from happening at the top exponent.
        if (Mantissa(largest, scale) == 512)
        {
            scale *= 2.0f;
            ++exponent;
        }
        return Mantissa(r, scale) | (Mantissa(g, scale) << 9) | (Mantissa(b, scale) << 18) | (uint32_t(exponent + 16) << 27);
    }

    uint32_t PackRGBM(float r, float g, float b)
    {
        const float largest = std::max({r > 0.0f ? r : 0.0f, g > 0.0f ? g : 0.0f, b > 0.0f ? b : 0.0f});
        float m = std::min(largest / kRGBMRange, 1.0f);
        // Rounded up, so that no channel divided by the multiplier exceeds 1. A largest value of
        // 0.4 gives 20.4 steps, stored as 21.
        m = std::ceil(m * 255.0f) / 255.0f;
        if (m <= 0.0f)
            return 0;
        const float scale = 1.0f / (m * kRGBMRange);
        return ToByte(r * scale) | ToByte(g * scale) << 8 | ToByte(b * scale) << 16 | uint32_t(m * 255.0f + 0.5f) << 24;
    }
}
