/*
 * Checks the baked polynomial curves and the cubic solver against known roots, hand-picked edge
 * cases and a brute-force integration of the source curve. In the main tests one curve takes two
 * paths: BuildCurve turns it into segments that are integrated in closed form, while
 * NumericIntegrals samples it on a fine grid, and the results must agree within a tolerance. The
 * plain baked curve is copied before each kind of integration, because integrating rewrites it in
 * place. ASSERT checks guard results that later steps in the same test depend on.
 */
#include "Runtime/Math/PolynomialCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    Keyframe PolynomialKey(float time, float value, float inSlope, float outSlope)
    {
        Keyframe k(time, value);
        k.inSlope = inSlope;
        k.outSlope = outSlope;
        return k;
    }

    AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
    {
        AnimationCurve curve;
        curve.Assign(keys.begin(), keys.end());
        return curve;
    }

    // The oracle: the source curve itself, integrated numerically with the trapezoid rule on a
    // fine grid (in double), once and twice, from 0 to t.
    struct NumericIntegrals
    {
        // once[i] and twice[i] hold the integrals from 0 to i / steps, so both have steps + 1
        // entries.
        std::vector<double> once;
        std::vector<double> twice;
        int steps;

        // The vectors start zeroed, which gives once[0] = twice[0] = 0, the base of both running
        // sums. n must be at least 1.
        NumericIntegrals(const AnimationCurve& curve, float scale, int n) : once(n + 1), twice(n + 1), steps(n)
        {
            AnimationCurve copy = curve;
            double previous = copy.EvaluateClamp(0.0f) * scale;
            const double h = 1.0 / n;
            for (int i = 1; i <= n; ++i)
            {
                const double value = copy.EvaluateClamp(static_cast<float>(i * h)) * scale;
                once[i] = once[i - 1] + 0.5 * h * (previous + value);
                // Integrates the once-integrated values, so once[i] has to be filled first. For a
                // constant 1 with n = 4, once runs 0, 0.25, 0.5, 0.75, 1 and twice ends at 0.5,
                // the exact t^2 / 2.
                twice[i] = twice[i - 1] + 0.5 * h * (once[i - 1] + once[i]);
                previous = value;
            }
        }
        // Rounds to the nearest grid point, so a float t just below one does not fall back to the
        // previous entry. There is no bounds check: t must lie in [0, 1].
        double Once(float t) const { return once[static_cast<int>(std::lround(t * steps))]; }
        double Twice(float t) const { return twice[static_cast<int>(std::lround(t * steps))]; }
    };
}

