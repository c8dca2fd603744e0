/*
 * Drives the float, vector and quaternion curves through known keys and compares the results with
 * values computed independently, by hand or by putting the answer back into its equation. Most
 * float tests start from one shared three-key curve whose times, 0, 1 and 3, also fix the numbers
 * in the wrap and editing tests. The same sample is often taken through the cached, clamped and
 * uncached calls, because each reaches the segment by its own route. Where a cache matters, the
 * order of calls is part of the test: one call fills an interval and the next must either leave it
 * or find it discarded. Exact comparisons are kept for results that must be a stored value, and
 * tolerances for computed ones.
 */
#include "Runtime/Math/AnimationCurve.h"

#include "Runtime/Math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace
{
    constexpr float kInf = std::numeric_limits<float>::infinity();

    // Only the slopes are replaced, so the key keeps the constructor's unweighted mode and its
    // weights of 1/3. Tests that later set just weightedMode rely on those weights.
    Keyframe Key(float time, float value, float inSlope, float outSlope)
    {
        Keyframe k(time, value);
        k.inSlope = inSlope;
        k.outSlope = outSlope;
        return k;
    }

    // (0, 0, out 1), (1, 2, in -1, out 0.5), (3, 1): three Hermite segments of differing length.
    AnimationCurve MakeThreeKeyCurve()
    {
        AnimationCurve curve;
        // The slopes are per second, so a segment's duration scales them. At t = 2 the middle
        // segment has duration 2 and u = 0.5: the mean of 2 and 1 is 1.5, plus 2 * (0.5 - 0) / 8,
        // which gives 1.625. Changing a key here invalidates the literal tables in several tests.
        const Keyframe keys[] = {Key(0.0f, 0.0f, 0.0f, 1.0f), Key(1.0f, 2.0f, -1.0f, 0.5f), Key(3.0f, 1.0f, 0.0f, 0.0f)};
        curve.Assign(keys, keys + 3);
        return curve;
    }

    struct TimeValue { float t; float value; };
}

// Expected values in these tables come from a double-precision Python script that applies the
// textbook cubic Hermite basis (h00 = 2u^3 - 3u^2 + 1, ...) to the same keys, with repeat as
// begin + ((t - begin) mod range) and ping-pong as a triangle wave of period 2 * range.

TEST(AnimationCurveTests, HermiteSegmentsMatchIndependentValues)
{
    // The rows include each key time and points just before the keys at 1 and 3, where a wrong
    // choice of segment would show. Each evaluation path gets its own curve, so none can profit
    // from a cache filled by another.
    const TimeValue table[] = {{0, 0}, {0.25f, 0.5f}, {0.5f, 1.25f}, {0.999f, 2.000993f}, {1, 2}, {1.5f, 1.984375f}, {2, 1.625f}, {2.9f, 1.009625f}, {3, 1}};
    AnimationCurve cached = MakeThreeKeyCurve();
    AnimationCurve clamped = MakeThreeKeyCurve();
    AnimationCurve uncached = MakeThreeKeyCurve();
    for (const TimeValue& row : table)
    {
        EXPECT_NEAR(cached.Evaluate(row.t), row.value, 2e-6f) << row.t;
        EXPECT_NEAR(clamped.EvaluateClamp(row.t), row.value, 2e-6f) << row.t;
        EXPECT_NEAR(uncached.EvaluateWithoutCache(row.t), row.value, 2e-6f) << row.t;
    }
    // The same walk backwards exercises the backward hint search.
    for (int i = 8; i >= 0; --i)
        EXPECT_NEAR(cached.Evaluate(table[i].t), table[i].value, 2e-6f) << table[i].t;
}

