/*
 * Checks the noise field against values found by other means: exact derivatives at simple points,
 * finite differences, gradients read straight from the table, and sums and curls rebuilt by hand
 * from single samples. Comparisons are exact where the arithmetic is the same or the values are
 * binary fractions, and have a tolerance where rounding differs. The local Derivative picks the
 * function by dimension, so table-driven tests can share one loop.
 */
#include "Modules/ParticleSystem/Modules/NoiseModuleField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace math4;

namespace
{
    // A count of 1 ends the octave loop before it starts, so the scale and multiplier have no
    // effect.
    const NoiseOctaves kOneOctave{1, 2.0f, 0.5f};

    NoiseDerivatives4 Derivative(int dimension, float a, float b, float c, float f)
    {
        if (dimension == 1)
            return NoiseDerivative1D(Splat(a), f);
        if (dimension == 2)
            return NoiseDerivative2D(Splat(a), Splat(b), f);
        return NoiseDerivative3D(Splat(a), Splat(b), Splat(c), f);
    }

    // A lattice point whose 3-D corner hash has the given low four bits.
    bool FindLatticePointWithHash(int bits, int point[3])
    {
        // Repeats the lookup order NoiseDerivative3D uses for corner 0. The scan order is fixed,
        // so the same point is found on each run.
        const int32_t* P = kNoisePermutation;
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j)
                for (int k = 0; k < 256; ++k)
                    if ((P[P[P[i] + j] + k] & 15) == bits)
                    {
                        point[0] = i, point[1] = j, point[2] = k;
                        return true;
                    }
        return false;
    }
}

TEST(NoiseModuleFieldTests, ThePermutationIsTheImprovedNoiseTableTwice)
{
    const int32_t* P = kNoisePermutation;
    EXPECT_EQ((std::vector<int32_t>{151, 160, 137, 91}), std::vector<int32_t>(P, P + 4));
    EXPECT_EQ((std::vector<int32_t>{215, 61, 156, 180}), std::vector<int32_t>(P + 252, P + 256));
    std::vector<int32_t> sorted(P, P + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 256; ++i)
    {
        // Sorted entry i equal to i proves that each value in 0..255 occurs once: a duplicate
        // would push another value out.
        EXPECT_EQ(i, sorted[size_t(i)]);
        EXPECT_EQ(P[i], P[i + 256]) << i;
    }
}

TEST(NoiseModuleFieldTests, PublishedDerivatives)
{
    // A tolerance of 0 asks for an exact match, as the fades and gradients of those rows are exact
    // in float. The 2-D row goes through 0.70710677 and 1.4142135, so it gets 1e-6.
    struct Case { int dimension; float a, b, c; float first, second; float tolerance; const char* what; };
    // At -0.25 the cell is -1, masked to 255, and the fraction 0.75. Entry 255 is 180 and entry
    // 256 is 151, so the slopes are 1 and -1, and 2 x (1 - 1.79296875 - 0.52734375) = -2.640625.
    const Case cases[] = {
        {1, 0.0f, 0, 0, -2.0f, 0.0f, 0.0f, "1-D at 0"},
        {1, 0.25f, 0, 0, -2.640625f, 0.0f, 0.0f, "1-D at 0.25"},
        {1, -0.25f, 0, 0, -2.640625f, 0.0f, 0.0f, "1-D at -0.25: cell 255 reads P[256]"},
        {1, 0.5f, 0, 0, 0.0f, 0.0f, 0.0f, "1-D at 0.5"},
        {2, 0.5f, 0.5f, 0, -0.9375f, 0.4375f, 1e-6f, "2-D at (0.5, 0.5)"},
        {3, 0.5f, 0.5f, 0.5f, -1.03125f, 0.46875f, 0.0f, "3-D at (0.5, 0.5, 0.5)"},
    };
    for (const Case& c : cases)
    {
        const NoiseDerivatives4 d = Derivative(c.dimension, c.a, c.b, c.c, 1.0f);
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_NEAR(c.first, Lane(d.first, lane), c.tolerance) << c.what;
            EXPECT_NEAR(c.second, Lane(d.second, lane), c.tolerance) << c.what;
        }
    }
}

