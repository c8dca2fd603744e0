/*
 * Checks the kit's numeric kernels against the engine's own functions and against values that can
 * be worked out by hand. The packing and projection tests feed both implementations the same
 * input, fixed edge cases as well as seeded random data. The probe-form test goes from projection
 * through the engine's shader constants to the evaluated polynomial, so a change of sign, order or
 * scale in one stage shows up there. The RGBM test decodes the packed value itself and bounds the
 * error.
 */
#include "Platform/Enlighten/KitMath.h"

#include "Runtime/Math/RGB9E5.h"
#include "Runtime/Math/SphericalHarmonicsCubemap.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

// The kit cannot link the engine, so it carries its own kernels; the engine's are the reference.

TEST(KitMathTests, RGB9E5PackingMatchesTheEngines)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The edge cases: 65408 is the largest encodable value, 1e9 has to clamp to it, and negative
    // and NaN channels become 0. 1e-7 falls under the lowest exponent, while 0.99951172 and 511.9
    // are values whose mantissa rounds up to 512.
    const float values[][3] = {
        {0, 0, 0}, {1, 1, 1}, {0.5f, 0.25f, 0.125f}, {65408, 1, 0}, {1e9f, 2, 3}, {-1, 0.3f, nan},
        {1e-7f, 2e-7f, 0}, {0.99951172f, 0.001f, 12.5f}, {511.9f, 0, 0},
    };
    for (const auto& v : values)
        EXPECT_EQ(::PackRGB9E5(v[0], v[1], v[2]), Enlighten::PackRGB9E5(v[0], v[1], v[2])) << v[0] << " " << v[1] << " " << v[2];
    std::mt19937 random(11);
    std::uniform_real_distribution<float> range(0.0f, 40.0f);
    for (int i = 0; i < 2000; ++i)
    {
        // Channels of very different size share one exponent, so the smaller ones are rounded with
        // few mantissa bits left.
        const float r = range(random), g = range(random) * 0.01f, b = range(random) * 100.0f;
        ASSERT_EQ(::PackRGB9E5(r, g, b), Enlighten::PackRGB9E5(r, g, b));
    }
}

TEST(KitMathTests, EnvironmentProjectionMatchesTheEnginesCubeProjection)
{
    const int n = 4;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 2.0f);
    std::vector<float> cube(6 * n * n * 4);
    // Random texels, alpha included, differ between faces and channels, so a swapped axis, face or
    // channel would change the coefficients.
    for (float& v : cube)
        v = unit(random);
    float kit[27];
    Enlighten::ProjectEnvironmentToSH(cube.data(), n, kit);

    // The engine reads faces as A, R, G, B floats.
    const Vector3f axes[6][3] = {
        {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},  {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},   {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},   {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
    };
    SphericalHarmonicsL2 engine;
    // The faces are added to one accumulator, which therefore has to start from zero.
    engine.SetZero();
    for (int face = 0; face < 6; ++face)
    {
        std::vector<float> argb(n * n * 4);
        for (int t = 0; t < n * n; ++t)
        {
            const float* rgba = &cube[(face * n * n + t) * 4];
            argb[t * 4 + 0] = rgba[3];
            argb[t * 4 + 1] = rgba[0];
            argb[t * 4 + 2] = rgba[1];
            argb[t * 4 + 3] = rgba[2];
        }
        // The axes go in as right, up and forward, matching kFaceAxes. A row is n texels of four
        // floats, hence n * 16 bytes.
        ProjectCubemapFaceToSH(engine, CubemapFaceImage {6, n, n * 16, reinterpret_cast<const uint8_t*>(argb.data())}, axes[face][0], axes[face][1], axes[face][2], false);
    }
    for (int i = 0; i < 27; ++i)
        EXPECT_NEAR(engine.GetPtr()[i], kit[i], 1e-5f) << i;
}