TEST(AnimationCurveTests, WrapModesAtAndBeyondTheEnds)
{
    // The range is 3 seconds. In repeat, -0.5 maps to 2.5 and gives 1.203125, while in ping-pong
    // it reflects to 0.5 and gives 1.25. Time 3.0 must give the last key's 1 although 3 mod 3 is
    // 0, whereas -6.0 lands on the first key and gives 0.
    const TimeValue repeat[] = {{-0.5f, 1.203125f}, {-3.25f, 1.05664062f}, {3.0f, 1.0f}, {3.5f, 1.25f}, {7.25f, 2.05273438f}, {-6.0f, 0.0f}};
    // The period is 6 seconds: 10.0 reduces to 4, which folds back to 2 and gives 1.625. 4.75 and
    // 7.25 both arrive at 1.25, one on the falling half of the wave and one on the next rising
    // half.
    const TimeValue pingPong[] = {{-0.5f, 1.25f}, {-3.25f, 1.05664062f}, {3.5f, 1.203125f}, {4.75f, 2.05273438f}, {7.25f, 2.05273438f}, {10.0f, 1.625f}};

    AnimationCurve curve = MakeThreeKeyCurve();
    curve.SetPreInfinityInternal(kInternalWrapModeRepeat);
    curve.SetPostInfinityInternal(kInternalWrapModeRepeat);
    for (const TimeValue& row : repeat)
        EXPECT_NEAR(curve.Evaluate(row.t), row.value, 1e-5f) << "repeat " << row.t;
    for (const TimeValue& row : repeat)
        EXPECT_NEAR(curve.EvaluateWithoutCache(row.t), row.value, 1e-5f) << "repeat " << row.t;
    // Default behaves as repeat, through the uncached path.
    curve.SetPreInfinityInternal(kInternalWrapModeDefault);
    curve.SetPostInfinityInternal(kInternalWrapModeDefault);
    for (const TimeValue& row : repeat)
        EXPECT_NEAR(curve.Evaluate(row.t), row.value, 1e-5f) << "default " << row.t;

    curve.SetPreInfinityInternal(kInternalWrapModePingPong);
    curve.SetPostInfinityInternal(kInternalWrapModePingPong);
    for (const TimeValue& row : pingPong)
        EXPECT_NEAR(curve.Evaluate(row.t), row.value, 1e-5f) << "ping-pong " << row.t;

    curve.SetPreInfinityInternal(kInternalWrapModeClamp);
    curve.SetPostInfinityInternal(kInternalWrapModeClamp);
    // Clamped results are the stored end values, not the outcome of a polynomial, so they are
    // compared exactly.
    EXPECT_EQ(curve.Evaluate(-100.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(3.0f), 1.0f);
    EXPECT_EQ(curve.Evaluate(50.0f), 1.0f);
    // EvaluateClamp ignores the wrap modes.
    curve.SetPostInfinityInternal(kInternalWrapModeRepeat);
    // 3.5 would repeat to 0.5 and give 1.25, so an answer of 1 shows that the last value was held.
    EXPECT_EQ(curve.EvaluateClamp(3.5f), 1.0f);
    EXPECT_EQ(curve.EvaluateClamp(-0.5f), 0.0f);
}

// Outside the keys a clamped curve still fills the cache, with a constant over an interval, so
// that further samples out there can hit it.
TEST(AnimationCurveTests, ClampCachesCoverTheOutsideIntervals)
{
    AnimationCurve curve = MakeThreeKeyCurve();
    AnimationCurve::Cache cache;
    EXPECT_EQ(curve.Evaluate(-2.0f, &cache), 0.0f);
    // The interval starts 1000 seconds before the sampled time, -2 - 1000 = -1002, and ends at the
    // first key. The lower bound therefore depends on the time that caused the fill.
    EXPECT_EQ(cache.time, -1002.0f);
    EXPECT_EQ(cache.timeEnd, 0.0f);
    // 4.0 lies outside [-1002, 0), so the same cache must be refilled. After the last key the
    // constant holds without an upper bound.
    EXPECT_EQ(curve.Evaluate(4.0f, &cache), 1.0f);
    EXPECT_EQ(cache.time, 3.0f);
    EXPECT_EQ(cache.timeEnd, kInf);
}

// The end of the range is the delicate point, since segments are half-open and a plain modulo
// would send time 3 back to the first key's value of 0.
TEST(AnimationCurveTests, EveryPathGivesTheLastValueAtTheLastKeyTime)
{
    // Hermite and weighted last segments, every post wrap mode, a cold cache and one warmed
    // just before the end (its hint on the last segment).
    AnimationCurve weighted = MakeThreeKeyCurve();
    Keyframe keys[3] = {weighted.GetKey(0), weighted.GetKey(1), weighted.GetKey(2)};
    // The in-weight of the last key shapes the segment that ends there, so this turns only the
    // segment from 1 to 3 into a Bezier one.
    keys[2].weightedMode = kKeyframeWeightedIn;
    keys[2].inWeight = 0.2f;
    weighted.Assign(keys, keys + 3);
    for (bool weightedEnd : {false, true})
    {
        for (int mode : {kInternalWrapModeRepeat, kInternalWrapModeClamp, kInternalWrapModePingPong, kInternalWrapModeDefault})
        {
            AnimationCurve curve = weightedEnd ? weighted : MakeThreeKeyCurve();
            curve.SetPostInfinityInternal(mode);
            AnimationCurve::Cache cold;
            AnimationCurve::Cache warm;
            // This leaves the interval [1, 3) in the cache. Time 3.0 is just outside it, so the
            // next call has to miss and search again from the hint instead of extending the old
            // polynomial.
            curve.Evaluate(2.9f, &warm);
            EXPECT_EQ(curve.Evaluate(3.0f, &cold), 1.0f) << "mode " << mode << (weightedEnd ? " weighted" : "");
            EXPECT_EQ(curve.Evaluate(3.0f, &warm), 1.0f) << "mode " << mode << (weightedEnd ? " weighted" : "");
            EXPECT_EQ(curve.EvaluateClamp(3.0f), 1.0f) << "mode " << mode << (weightedEnd ? " weighted" : "");
            EXPECT_EQ(curve.EvaluateWithoutCache(3.0f), 1.0f) << "mode " << mode << (weightedEnd ? " weighted" : "");
        }
    }
}

// With no keys there is nothing to interpolate or wrap into, and with one key the range has zero
// length. Both must be answered without dividing by a duration.
TEST(AnimationCurveTests, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(empty.EvaluateWithoutCache(0.5f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(0.5f), 0.0f);
    // The empty range is inverted, with its start above its end, so code that compares the two
    // bounds can recognise it.
    EXPECT_EQ(empty.GetRange().first, kInf);
    EXPECT_EQ(empty.GetRange().second, -kInf);

    AnimationCurve single;
    // The slopes of 3 must have no effect: a lone key forms no segment, and its value holds at
    // every time in each wrap mode.
    single.AddKey(Key(2.0f, 7.0f, 3.0f, 3.0f));
    for (int mode : {kInternalWrapModePingPong, kInternalWrapModeRepeat, kInternalWrapModeClamp, kInternalWrapModeDefault})
    {
        single.SetPreInfinityInternal(mode);
        single.SetPostInfinityInternal(mode);
        for (float t : {-10.0f, 2.0f, 2.5f, 100.0f})
        {
            EXPECT_EQ(single.Evaluate(t), 7.0f);
            EXPECT_EQ(single.EvaluateClamp(t), 7.0f);
        }
    }
}

// Evaluation trusts a cached interval without looking at the keys, so every operation that changes
// keys or wrap modes has to invalidate the cache. The steps build on one another and their order
// matters.
TEST(AnimationCurveTests, CacheFollowsKeyEdits)
{
    // Each edit lands inside the interval the cache holds; a stale cache would keep answering
    // with the old polynomial.
    AnimationCurve curve = MakeThreeKeyCurve();
    const float before = curve.Evaluate(0.5f);
    EXPECT_NEAR(before, 1.25f, 1e-6f);
    // The new key goes between the keys at 0 and 1, hence index 1. It sits exactly at the time
    // just sampled, so the old cached polynomial would still answer 1.25.
    ASSERT_EQ(curve.AddKey(Key(0.5f, 10.0f, 0.0f, 0.0f)), 1);
    EXPECT_EQ(curve.Evaluate(0.5f), 10.0f);
    EXPECT_EQ(curve.EvaluateClamp(0.5f), 10.0f);

    // Erasing [1, 2) removes only the inserted key. The value returns to 1.25 because neither the
    // insertion nor the removal alters the slopes of the neighbours.
    ASSERT_TRUE(curve.EraseKeys(1, 2));
    EXPECT_NEAR(curve.Evaluate(0.5f), 1.25f, 1e-6f);

    curve.ScaleTime(2.0f);  // (0, 0, out 0.5), (2, 2, in -0.5, out 0.25), (6, 1)
    // Doubling the times while halving the slopes keeps the shape: time 1 now shows what 0.5 did,
    // and time 4 what 2 did.
    EXPECT_NEAR(curve.Evaluate(1.0f), 1.25f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(4.0f), 1.625f, 1e-6f);

    // The argument uses the script numbering, where 2 means repeat, while the stored value becomes
    // 1. The range is now 6 seconds, so 7 - 6 = 1.
    curve.SetPostInfinity(2);  // repeat: 7 wraps to 1, and the cache holds the repeated segment
    EXPECT_NEAR(curve.Evaluate(7.0f), 1.25f, 1e-6f);
    curve.SetPostInfinity(1);  // clamp
    EXPECT_EQ(curve.Evaluate(7.0f), 1.0f);

    const Keyframe replacement[] = {Key(0.0f, 5.0f, 0.0f, 0.0f), Key(10.0f, 5.0f, 0.0f, 0.0f)};
    // This refills the cache with the segment from 2 to 6 just before the keys are replaced. If
    // Assign kept it, the next call would return 1.625 instead of 5.
    curve.Evaluate(4.0f);
    curve.Assign(replacement, replacement + 2);
    EXPECT_EQ(curve.Evaluate(4.0f), 5.0f);

    curve.SetAllLinear();
    EXPECT_EQ(curve.Evaluate(5.0f), 5.0f);
}

// Callers may pass the same cache to different curves, so the index in it is only a hint and must
// be checked against the key count before it is used.
TEST(AnimationCurveTests, ForeignCacheHintIsSafe)
{
    // A cache filled by a longer curve carries an index past this curve's keys.
    AnimationCurve longCurve;
    for (int i = 0; i < 10; ++i)
        longCurve.AddKey(Key(static_cast<float>(i), static_cast<float>(i), 1.0f, 1.0f));
    AnimationCurve::Cache cache;
    longCurve.Evaluate(8.5f, &cache);
    EXPECT_EQ(cache.index, 8);
    AnimationCurve shortCurve = MakeThreeKeyCurve();
    // Setting only the start time to +infinity makes every lookup miss, as Invalidate does, but
    // keeps index 8. The search on a three-key curve then has to begin from an index that it does
    // not have.
    cache.time = kInf;
    EXPECT_NEAR(shortCurve.Evaluate(2.0f, &cache), 1.625f, 1e-6f);
}

TEST(AnimationCurveTests, SteppedAndCoincidentKeys)
{
    AnimationCurve stepped;
    // The infinite out-slope holds 1 over the whole of [0, 1), and the value jumps to 5 exactly at
    // the second key. The results are exact because nothing is interpolated.
    const Keyframe keys[] = {Key(0.0f, 1.0f, 0.0f, kInf), Key(1.0f, 5.0f, 0.0f, 0.0f)};
    stepped.Assign(keys, keys + 2);
    EXPECT_EQ(stepped.Evaluate(0.0f), 1.0f);
    EXPECT_EQ(stepped.Evaluate(0.999f), 1.0f);
    EXPECT_EQ(stepped.EvaluateWithoutCache(0.999f), 1.0f);
    EXPECT_EQ(stepped.EvaluateClamp(1.0f), 5.0f);

    // Equal times: the pair evaluation holds the left value; the cache uses dx = 0.0001.
    const Keyframe a = Key(1.0f, 3.0f, 0.0f, 2.0f);
    const Keyframe b = Key(1.0f, 8.0f, 0.0f, 0.0f);
    // The duration is zero here, so normalising the time would divide zero by zero. Holding the
    // left value avoids that.
    EXPECT_EQ(InterpolateKeyframe(a, b, 1.0f), 3.0f);
    AnimationCurve pair;
    ASSERT_EQ(pair.AddKey(a), 0);
    ASSERT_EQ(pair.AddKey(b), -1) << "a key at an existing time is refused";
    ASSERT_EQ(pair.GetKeyCount(), 1);
}

TEST(AnimationCurveTests, ZeroLengthRangeDoesNotMakeNaN)
{
    // Every key at one time with repeat: the wrap would divide by a zero range.
    AnimationCurve curve;
    // Assign accepts equal times, which AddKey refuses, so it is the way to build a curve with
    // several keys and a range of zero length.
    Keyframe keys[] = {Key(1.0f, 4.0f, 0.0f, 0.0f), Key(1.0f, 6.0f, 0.0f, 0.0f)};
    curve.Assign(keys, keys + 2);
    for (int mode : {kInternalWrapModeRepeat, kInternalWrapModePingPong, kInternalWrapModeDefault})
    {
        curve.SetPreInfinityInternal(mode);
        curve.SetPostInfinityInternal(mode);
        for (float t : {0.0f, 1.0f, 2.5f})
        {
            EXPECT_FALSE(std::isnan(curve.Evaluate(t))) << mode << " " << t;
            EXPECT_FALSE(std::isnan(curve.WrapTime(t))) << mode << " " << t;
        }
    }
}

TEST(AnimationCurveTests, WeightedSegmentsMatchIndependentBezier)
{
    // Python reference: the cubic Bezier through (t0, y0), (t0 + w1 dx, y0 + w1 dx m1),
    // (t1 - w2 dx, y1 - w2 dx m2), (t1, y1), solved for x(s) = t by bisection in double.
    AnimationCurve curve;
    // With a duration of 2, the inner control points are (1.2, 2.4) from weight 0.6 and slope 2,
    // and (1.8, 1.2) from weight 0.1 and slope -1. Time is not linear in the curve parameter, so
    // the parameter must be solved for first.
    Keyframe left = Key(0.0f, 0.0f, 0.0f, 2.0f);
    left.weightedMode = kKeyframeWeightedOut;
    left.outWeight = 0.6f;
    Keyframe right = Key(2.0f, 1.0f, -1.0f, 0.0f);
    right.weightedMode = kKeyframeWeightedIn;
    right.inWeight = 0.1f;
    curve.AddKey(left);
    curve.AddKey(right);
    EXPECT_TRUE(curve.HasWeightedKeys());
    const TimeValue table[] = {{0, 0}, {0.1f, 0.194378988f}, {0.5f, 0.852281824f}, {1.0f, 1.36571888f}, {1.37f, 1.47535824f}, {1.9f, 1.12018561f}, {2.0f, 1}};
    for (const TimeValue& row : table)
        EXPECT_NEAR(curve.Evaluate(row.t), row.value, 1e-4f) << row.t;

    // Only the left side weighted: the right side's weight is 1/3 whatever it stores.
    AnimationCurve oneSided;
    // The stored in-weight stays at 0.1, so a result that used it in spite of the mode would
    // differ from the expected numbers.
    right.weightedMode = kKeyframeWeightedNone;
    oneSided.AddKey(left);
    oneSided.AddKey(right);
    EXPECT_NEAR(oneSided.Evaluate(0.3f), 0.575566926f, 1e-4f);
    // With the right weight at 1/3, the inner control points are (1.2, 2.4) and (1.333, 1.667). At
    // parameter 0.5 the time is 1.2 and the value is 0.9 + 0.625 + 0.125 = 1.65.
    EXPECT_NEAR(oneSided.Evaluate(1.2f), 1.65f, 1e-4f);
}

// Solving the cubic in the usual way divides by its leading coefficient, so a value near zero
// magnifies rounding errors. These segments sit close to the point where the equation becomes
// quadratic, on both sides of it.
TEST(AnimationCurveTests, NearlyQuadraticWeightedSegmentsKeepTheirPrecision)
{
    // Weights whose sum is near 2/3 make the cubic term of x(s) nearly zero (a = 3 w1 + 3 w2 - 2
    // from 0.0021 down to 0.0007, and -0.0011). Reference: the same Bezier as above with the
    // keys taken as these floats, x(s) = u solved by bisection in double.
    const auto weighted = [](Keyframe left, float outWeight, Keyframe right, float inWeight) {
        // The keys are taken by value, so the changes stay in the returned pair. The right key's
        // out-weight is never used, as no segment follows it.
        left.weightedMode = kKeyframeWeightedOut;
        left.outWeight = outWeight;
        right.weightedMode = kKeyframeWeightedBoth;
        right.inWeight = inWeight;
        return std::make_pair(left, right);
    };
    const std::pair<Keyframe, Keyframe> segments[] = {
        weighted(Key(1.06507015f, -2.94172072f, 0.0f, 2.56231785f), 0.575582623f, Key(2.82356024f, 3.833148f, -3.31758928f, 0.0f), 0.0917779207f),
        weighted(Key(0.0f, 0.0f, 0.0f, 1.5f), 0.5f, Key(1.0f, 1.0f, -2.0f, 0.0f), 0.1669f),
        weighted(Key(0.0f, 1.0f, 0.0f, -3.0f), 0.2f, Key(2.0f, -1.0f, 0.5f, 0.0f), 0.4663f),
        weighted(Key(-1.0f, 2.0f, 0.0f, 4.0f), 0.65f, Key(0.5f, -2.0f, 1.0f, 0.0f), 0.0171f),
    };
    // Row i belongs to segment i above, so the two tables must keep the same order and length.
    const TimeValue samples[][4] = {
        {{1.3f, -2.28164552f}, {2.0f, 0.375444379f}, {2.42922306f, 2.4408681f}, {2.7f, 3.67158437f}},
        {{0.1f, 0.150935998f}, {0.4f, 0.602610341f}, {0.7f, 0.988970393f}, {0.95f, 1.0691662f}},
        {{0.3f, 0.223722535f}, {0.9f, -0.738454359f}, {1.5f, -1.09091852f}, {1.9f, -1.04382478f}},
        {{-0.8f, 2.65770454f}, {-0.3f, 2.94036386f}, {0.1f, 1.48847792f}, {0.4f, -0.92155102f}},
    };
    for (int i = 0; i < 4; ++i)
    {
        AnimationCurve curve;
        curve.AddKey(segments[i].first);
        curve.AddKey(segments[i].second);
        // The tolerance scales with the change in value across the segment. The third segment goes
        // from 1 to -1, a range of 2, and so allows an error of 2e-4.
        const float range = std::fabs(segments[i].second.value - segments[i].first.value);
        for (const TimeValue& row : samples[i])
            EXPECT_NEAR(curve.Evaluate(row.t), row.value, 1e-4f * range) << "segment " << i << " at " << row.t;
    }
}

// Weights of 1/3 place the inner control points at one and two thirds of the duration, which makes
// time linear in the parameter. The Bezier form is then the same cubic as the Hermite one,
// although the mode bits select the weighted calculation.
TEST(AnimationCurveTests, WeightsOfOneThirdEvaluateAsHermite)
{
    AnimationCurve hermite = MakeThreeKeyCurve();
    AnimationCurve weighted = MakeThreeKeyCurve();
    Keyframe keys[3];
    for (int i = 0; i < 3; ++i)
    {
        keys[i] = weighted.GetKey(i);
        keys[i].weightedMode = kKeyframeWeightedBoth;
    }
    weighted.Assign(keys, keys + 3);
    // The step of 0.125 is exact in binary, so the loop reaches 3.0 without drift and includes the
    // last key.
    for (float t = 0.0f; t <= 3.0f; t += 0.125f)
        EXPECT_NEAR(weighted.Evaluate(t), hermite.Evaluate(t), 1e-5f) << t;
}

TEST(AnimationCurveTests, VectorAndQuaternionCurvesWorkPerComponent)
{
    AnimationCurveVec3 vec;
    KeyframeTpl<Vector3f> a(0.0f, Vector3f(0.0f, 1.0f, 2.0f));
    KeyframeTpl<Vector3f> b(1.0f, Vector3f(2.0f, 1.0f, 0.0f));
    // An infinite slope in one component must stay out of that component's arithmetic, where it
    // would give an infinite result, and must leave x and z interpolating as usual.
    a.outSlope = Vector3f(1.0f, kInf, 0.0f);  // y stepped
    b.inSlope = Vector3f(-1.0f, 0.0f, 0.0f);
    vec.AddKey(a);
    vec.AddKey(b);
    // x: the Hermite segment (0, 0, out 1) -> (1, 2, in -1) at 0.5 is 1.25 (see the float table).
    // z: 2 -> 0 with flat tangents is 1 at the midpoint.
    EXPECT_PRED_FORMAT3(Vector3Near, Vector3f(1.25f, 1.0f, 1.0f), vec.Evaluate(0.5f), 1e-6f);
    EXPECT_PRED_FORMAT3(Vector3Near, Vector3f(1.25f, 1.0f, 1.0f), vec.EvaluateWithoutCache(0.5f), 1e-6f);

    AnimationCurveQuat quat;
    KeyframeTpl<Quaternionf> qa(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    KeyframeTpl<Quaternionf> qb(1.0f, Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    quat.AddKey(qa);
    quat.AddKey(qb);
    // Each component is averaged on its own, so the result has a length of about 0.707. A caller
    // that needs a rotation has to normalise it.
    const Quaternionf mid = quat.Evaluate(0.5f);
    EXPECT_PRED_FORMAT3(QuaternionNear, Quaternionf(0.0f, 0.5f, 0.0f, 0.5f), mid, 1e-6f) << "not normalised";
    // One stepped component holds the whole quaternion.
    qa.outSlope = Quaternionf(0.0f, 0.0f, kInf, 0.0f);
    // The infinite slope is in z, which is 0 in both keys. The effect therefore shows in y and w,
    // which stay at 0 and 1 instead of moving to 0.5, unlike the vector case where only the
    // stepped component holds.
    AnimationCurveQuat steppedQuat;
    steppedQuat.AddKey(qa);
    steppedQuat.AddKey(qb);
    EXPECT_PRED_FORMAT3(QuaternionNear, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), steppedQuat.Evaluate(0.5f), 0.0f);
    EXPECT_PRED_FORMAT3(QuaternionNear, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), steppedQuat.EvaluateWithoutCache(0.5f), 0.0f);
}

TEST(AnimationCurveTests, ScriptingWrapModeNumbering)
{
    // Numbers outside the known set, including negative ones, fall back to the stored clamp mode,
    // 2.
    const int setTable[][2] = {{0, 3}, {1, 2}, {2, 1}, {3, 2}, {4, 0}, {5, 2}, {-1, 2}, {8, 2}};
    for (const auto& row : setTable)
        EXPECT_EQ(ScriptingWrapModeToInternal(row[0]), row[1]) << row[0];
    const int getTable[][2] = {{0, 4}, {1, 2}, {2, 8}, {3, 0}, {7, 8}};
    for (const auto& row : getTable)
        EXPECT_EQ(InternalWrapModeToScripting(row[0]), row[1]) << row[0];

    AnimationCurve curve;
    // Setting and reading back need not return the same number. Script modes 1 and 3 are both
    // stored as 2, which reads back as 8, so the value here is 8 before and after the call with 1.
    EXPECT_EQ(curve.GetPreInfinity(), 8);
    curve.SetPreInfinity(1);
    EXPECT_EQ(curve.GetPreInfinity(), 8);
    curve.SetPostInfinity(0);
    EXPECT_EQ(curve.GetPostInfinity(), 0);
    EXPECT_EQ(curve.GetPostInfinityInternal(), kInternalWrapModeDefault);
}

TEST(AnimationCurveTests, ScriptSurfaceCreateGetKeyAndEquals)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The input is unsorted and holds a NaN time and an infinite value. Two keys share time 1, but
    // the infinite one is dropped, so the result does not depend on how an unstable sort orders
    // them.
    const Keyframe keys[] = {Key(2.0f, 1.0f, 0.0f, 0.0f), Key(nan, 1.0f, 0.0f, 0.0f), Key(0.0f, 3.0f, 0.0f, 0.0f), Key(1.0f, kInf, 0.0f, 0.0f), Key(1.0f, 2.0f, 0.0f, 0.0f)};
    AnimationCurve* curve = AnimationCurve::Create(keys, 5);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetKeyCount(), 3) << "non-finite keys are dropped";
    EXPECT_EQ(curve->GetKey(0).time, 0.0f);
    EXPECT_EQ(curve->GetKey(1).time, 1.0f);
    EXPECT_EQ(curve->GetKey(2).time, 2.0f);
    EXPECT_EQ(curve->GetPreInfinityInternal(), kInternalWrapModeClamp);
    EXPECT_EQ(curve->GetRotationOrder(), 4);
    // The curve object and its key array have separate memory labels: the array keeps the dynamic
    // array's own label even though Create allocates the curve itself elsewhere.
    EXPECT_EQ(curve->GetKeys().get_memory_label().identifier, kMemDynamicArray.identifier);

    bool valid = true;
    // Index 3 is one past the last of three keys. The returned key is a filler, so callers must
    // look at the flag and not at the key's contents.
    const Keyframe outside = curve->GetKey(3, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(outside.time, 0.0f);
    EXPECT_EQ(outside.value, 0.0f);
    EXPECT_EQ(outside.inWeight, 1.0f / 3.0f);
    curve->GetKey(-1, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(curve->GetKey(1, valid).value, 2.0f);
    EXPECT_TRUE(valid);

    AnimationCurve* copy = AnimationCurve::Create(curve->GetKeys().data(), curve->GetKeyCount());
    EXPECT_TRUE(AnimationCurve::Equals(curve, copy));
    EXPECT_TRUE(AnimationCurve::Equals(curve, curve));
    EXPECT_FALSE(AnimationCurve::Equals(curve, nullptr));
    EXPECT_FALSE(AnimationCurve::Equals(nullptr, copy));
    // The keys still match, so only the wrap mode, now repeat instead of clamp, can make the
    // comparison fail.
    copy->SetPostInfinity(2);
    EXPECT_FALSE(AnimationCurve::Equals(curve, copy));
    // An end past the last key is refused outright and not shortened to fit, and a reversed range
    // is refused too. The key count checked below proves that nothing was removed.
    EXPECT_FALSE(curve->EraseKeys(2, 5));
    EXPECT_FALSE(curve->EraseKeys(2, 1));
    EXPECT_EQ(curve->GetKeyCount(), 3);
    // Each curve from Create has to be released through Destroy, which also accepts null.
    AnimationCurve::Destroy(copy);
    AnimationCurve::Destroy(curve);
    AnimationCurve::Destroy(nullptr);
}

TEST(AnimationCurveTests, AssignFromItsOwnKeys)
{
    AnimationCurve curve = MakeThreeKeyCurve();
    // The source range lies inside the array being replaced, so Assign may not clear or reallocate
    // that array before it has read the keys.
    curve.Assign(curve.GetKeys().data() + 1, curve.GetKeys().data() + 3);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).time, 1.0f);
    EXPECT_EQ(curve.GetKey(1).value, 1.0f);
}