// Rows from TestData/noise_reference.py: numpy's central differences of the noise itself at
// random points and frequencies.
TEST(NoiseModuleFieldTests, DerivativesMatchNumpyDifferencesOfTheNoise)
{
    // These values do not depend on the derivative formulas, so an error in the product rule or in
    // a frequency factor shows up here.
    struct Case { int dimension; float p[3]; float f; float first, second; };
    const Case cases[] = {
        {1, {27.1485138f, 0.0f, 0.0f}, 0.135562554f, 0.306807224f, 0.0f},
        {1, {27.8291988f, 0.0f, 0.0f}, 2.01317859f, 3.95376883f, 0.0f},
        {1, {-39.3095284f, 0.0f, 0.0f}, 0.371663392f, 0.574136638f, 0.0f},
        {1, {1.50135887f, 0.0f, 0.0f}, 2.77158046f, 7.24343718f, 0.0f},
        {2, {30.7738056f, 16.666275f, 0.0f}, 1.7225883f, -1.19589031f, 0.429474235f},
        {2, {32.2451515f, 37.4584656f, 0.0f}, 0.508318961f, 0.285010094f, 0.21460876f},
        {2, {-28.912466f, -3.89430189f, 0.0f}, 0.416915327f, 0.421734753f, 0.495633902f},
        {2, {36.5767174f, 12.3336172f, 0.0f}, 1.08359826f, 0.071701635f, -0.294203271f},
        {3, {37.1416321f, -8.30154133f, 2.40457511f}, 1.78463578f, 0.976360716f, 0.577339495f},
        {3, {35.6534767f, -30.5359306f, -3.94964695f}, 2.87521243f, -5.33543085f, 1.46548593f},
        {3, {-17.5090141f, 18.9955482f, 27.0663147f}, 1.80440116f, 1.31240959f, 0.460133979f},
        {3, {-12.0409317f, -19.7384396f, -19.236414f}, 1.07342529f, -0.563330385f, -1.22922145f},
    };
    for (const Case& c : cases)
    {
        const NoiseDerivatives4 d = Derivative(c.dimension, c.p[0], c.p[1], c.p[2], c.f);
        // The tolerance is relative above 1 and absolute below: 7.24343718 may be off by about
        // 0.00145, 0.0717 by 0.0002.
        EXPECT_NEAR(c.first, Lane(d.first, 0), 2e-4f * std::max(1.0f, std::fabs(c.first))) << c.dimension << " " << c.p[0];
        EXPECT_NEAR(c.second, Lane(d.second, 0), 2e-4f * std::max(1.0f, std::fabs(c.second))) << c.dimension << " " << c.p[0];
    }
}

TEST(NoiseModuleFieldTests, LanesAreIndependentAndTheLatticeRepeats)
{
    const float f = 0.75f;
    const float4 a = Set(0.3f, -7.1f, 12.6f, 200.2f);
    const float4 b = Set(-3.3f, 5.5f, 0.1f, -90.0f);
    const float4 c = Set(1.9f, -0.4f, 44.4f, 3.0f);
    const NoiseDerivatives4 all = NoiseDerivative3D(a, b, c, f);
    // The hash index wraps at 256 cells and a cell is 1 / f wide, so 256 / 0.75 = 341.33 is one
    // period. The points move one period up in a, one down in b and two up in c.
    const float shift = 256.0f / f;
    const NoiseDerivatives4 shifted = NoiseDerivative3D(a + Splat(shift), b - Splat(shift), c + Splat(2 * shift), f);
    for (int lane = 0; lane < 4; ++lane)
    {
        const NoiseDerivatives4 one = NoiseDerivative3D(Splat(Lane(a, lane)), Splat(Lane(b, lane)), Splat(Lane(c, lane)), f);
        // A lane computed alone must match to the last bit. The shifted points lose fraction bits
        // to their larger coordinates, hence the tolerance further down.
        EXPECT_EQ(Lane(one.first, 0), Lane(all.first, lane)) << lane;
        EXPECT_EQ(Lane(one.second, 0), Lane(all.second, lane)) << lane;
        EXPECT_NEAR(Lane(all.first, lane), Lane(shifted.first, lane), 2e-3f) << lane;
        EXPECT_NEAR(Lane(all.second, lane), Lane(shifted.second, lane), 2e-3f) << lane;
    }
    for (int dimension : {1, 2})
    {
        const NoiseDerivatives4 d = Derivative(dimension, 3.7f, -1.2f, 0.0f, 2.0f);
        // At frequency 2 a period is 256 / 2 = 128.
        const NoiseDerivatives4 e = Derivative(dimension, 3.7f + 128.0f, -1.2f - 128.0f, 0.0f, 2.0f);
        EXPECT_NEAR(Lane(d.first, 0), Lane(e.first, 0), 1e-3f) << dimension;
        EXPECT_NEAR(Lane(d.second, 0), Lane(e.second, 0), 1e-3f) << dimension;
    }
}