TEST(KitMathTests, RadianceAndIrradianceUseTheEnginesProbeForm)
{
    // A unit vector (0.2304 + 0.36 + 0.4096 = 1) for which none of the nine basis values is zero,
    // so a wrong sign or constant in any of them is seen.
    const float direction[3] = {0.48f, -0.6f, 0.64f};
    float basis[9];
    Enlighten::EvaluateNormalisedSHBasis(direction, basis);
    float engine[9];
    EvaluateSHBasis(Vector3f(direction[0], direction[1], direction[2]), engine);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(engine[k] * kSHDirectionalNormalization[k], basis[k], 1e-6f);

    // A uniform environment of radiance L gives irradiance / pi = L at every normal, as the
    // shader's polynomial evaluates it.
    const int n = 8;
    std::vector<float> cube(6 * n * n * 4);
    for (size_t i = 0; i < cube.size(); ++i)
        cube[i] = (i % 4 == 0) ? 0.75f : (i % 4 == 1) ? 0.5f : (i % 4 == 2) ? 2.0f : 1.0f;
    float sh[27];
    Enlighten::ProjectEnvironmentToSH(cube.data(), n, sh);
    SphericalHarmonicsL2 probe;
    for (int i = 0; i < 27; ++i)
        probe.GetPtr()[i] = sh[i];
    const SHShaderConstants constants = probe.GetShaderConstants();
    const float normals[][3] = {{0, 1, 0}, {0, -1, 0}, {0.6f, 0, 0.8f}, {-0.48f, 0.6f, -0.64f}};
    for (const auto& normal : normals)
    {
        float kit[3];
        Enlighten::EvaluateSHIrradiance(sh, normal, kit);
        const float x = normal[0], y = normal[1], z = normal[2];
        for (int c = 0; c < 3; ++c)
        {
            const Vector4f& a = constants.vectors[c];
            const Vector4f& b = constants.vectors[3 + c];
            // The shader's layout as used here: vectors 0 to 2 hold each channel's linear and
            // constant terms, 3 to 5 its quadratic ones, and vector 6 the x² - y² coefficient of
            // all three channels.
            const float shader = a.x * x + a.y * y + a.z * z + a.w + b.x * x * y + b.y * y * z + b.z * z * z + b.w * x * z
                                 + (c == 0 ? constants.vectors[6].x : c == 1 ? constants.vectors[6].y : constants.vectors[6].z) * (x * x - y * y);
            EXPECT_NEAR(shader, kit[c], 1e-5f);
        }
        // Looser than the comparison above, because 8 × 8 texels per face only approximate the
        // integral over the sphere.
        EXPECT_NEAR(0.75f, kit[0], 1e-3f);
        EXPECT_NEAR(0.5f, kit[1], 1e-3f);
        EXPECT_NEAR(2.0f, kit[2], 1e-3f);
    }
}

TEST(KitMathTests, RGBMDecodesWithinItsStep)
{
    // 7.9 and 20 lie above the range and have to saturate at 5, while black has to survive a
    // multiplier of 0.
    const float values[][3] = {{0, 0, 0}, {0.2f, 0.4f, 0.1f}, {7.9f, 1.0f, 0.0f}, {3.3f, 3.3f, 3.3f}, {20.0f, 1.0f, 0.5f}};
    for (const auto& v : values)
    {
        const uint32_t packed = Enlighten::PackRGBM(v[0], v[1], v[2]);
        // The multiplier sits in the top byte. For 3.3 it is 169, so m is about 3.314; the channel
        // byte 254 then decodes to about 3.301, within the half step of 0.0065.
        const float m = float(packed >> 24) / 255.0f * Enlighten::kRGBMRange;
        for (int c = 0; c < 3; ++c)
        {
            const float decoded = float((packed >> (8 * c)) & 0xFF) / 255.0f * m;
            const float expected = std::min(v[c], Enlighten::kRGBMRange);
            // Half a step of the 8-bit channel at the block's multiplier.
            EXPECT_NEAR(expected, decoded, 0.5f / 255.0f * m + 1e-6f) << c;
        }
    }
}