TEST(AnimationCurveTests, WeightedToSampled)
{
    AnimationCurve plain = MakeThreeKeyCurve();
    AnimationCurve destination;
    // A refused conversion leaves the destination untouched. That is also what lets the same
    // object, still empty, serve the successful conversion below.
    EXPECT_FALSE(ConvertWeightedToSampled(plain, destination, 30.0f));
    EXPECT_EQ(destination.GetKeyCount(), 0);

    // Keys at 0, 1, 3 with the middle segment weighted: key 0 copied, samples at 1.25 .. 2.75
    // (rate 4), key 2 closes it.
    AnimationCurve source = MakeThreeKeyCurve();
    Keyframe keys[3] = {source.GetKey(0), source.GetKey(1), source.GetKey(2)};
    keys[1].weightedMode = kKeyframeWeightedOut;
    keys[1].outWeight = 0.5f;
    source.Assign(keys, keys + 3);
    ASSERT_TRUE(ConvertWeightedToSampled(source, destination, 4.0f));
    // At a rate of 4 the step is 0.25 seconds, which puts seven samples strictly between 1 and 3.
    // With the three original keys this makes ten.
    ASSERT_EQ(destination.GetKeyCount(), 3 + 7);
    EXPECT_FALSE(destination.HasWeightedKeys());
    EXPECT_EQ(destination.GetKey(0).outSlope, 1.0f) << "the unweighted first segment is kept";
    EXPECT_EQ(destination.GetKey(1).inSlope, -1.0f) << "key i keeps its in-slope";
    for (int i = 2; i <= 8; ++i)
    {
        const Keyframe& k = destination.GetKey(i);
        EXPECT_EQ(k.time, 1.0f + 0.25f * static_cast<float>(i - 1));
        // The samples are compared exactly because they must be values of the source curve itself,
        // not an approximation of it.
        EXPECT_EQ(k.value, source.EvaluateWithoutCache(k.time));
    }
    // This covers the eight linear pieces from the key at 1 to the closing key at 3. Key 1 keeps
    // its old in-slope but has its out-slope replaced, since a straight piece begins there.
    for (int i = 1; i < 9; ++i)
    {
        const Keyframe& a = destination.GetKey(i);
        const Keyframe& b = destination.GetKey(i + 1);
        const float secant = (b.value - a.value) / (b.time - a.time);
        EXPECT_EQ(a.outSlope, secant) << i;
        EXPECT_EQ(b.inSlope, secant) << i;
    }
    // Linear between samples: the midpoint of two samples is their mean.
    const float t = 1.125f;
    // When both end slopes equal the secant, the Hermite cubic reduces to a straight line. 1.125
    // is halfway between the samples at 1 and 1.25.
    EXPECT_NEAR(destination.Evaluate(t), 0.5f * (destination.GetKey(1).value + destination.GetKey(2).value), 1e-5f);
}