TEST(NoiseModuleFieldTests, ALatticePointGivesItsCornerGradient)
{
    // 1-D: 2 f g0, g0 = G1[P[i] & 1].
    for (int i : {0, 1, 2, 3, 200})
    {
        // i / 0.5 times 0.5 is i again without rounding, so the fraction is exactly 0. Fade and
        // its slope are then 0 too, and just the near corner's gradient remains.
        const float f = 0.5f;
        const float expected = 2.0f * f * ((kNoisePermutation[i] & 1) != 0 ? -1.0f : 1.0f);
        EXPECT_EQ(expected, Lane(NoiseDerivative1D(Splat(float(i) / f), f).first, 0)) << i;
    }
    // 3-D: the G3 row of the corner hash, x and y; the table decides, not the hash's bits.
    struct Case { int bits; float x, y; };
    // Hashes 12 to 15 land on the repeated rows: row 13 is (-1, 1, 0) and row 14 is (0, -1, 1), of
    // which x and y are expected.
    for (const Case& c : {Case{13, -1.0f, 1.0f}, Case{14, 0.0f, -1.0f}, Case{12, 1.0f, 1.0f}, Case{15, 0.0f, -1.0f}})
    {
        int point[3];
        // Ends the test on failure, since point would be uninitialised below.
        ASSERT_TRUE(FindLatticePointWithHash(c.bits, point));
        const NoiseDerivatives4 d = Derivative(3, float(point[0]), float(point[1]), float(point[2]), 1.0f);
        EXPECT_EQ(c.x, Lane(d.first, 0)) << c.bits;
        EXPECT_EQ(c.y, Lane(d.second, 0)) << c.bits;
    }
}

TEST(NoiseModuleFieldTests, NonFiniteCoordinatesStayInTheTables)
{
    const float nan = std::nanf("");
    // 3e38 is finite, but times 100000 it overflows to infinity in Decompose. An infinite
    // coordinate gives the fraction inf - inf = NaN and cell index 0.
    const float4 odd = Set(nan, INFINITY, -INFINITY, 3e38f);
    const NoiseDerivatives4 d = NoiseDerivative3D(odd, odd, odd, 100000.0f);
    // Only the NaN lane is checked by value; the calls after it must just return without reading
    // outside the tables.
    EXPECT_TRUE(std::isnan(Lane(d.first, 0)));
    (void)NoiseDerivative2D(odd, odd, 1.0f);
    (void)NoiseDerivative1D(odd, 1.0f);
}

