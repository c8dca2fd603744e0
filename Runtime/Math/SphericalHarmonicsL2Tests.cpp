/*
 * Tests the coefficient container: adding lights, sums and ambient colour, and both ways of
 * producing shader constants. Light results are compared with values from the closed-form basis,
 * while the storage and packing tests fill the coefficients with consecutive numbers, so each
 * output component reveals which element it came from. Small whole and half numbers keep those
 * sums exact, which allows EXPECT_EQ.
 */
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include "Runtime/Math/MathTestHelpers.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The default constructor leaves the floats uninitialised, so every accumulation test begins
    // here.
    SphericalHarmonicsL2 Zero()
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        return sh;
    }
}

// Three different direction components and three different colour strengths make a swapped axis or
// channel visible.
TEST(SphericalHarmonicsL2Tests, DirectionalLightAgainstClosedFormBasis)
{
    // Expected values from a double-precision Python script over the closed-form real SH basis
    // (Y00 = sqrt(1/(4 pi)), Y1m = sqrt(3/(4 pi)), Y2 = sqrt(15/pi)/2, sqrt(5/pi)/4, sqrt(15/pi)/4)
    // with the sign convention (-y, z, -x, xy, -yz, ., -xz, .), the normalisation table and
    // 16 pi / 17, for direction (1, 2, 3)/sqrt(14) and colour (0.5, 0.25, 1).
    const double expected[3][9] = {
        {0.11764706225421677, 0.1257699931301801, 0.18865498969527014, 0.06288499656509006, 0.06302520831928603, 0.1890756249578581, 0.03413865489364092, 0.09453781247892905, -0.023634453119732262},
        {0.058823531127108385, 0.06288499656509006, 0.09432749484763507, 0.03144249828254503, 0.031512604159643014, 0.09453781247892905, 0.01706932744682046, 0.047268906239464524, -0.011817226559866131},
        {0.23529412450843354, 0.2515399862603602, 0.3773099793905403, 0.1257699931301801, 0.12605041663857205, 0.3781512499157162, 0.06827730978728185, 0.1890756249578581, -0.047268906239464524}};
    SphericalHarmonicsL2 sh = Zero();
    // The light function does not normalise its direction, so the components are divided by the
    // length here.
    const float n = std::sqrt(14.0f);
    sh.AddDirectionalLight(Vector3f(1.0f / n, 2.0f / n, 3.0f / n), 0.5f, 0.25f, 1.0f);
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(sh.GetCoefficient(c, k), expected[c][k], 2e-6) << "channel " << c << " coefficient " << k;
}

// With x = y = 0, every term containing x or y vanishes and only coefficients 0, 2 and 6 remain.
// In the last, z^2 - 1/3 is 2/3.
TEST(SphericalHarmonicsL2Tests, LightAlongZAddsToRedOnly)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddDirectionalLight(Vector3f(0.0f, 0.0f, 1.0f), 1.0f, 0.0f, 0.0f);
    // EXPECT_FLOAT_EQ allows a few units in the last place, since the factors are multiplied here
    // in a different order than in AddDirectionalLight.
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), 0.2820948f * 0.2820948f * 2.956793f);
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 2), 0.48860252f * 0.325735f * 2.956793f);
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 6), 0.9461747f * (2.0f / 3.0f) * 0.07884789f * 2.956793f);
    for (int k : {1, 3, 4, 5, 7, 8})
        EXPECT_EQ(std::fabs(sh.GetCoefficient(0, k)), 0.0f) << k;
    for (int c = 1; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(std::fabs(sh.GetCoefficient(c, k)), 0.0f);
}