TEST(AnimationCurveTests, FindBezierParameterBranches)
{
    // Linear (weights 1/3): s = x. Quadratic: a = 0 with b != 0. Cubic with three real roots.
    EXPECT_NEAR(FindBezierParameter(0.3f, 1.0f / 3.0f, 2.0f / 3.0f), 0.3f, 1e-6f);
    for (float p1 : {0.1f, 0.6f, 0.9f})
    {
        for (float p2 : {0.05f, 0.5f, 0.95f})
        {
            for (float x : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f})
            {
                // The weights are mixed so that the control points also occur in reverse order, as
                // with 0.9 and 0.05. Putting s back into the cubic checks each root without a
                // table of expected parameters.
                const float s = FindBezierParameter(x, p1, p2);
                const float r = 1.0f - s;
                const float back = 3.0f * r * r * s * p1 + 3.0f * r * s * s * p2 + s * s * s;
                EXPECT_NEAR(back, x, 2e-4f) << p1 << " " << p2 << " " << x;
            }
        }
    }
}

TEST(AnimationCurveTests, WeightedCurvesGiveEachKeysValueAtItsTime)
{
    // 40,000 random six-key curves with weighted tangents on both sides: 200,000 weight pairs.
    // At a key's own time the curve is the key's value (the parameter is 0 or 1 there), fresh
    // and cached, whatever the weights.
    std::mt19937 random(20270103);
    // A gap of at least 0.01 keeps the times rising and distinct, so AddKey never refuses a key
    // and index k is the k-th key made. The seed is fixed, but the distributions and the order in
    // which arguments are evaluated depend on the toolchain, so a reported curve number can only
    // be reproduced with the same one.
    std::uniform_real_distribution<float> weight(0.0f, 1.0f), value(-2.0f, 2.0f), slope(-5.0f, 5.0f), gap(0.01f, 2.0f);
    double worst = 0.0;
    int misses = 0;
    for (int n = 0; n < 40000; ++n)
    {
        AnimationCurve curve;
        float time = value(random);
        for (int k = 0; k < 6; ++k)
        {
            Keyframe key = Key(time, value(random), slope(random), slope(random));
            key.weightedMode = kKeyframeWeightedBoth;
            key.inWeight = weight(random);
            key.outWeight = weight(random);
            curve.AddKey(key);
            time += gap(random);
        }
        for (int k = 0; k < 6; ++k)
        {
            const Keyframe& key = curve.GetKey(k);
            // The uncached call runs first. The cached call for the previous key left an interval
            // that ends at this key's time, so the lookup must move on to the next segment.
            for (const float got : {curve.EvaluateWithoutCache(key.time), curve.Evaluate(key.time)})
            {
                // The error is relative to the key's value, and the tiny lower bound keeps a value
                // of zero from causing a division by zero.
                const double error = std::fabs(double(got) - double(key.value)) / std::max(std::fabs(double(key.value)), 1e-30);
                worst = std::max(worst, error);
                // The counter rises only when the error is too large, because the second condition
                // is evaluated after the first. All misses are counted, but only the first three
                // are printed.
                if (error > 1e-6 && ++misses <= 3)
                    ADD_FAILURE() << "curve " << n << " key " << k << " (" << key.time << ", " << key.value << ") evaluates to " << got;
            }
        }
    }
    EXPECT_EQ(misses, 0);
    RecordProperty("worst_relative_key_error", std::to_string(worst));
}