TEST(NoiseModuleFieldTests, OctavesSumWeightedLayers)
{
    const float4 p[3] = {Set(0.3f, 1.7f, -5.2f, 9.9f), Set(2.1f, -0.6f, 3.3f, 0.0f), Set(-1.4f, 4.4f, 0.8f, 7.5f)};
    const float f = 0.8f;
    const NoiseDerivatives4 plain = NoiseDerivative3D(p[0], p[1], p[2], f);
    const NoiseDerivatives4 one = FractalNoiseDerivative<3>(p, f, kOneOctave);
    // With scale 2 the second octave runs at 2 f, and with multiplier 0.5 the weights add up to
    // 1.5.
    const NoiseDerivatives4 doubled = NoiseDerivative3D(p[0], p[1], p[2], 2.0f * f);
    const NoiseDerivatives4 two = FractalNoiseDerivative<3>(p, f, NoiseOctaves{2, 2.0f, 0.5f});
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(Lane(plain.first, lane), Lane(one.first, lane));
        EXPECT_EQ(Lane(plain.second, lane), Lane(one.second, lane));
        EXPECT_EQ((Lane(plain.first, lane) + 0.5f * Lane(doubled.first, lane)) / 1.5f, Lane(two.first, lane));
        EXPECT_EQ((Lane(plain.second, lane) + 0.5f * Lane(doubled.second, lane)) / 1.5f, Lane(two.second, lane));
    }
    // The 1-D instance reads only p[0]. Multiplier 0 keeps the weight sum at 1 through the four
    // octaves.
    const NoiseDerivatives4 flat = FractalNoiseDerivative<1>(p, f, NoiseOctaves{4, 3.0f, 0.0f});
    EXPECT_EQ(Lane(NoiseDerivative1D(p[0], f).first, 2), Lane(flat.first, 2)) << "weight 0 layers add nothing";
}

TEST(NoiseModuleFieldTests, TheCurlCombinesThreePermutedSamples)
{
    const float4 X = Set(0.4f, -3.0f, 7.25f, 1.0f), Y = Set(1.5f, 2.0f, -0.5f, 8.0f), Z = Set(-2.2f, 0.7f, 3.3f, 4.0f);
    const float f = 0.5f, scroll = 1.25f;
    // The 100 is added before the scroll, as in CurlNoise; another order could round differently
    // and break the exact comparisons.
    const float4 X100 = X + Splat(100.0f), s = Splat(scroll);
    {
        const NoiseVector4 c = CurlNoise<3, false>(X, Y, Z, scroll, f, kOneOctave);
        const NoiseDerivatives4 p1 = NoiseDerivative3D(Z, Y, X + s, f);
        const NoiseDerivatives4 p2 = NoiseDerivative3D(X100, Z, Y + s, f);
        const NoiseDerivatives4 p3 = NoiseDerivative3D(Y, X100, Z + s, f);
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_EQ(Lane(p3.first - p2.second, lane), Lane(c.x, lane));
            EXPECT_EQ(Lane(p1.first - p3.second, lane), Lane(c.y, lane));
            EXPECT_EQ(Lane(p2.first - p1.second, lane), Lane(c.z, lane));
        }
    }
    {
        const NoiseVector4 c = CurlNoise<2, false>(X, Y, Z, scroll, f, kOneOctave);
        const NoiseDerivatives4 p1 = NoiseDerivative2D(Z, Y + s, f);
        const NoiseDerivatives4 p2 = NoiseDerivative2D(X100, Z + s, f);
        const NoiseDerivatives4 p3 = NoiseDerivative2D(Y, X100 + s, f);
        EXPECT_EQ(Lane(p3.first - p2.second, 1), Lane(c.x, 1));
        EXPECT_EQ(Lane(p1.first - p3.second, 1), Lane(c.y, 1));
        EXPECT_EQ(Lane(p2.first - p1.second, 1), Lane(c.z, 1));
    }
    {
        // 1-D: three independent slopes, along Y for x, Z for y and X + 100 for z.
        const NoiseVector4 c = CurlNoise<1, false>(X, Y, Z, scroll, f, kOneOctave);
        // The second derivative is 0 in 1-D, so the subtraction leaves the first one as it is.
        EXPECT_EQ(Lane(NoiseDerivative1D(Y + s, f).first, 2), Lane(c.x, 2));
        EXPECT_EQ(Lane(NoiseDerivative1D(Z + s, f).first, 2), Lane(c.y, 2));
        EXPECT_EQ(Lane(NoiseDerivative1D(X100 + s, f).first, 2), Lane(c.z, 2));
    }
    {
        const NoiseOctaves three{3, 2.5f, 0.6f};
        const NoiseVector4 c = CurlNoise<3, true>(X, Y, Z, 0.0f, f, three);
        const float4 p2[3] = {X100, Z, Y}, p3[3] = {Y, X100, Z};
        EXPECT_EQ(Lane(FractalNoiseDerivative<3>(p3, f, three).first - FractalNoiseDerivative<3>(p2, f, three).second, 3), Lane(c.x, 3));
    }
}