// Starting from a copy of a, adding a once and then half of it gives 2.5 times each element;
// ambient then changes only the first element of each channel. Element 9, for instance, becomes
// 22.5 + 2 = 24.5.
TEST(SphericalHarmonicsL2Tests, SumsWeightsAndAmbient)
{
    SphericalHarmonicsL2 a = Zero();
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        a.GetPtr()[i] = static_cast<float>(i);
    SphericalHarmonicsL2 b = a;
    b += a;
    b.AddWeighted(a, 0.5f);
    b.AddAmbient(1.0f, 2.0f, 3.0f);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
    {
        const float ambient = i == 0 ? 1.0f : i == 9 ? 2.0f : i == 18 ? 3.0f : 0.0f;
        EXPECT_EQ(b.GetPtr()[i], 2.5f * static_cast<float>(i) + ambient) << i;
    }
}

// An empty probe must give exactly the default constants, including the 1 in the last vector,
// which does not depend on any coefficient.
TEST(SphericalHarmonicsL2Tests, ShaderConstantsLayout)
{
    const SHShaderConstants empty = Zero().GetShaderConstants();
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(empty.vectors[v], kDefaultSHShaderConstants.vectors[v]) << v;
    EXPECT_EQ(empty.vectors[6], Vector4f(0.0f, 0.0f, 0.0f, 1.0f));

    SphericalHarmonicsL2 sh = Zero();
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.GetPtr()[i] = static_cast<float>(i + 1);
    const SHShaderConstants k = sh.GetShaderConstants();
    // s(c, k) = 9c + k + 1
    EXPECT_EQ(k.vectors[0], Vector4f(4.0f, 2.0f, 3.0f, 1.0f - 7.0f));
    EXPECT_EQ(k.vectors[2], Vector4f(22.0f, 20.0f, 21.0f, 19.0f - 25.0f));
    // Green's quadratic vector: coefficients 4 to 7 hold 14 to 17, with the third tripled.
    EXPECT_EQ(k.vectors[4], Vector4f(14.0f, 15.0f, 3.0f * 16.0f, 17.0f));
    EXPECT_EQ(k.vectors[6], Vector4f(9.0f, 18.0f, 27.0f, 1.0f));
}

TEST(SphericalHarmonicsL2Tests, ShaderConstantsFromPropertySheet)
{
    const SHShaderConstants none = GetShaderConstantsFromProperties(nullptr);
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(none.vectors[v], kDefaultSHShaderConstants.vectors[v]);

    // Properties: a float (not a vector), then vectors: built-in 68, a user property, built-in
    // 74 (with high offset bits that are not part of the offset), built-in 75 (not SH), and a
    // built-in 70 whose value would run past the buffer.
    const int32_t builtin = 0x40000000;
    const int32_t names[] = {builtin | 68, builtin | 68, 68, builtin | 74, builtin | 75, builtin | 70};
    // Byte offsets into the 80-byte buffer below. Offset 16 is float 4, and 48 remains once the
    // high bits of the fourth entry are masked off; 72 + 16 = 88 runs past the end.
    const uint32_t offsets[] = {0, 16, 32, 0xFFF00000u | 48, 64, 72};
    float values[20];
    // Each float equals its own index, so a vector read from the sheet shows where it was read.
    for (int i = 0; i < 20; ++i)
        values[i] = static_cast<float>(i);
    const ShaderPropertySheetView sheet = {names, offsets, reinterpret_cast<const uint8_t*>(values), sizeof(values), 1, 6};
    const SHShaderConstants k = GetShaderConstantsFromProperties(&sheet);
    // The user property 68 comes later in the sheet and points at floats 8 to 11, so these values
    // also show that a name without the built-in flag is skipped.
    EXPECT_EQ(k.vectors[0], Vector4f(4, 5, 6, 7));
    // The sheet replaces the whole vector, including the default w of 1.
    EXPECT_EQ(k.vectors[6], Vector4f(12, 13, 14, 15));
    // Vector 2 stays at its default because the only property for it, built-in 70, does not fit in
    // the buffer.
    for (int v = 1; v < 6; ++v)
        EXPECT_EQ(k.vectors[v], Vector4f(0, 0, 0, 0)) << v;
}