TEST(PolynomialCurveTests, SolveCubicRoots)
{
    struct Case { double a, b, c, d; int count; float roots[3]; };
    // Roots are compared index by index, so each row lists them in the order the solver returns
    // them. The rows with a double root need a discriminant just under zero to count as zero,
    // while the last row, whose quadratic has discriminant 1 - 4 * 0.2501 = -0.0004, must still
    // yield a single root.
    const Case cases[] = {
        {0, 0, 0, 1, 0, {}},
        {0, 0, 2, -1, 1, {0.5f}},
        {1, -6, 11, -6, 3, {3, 2, 1}},
        {2, -4, -22, 24, 3, {4, 1, -3}},  // 2 (x - 1)(x + 3)(x - 4)
        {1, 0, 1, 0, 1, {0}},             // x (x^2 + 1)
        {0, 1, -3, 2, 2, {2, 1}},         // quadratic
        {0, 1, 0, 1, 0, {}},              // x^2 + 1
        {1, -3, 3, -1, 3, {1, 1, 1}},     // (x - 1)^3: the trigonometric form would give NaN
        {1, 0, 0, 1, 1, {-1}},            // x^3 + 1: the Cardano form would divide by zero
        // a (x - p)(x - q)^2, coefficients expanded in double: the deflated quadratic's
        // discriminant comes out just below zero.
        {2.214482545852661, -6.347005670189276, 5.804910696639622, -1.7178117006506033, 3, {1.35018373f, 0.75797557f, 0.75797557f}},
        {2.205, -3.6294299999999997, -1.6277640750000002, -0.16313354694, 3, {2.028f, -0.191f, -0.191f}},
        {-0.5, 0.29200000000000004, 0.1948975, 0.023436075, 3, {1.014f, -0.215f, -0.215f}},
        {1, -2, 1.2501, -0.2501, 1, {1}}, // (x - 1)((x - 0.5)^2 + 1e-4): a close complex pair is none
    };
    for (const Case& c : cases)
    {
        float roots[3] = {};
        ASSERT_EQ(SolveCubic(c.a, c.b, c.c, c.d, roots), c.count) << c.a << " " << c.b << " " << c.c << " " << c.d;
        // The tolerance is loose because a double root is ill-conditioned: a coefficient error of
        // e moves it by about sqrt(e).
        for (int i = 0; i < c.count; ++i)
            EXPECT_NEAR(roots[i], c.roots[i], 2e-3f) << "root " << i << " of " << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
}

TEST(PolynomialCurveTests, ValidityOfTheTwoSegmentForm)
{
    EXPECT_FALSE(PolynomialCurve::IsValid(MakeCurve({PolynomialKey(0, 0, 0, 0), PolynomialKey(0.3f, 1, 0, 0), PolynomialKey(0.6f, 1, 0, 0), PolynomialKey(1, 0, 0, 0)})));
    EXPECT_TRUE(PolynomialCurve::IsValid(MakeCurve({PolynomialKey(0, 0, 0, 0), PolynomialKey(0.99995f, 1, 0, 0)})));
    EXPECT_FALSE(PolynomialCurve::IsValid(MakeCurve({PolynomialKey(0, 0, 0, 0), PolynomialKey(0.9f, 1, 0, 0)})));
    // A lone key may sit anywhere, since the span rule needs two or more keys.
    EXPECT_TRUE(PolynomialCurve::IsValid(MakeCurve({PolynomialKey(0.5f, 3, 0, 0)})));
    Keyframe weighted = PolynomialKey(1, 1, 0, 0);
    weighted.weightedMode = kKeyframeWeightedIn;
    EXPECT_FALSE(PolynomialCurve::IsValid(MakeCurve({PolynomialKey(0, 0, 0, 0), weighted})));

    PolynomialCurve p;
    // A marker value that a refused build must leave alone.
    p.timeValue = 42.0f;
    EXPECT_FALSE(p.BuildCurve(MakeCurve({PolynomialKey(0, 0, 0, 0), PolynomialKey(0.9f, 1, 0, 0)}), 1.0f));
    EXPECT_EQ(p.timeValue, 42.0f) << "unchanged";
}

TEST(PolynomialCurveTests, TwoSegmentFormMatchesTheCurveAndItsIntegrals)
{
    // The slope jumps from 1 to -3 at the middle key, so the two segments differ. The value falls
    // from 2 to -1 in the second one, which puts the maximum of the single integral inside that
    // segment, where checking segment ends alone would miss it.
    const AnimationCurve curve = MakeCurve({PolynomialKey(0, 1, 0, 2), PolynomialKey(0.4f, 2, 1, -3), PolynomialKey(1, -1, -1, 0)});
    const float scale = 1.5f;
    PolynomialCurve plain;
    ASSERT_TRUE(plain.BuildCurve(curve, scale));
    EXPECT_EQ(plain.timeValue, 0.4f);
    AnimationCurve copy = curve;
    // The step is 2^-5, exact in float, so the loop reaches t = 1 without drift.
    for (float t = 0.0f; t <= 1.0f; t += 0.03125f)
        EXPECT_NEAR(plain.Evaluate(t), copy.Evaluate(t) * scale, 1e-5f) << t;

    const NumericIntegrals numeric(curve, scale, 4000);
    PolynomialCurve once = plain;
    once.Integrate();
    // Starts again from the plain curve, since DoubleIntegrate does both integrations itself and
    // must not follow Integrate.
    PolynomialCurve twice = plain;
    twice.DoubleIntegrate();
    double lowest = 0.0;
    double highest = 0.0;
    for (int i = 0; i <= 40; ++i)
    {
        // Multiples of 1/40 land on every hundredth point of the 4000-step grid, so the oracle
        // needs no interpolation.
        const float t = 0.025f * static_cast<float>(i);
        EXPECT_NEAR(once.EvaluateIntegrated(t), numeric.Once(t), 2e-5) << t;
        EXPECT_NEAR(twice.EvaluateDoubleIntegrated(t), numeric.Twice(t), 2e-5) << t;
    }
    for (int i = 0; i <= 4000; ++i)
    {
        lowest = std::min(lowest, numeric.once[i]);
        highest = std::max(highest, numeric.once[i]);
    }
    const Vector2f exact = once.FindMinMaxIntegrated();
    EXPECT_NEAR(exact.x, lowest, 1e-4);
    EXPECT_NEAR(exact.y, highest, 1e-4);

    const Vector2f sampled = twice.FindMinMaxDoubleIntegrated();
    float sampledLow = 0.0f;
    float sampledHigh = 0.0f;
    // Repeats the 20 sample times, 0.05 to 1, with t = 0 covered by the starting zeros. The
    // expected range is therefore the sampled one, not the true extremes between samples.
    for (int i = 1; i <= 20; ++i)
    {
        const float v = twice.EvaluateDoubleIntegrated(0.05f * static_cast<float>(i));
        sampledLow = std::min(sampledLow, v);
        sampledHigh = std::max(sampledHigh, v);
    }
    EXPECT_NEAR(sampled.x, sampledLow, 1e-5f);
    EXPECT_NEAR(sampled.y, sampledHigh, 1e-5f);
}

TEST(PolynomialCurveTests, OptimizedStatusCountsSegments)
{
    EXPECT_EQ(OptimizedPolyCurve::GetStatus(AnimationCurve()), 0);
    AnimationCurve inner = MakeCurve({PolynomialKey(0.2f, 1, 0, 0), PolynomialKey(0.8f, 2, 0, 0)});
    EXPECT_EQ(OptimizedPolyCurve::GetStatus(inner), 0);
    inner.SetPreInfinity(2);
    EXPECT_EQ(OptimizedPolyCurve::GetStatus(inner), 1);
    // Restores the pre wrap mode so that the post wrap mode alone accounts for the next status.
    inner.SetPreInfinity(1);
    inner.SetPostInfinity(4);
    EXPECT_EQ(OptimizedPolyCurve::GetStatus(inner), 2);

    AnimationCurve nine;  // nine keys from 0 to 0.8: eight key segments plus a tail
    for (int i = 0; i < 9; ++i)
        nine.AddKey(PolynomialKey(0.1f * static_cast<float>(i), 0, 0, 0));
    EXPECT_EQ(OptimizedPolyCurve::GetStatus(nine), 3);
    // A key at 1 replaces the tail with a ninth key segment, so the count stays one too many.
    nine.AddKey(PolynomialKey(1.0f, 0, 0, 0));
    EXPECT_EQ(OptimizedPolyCurve::GetStatus(nine), 3);

    // Building a curve that does not fit is refused instead of writing past eight segments.
    OptimizedPolyCurve poly;
    EXPECT_FALSE(poly.BuildCurve(nine, 2.0f));
    EXPECT_EQ(poly.count, 1);
    EXPECT_EQ(poly.Evaluate(0.5f), 2.0f);
}

TEST(PolynomialCurveTests, TheSegmentTestClampsTimeBelowOne)
{
    // Two keys: segment 1 copies segment 0 and starts at 1; t = 1 must still end on the last
    // key, since the test takes min(t, 0.99999).
    PolynomialCurve ramp;
    ASSERT_TRUE(ramp.BuildCurve(MakeCurve({PolynomialKey(0, 0, 0, 1), PolynomialKey(1, 2, 1, 0)}), 1.0f));
    // The clamped time stays below the segment start of 1, so segment 0 is evaluated at the full u
    // = 1: -2 + 3 + 1 = 2. Segment 1, a copy starting at 1, would be evaluated at u = 0 and give
    // 0.
    EXPECT_FLOAT_EQ(ramp.Evaluate(1.0f), 2.0f);
    EXPECT_EQ(kFastFormLastTime, 0.99999f);
    uint32_t bits;
    // Comparing the bits pins the exact float, which the decimal comparison above cannot show.
    std::memcpy(&bits, &kFastFormLastTime, 4);
    EXPECT_EQ(bits, 0x3F7FFF58u);
    // Three keys: past 0.99999 the second segment extrapolates at the unclamped time.
    PolynomialCurve three;
    ASSERT_TRUE(three.BuildCurve(MakeCurve({PolynomialKey(0, 0, 0, 0), PolynomialKey(0.5f, 1, 0, 0), PolynomialKey(1, 0, -2, 0)}), 1.0f));
    const float* c = three.segments[1];
    // The second segment is (8, -8, 0, 1), which gives 1 at u = 1. Evaluating at the clamped time
    // instead would give nearly 0.
    const float u = 1.5f - 0.5f;
    EXPECT_FLOAT_EQ(three.Evaluate(1.5f), ((c[0] * u + c[1]) * u + c[2]) * u + c[3]);
}

TEST(PolynomialCurveTests, OptimizedFormMatchesTheCurveAndItsIntegrals)
{
    OptimizedPolyCurve empty;
    ASSERT_TRUE(empty.BuildCurve(AnimationCurve(), 3.0f));
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(empty.Evaluate(t), 3.0f);

    // Lead-in before 0.2 and a tail after 0.8 hold the end values.
    const AnimationCurve curve = MakeCurve({PolynomialKey(0.2f, 1, 0, 4), PolynomialKey(0.5f, 2, -2, 1), PolynomialKey(0.8f, 0.5f, 0, 0)});
    ASSERT_EQ(OptimizedPolyCurve::GetStatus(curve), 0);
    const float scale = 0.75f;
    OptimizedPolyCurve plain;
    ASSERT_TRUE(plain.BuildCurve(curve, scale));
    // One lead-in, two key segments and one tail, ending at 0.2, 0.5, 0.8 and 1.01.
    ASSERT_EQ(plain.count, 4);
    EXPECT_EQ(plain.timeValue[0], 0.2f);
    EXPECT_EQ(plain.timeValue[3], 1.01f);
    AnimationCurve copy = curve;
    for (float t = 0.0f; t <= 1.0f; t += 0.03125f)
        EXPECT_NEAR(plain.Evaluate(t), copy.EvaluateClamp(t) * scale, 1e-5f) << t;
    // The fixed 1 is not the held end value, which would be 0.5 * 0.75 = 0.375.
    EXPECT_EQ(plain.Evaluate(2.0f), 1.0f) << "past every end";

    const NumericIntegrals numeric(curve, scale, 4000);
    OptimizedPolyCurve once = plain;
    once.Integrate();
    OptimizedPolyCurve twice = plain;
    twice.DoubleIntegrate();
    for (int i = 0; i <= 40; ++i)
    {
        const float t = 0.025f * static_cast<float>(i);
        EXPECT_NEAR(once.EvaluateIntegrated(t), numeric.Once(t), 2e-5) << t;
        EXPECT_NEAR(twice.EvaluateDoubleIntegrated(t), numeric.Twice(t), 2e-5) << t;
    }
    // The integral of a positive curve rises monotonically: its maximum over the lifetime is
    // the value at 1, though the last segment runs on to 1.01.
    const Vector2f exact = once.FindMinMaxIntegrated();
    EXPECT_EQ(exact.x, 0.0f);
    EXPECT_NEAR(exact.y, once.EvaluateIntegrated(1.0f), 1e-6f);
    // The tail is a constant 0.375, so running on to 1.01 would add 0.00375, far more than the
    // tolerance above allows.
    EXPECT_LT(exact.y, once.EvaluateIntegrated(1.01f));

    // A dip below zero inside a segment is found at the derivative's root.
    const AnimationCurve dip = MakeCurve({PolynomialKey(0, -1, 0, 0), PolynomialKey(0.5f, 1, 0, 0), PolynomialKey(1, 1, 0, 0)});
    OptimizedPolyCurve dipping;
    ASSERT_TRUE(dipping.BuildCurve(dip, 1.0f));
    dipping.Integrate();
    const NumericIntegrals dipNumeric(dip, 1.0f, 4000);
    const double trueMin = *std::min_element(dipNumeric.once.begin(), dipNumeric.once.end());
    EXPECT_NEAR(dipping.FindMinMaxIntegrated().x, trueMin, 1e-4);
}

TEST(PolynomialCurveTests, ExtendMinMaxWidens)
{
    // One value lies below the starting range and one above it, so both bounds must move in a
    // single call, while 0.5 and 1 change nothing.
    const float values[4] = {3.0f, -2.0f, 0.5f, 1.0f};
    const Vector2f widened = ExtendMinMax(Vector2f(-1.0f, 1.0f), values);
    EXPECT_EQ(widened.x, -2.0f);
    EXPECT_EQ(widened.y, 3.0f);
}
