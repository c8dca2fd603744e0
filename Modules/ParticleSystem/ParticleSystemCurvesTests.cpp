/*
 * Checks curve values, ranges and the stored form against numbers worked by hand or recomputed in
 * double. CurveOf follows the order that callers need: Reset, then the keys, then BuildCurves,
 * because setting keys alone leaves the fast form and its flag stale. The transfer tests store a
 * value, patch its bytes where a case needs it, and read it back through the checked reader, the
 * streamed one or both. Their byte offsets depend on the layout that TheStoredLayoutAndItsTypeTree
 * pins down, so a change of layout has to be carried into them as well.
 */
#include "Modules/ParticleSystem/ParticleSystemCurves.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // The weight fields stay as the Keyframe constructor leaves them. With the default slopes of
    // 0, two keys of equal value make a flat line and two different ones an eased step.
    Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
    {
        Keyframe key(time, value);
        key.inSlope = inSlope;
        key.outSlope = outSlope;
        return key;
    }

    // Replaces the keys only. The fast form and its flag still describe the old keys until
    // BuildCurves runs; an empty list passes an empty range.
    void SetKeys(AnimationCurve& curve, std::vector<Keyframe> keys)
    {
        curve.Assign(keys.data(), keys.data() + keys.size());
    }

    // The Hermite segment worked in double from the key fields, as a reference for the fast form.
    void ReferenceSegment(const Keyframe& l, const Keyframe& r, double out[4])
    {
        // The lower bound on the key distance keeps the divisions below finite when two keys share
        // a time.
        const double dt = std::max(double(r.time) - l.time, 1e-4);
        const double dv = double(r.value) - l.value;
        // Coefficients run from the cubic term down to the constant, in time since the left key,
        // which is the order Cubic reads them in.
        out[0] = (l.outSlope * dt + r.inSlope * dt - 2.0 * dv) / (dt * dt * dt);
        out[1] = (3.0 * dv - 2.0 * l.outSlope * dt - r.inSlope * dt) / (dt * dt);
        out[2] = l.outSlope;
        out[3] = l.value;
    }

    double Cubic(const double c[4], double u) { return ((c[0] * u + c[1]) * u + c[2]) * u + c[3]; }

    // Key lists that the mode does not use are ignored, so a constant mode can pass an empty list
    // and mode 1 can be given min keys without effect.
    MinMaxCurve CurveOf(int mode, float scalar, std::vector<Keyframe> maxKeys, std::vector<Keyframe> minKeys = {})
    {
        MinMaxCurve curve(kMemParticles);
        // Reset comes first because it overwrites the curves with ramps; the keys set afterwards
        // replace those.
        curve.Reset(mode, scalar);
        if (MinMaxCurve::UsesMaxCurve(mode))
            SetKeys(curve.EditMaxCurve().curve, maxKeys);
        if (MinMaxCurve::UsesMinCurve(mode))
            SetKeys(curve.EditMinCurve().curve, minKeys);
        curve.BuildCurves();
        return curve;
    }

    // Stands in for a module with one curve field, so the tests go through
    // TransferMinMaxCurveField and its closing rebuild.
    struct CurveHolder
    {
        MinMaxCurve curve {kMemParticles};
        static const char* GetTypeString() { return "CurveHolder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { TransferMinMaxCurveField(curve, "m_Curve", transfer); }
    };

    // The layout of version 1: the constants of mode 3 lived in the curves' first keys.
    struct OldMinMaxCurve
    {
        uint16_t state = kModeRandomBetweenScalars;
        float scalar = 2.0f;
        AnimationCurve maxCurve;
        AnimationCurve minCurve;
        // The same type name as the current class, so the stored tree describes a MinMaxCurve of
        // version 1.
        static const char* GetTypeString() { return "MinMaxCurve"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(state, "minMaxState");
            transfer.Align();
            transfer.Transfer(scalar, "scalar");
            transfer.Transfer(maxCurve, "maxCurve");
            // No minScalar is stored, so in mode 3 both constants have to come from the first keys
            // and scalar.
            transfer.Transfer(minCurve, "minCurve");
        }
    };

    // Compares exactly and without tolerance: the keys and scalar are stored as they are and the
    // forms rebuilt from them, so even the evaluated floats must agree.
    void ExpectSameCurve(const MinMaxCurve& a, const MinMaxCurve& b, const char* kind)
    {
        EXPECT_EQ(a.minMaxState, b.minMaxState) << kind;
        EXPECT_EQ(a.scalar, b.scalar) << kind;
        EXPECT_EQ(a.minScalar, b.minScalar) << kind;
        EXPECT_EQ(a.IsFastForm(), b.IsFastForm()) << kind;
        if (MinMaxCurve::UsesMaxCurve(a.minMaxState))
            EXPECT_TRUE(a.GetMaxRecord()->curve == b.GetMaxRecord()->curve) << kind;
        if (MinMaxCurve::UsesMinCurve(a.minMaxState))
            EXPECT_TRUE(a.GetMinRecord()->curve == b.GetMinRecord()->curve) << kind;
        // r = 0.25 mixes both curves in mode 2, so a wrong min curve shows up here too.
        for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
            EXPECT_EQ(a.Evaluate(t, 0.25f), b.Evaluate(t, 0.25f)) << kind << " at " << t;
    }
}

// ---- fast form ------------------------------------------------------------------------------

TEST(ParticleSystemCurvesTests, TheFastFormQualifiesOnlyShortUnweightedCurvesFromZeroToOne)
{
    // Only the weighted flag sets this key apart; its time and value would otherwise fit.
    Keyframe weighted = Key(1.0f, 1.0f);
    weighted.weightedMode = kKeyframeWeightedIn;
    struct Case
    {
        const char* name;
        std::vector<Keyframe> keys;
        bool fast;
    };
    // The cases probe each condition by itself: the end times and their tolerance, the number of
    // keys, and weights. One key or none has no segment to fit, so its time does not matter.
    const Case cases[] = {
        {"three keys 0, 0.5, 1", {Key(0, 0), Key(0.5f, 1), Key(1, 0)}, true},
        {"ends within 1e-4", {Key(0.00009f, 0), Key(0.99991f, 1)}, true},
        {"first key at 0.2", {Key(0.2f, 0), Key(1, 1)}, false},
        {"last key at 0.9", {Key(0, 0), Key(0.9f, 1)}, false},
        {"four keys", {Key(0, 0), Key(0.3f, 1), Key(0.6f, 0), Key(1, 1)}, false},
        {"a weighted key", {Key(0, 0), weighted}, false},
        {"one key anywhere", {Key(0.4f, 3)}, true},
        {"no keys", {}, true},
    };
    for (const Case& c : cases)
    {
        MinMaxCurve curve = CurveOf(kModeCurve, 2.0f, c.keys);
        // CurveOf has already built once; this second build supplies the return value to compare
        // with the flag.
        EXPECT_EQ(c.fast, curve.BuildCurves()) << c.name;
        EXPECT_EQ(c.fast, curve.IsFastForm()) << c.name << ": the flag follows the build";
        // A value that cannot be fast-formed still evaluates, through its keys.
        if (!c.fast)
            EXPECT_FLOAT_EQ(curve.GetMaxRecord()->curve.Evaluate(0.95f) * 2.0f, curve.Evaluate(0.95f, 0.0f)) << c.name;
    }
    // The flag clears when a fitting curve stops fitting.
    MinMaxCurve curve = CurveOf(kModeCurve, 1.0f, {Key(0, 0), Key(1, 1)});
    // Without a set flag to begin with, the two checks at the end would prove nothing.
    ASSERT_TRUE(curve.IsFastForm());
    // This leaves the flag set; it is the following BuildCurves that clears it.
    SetKeys(curve.EditMaxCurve().curve, {Key(0.2f, 0), Key(1, 1)});
    EXPECT_FALSE(curve.BuildCurves());
    EXPECT_FALSE(curve.IsFastForm());
}

TEST(ParticleSystemCurvesTests, TheFastFormHoldsTheHermiteSegmentsTimesTheScalar)
{
    // Between the first two keys the square term is (6 - 2 + 0.5) / 0.25 = 18, and at u = 0.5 the
    // cubic gives -3.5 + 4.5 + 1 + 1 = 3, the middle key's value.
    const std::vector<Keyframe> keys = {Key(0, 1, 0, 2), Key(0.5f, 3, -1, 4), Key(1, 0, 0.5f, 0)};
    const MinMaxCurve curve = CurveOf(kModeCurve, 2.0f, keys);
    ASSERT_TRUE(curve.IsFastForm());
    const PolynomialCurve& form = curve.GetMaxRecord()->polynomial;
    // The split between the two segments is the middle key's time.
    EXPECT_EQ(0.5f, form.timeValue);
    double reference[2][4];
    ReferenceSegment(keys[0], keys[1], reference[0]);
    ReferenceSegment(keys[1], keys[2], reference[1]);
    EXPECT_DOUBLE_EQ(-28.0, reference[0][0]) << "worked by hand: (1 - 0.5 - 4) / 0.125";
    // The reference is unscaled while the form contains the scalar 2, hence the factor. The
    // tolerance allows for float coefficients as large as 56.
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(2.0 * reference[s][i], form.segments[s][i], 1e-4) << s << ", " << i;

    // t = 1 takes segment 1 at u = 0.5 (min(1, 0.99999) >= 0.5): the last key's value.
    EXPECT_NEAR(2.0 * Cubic(reference[1], 0.5), curve.Evaluate(1.0f, 0.0f), 1e-4);
    // The same point checked against the key itself, so an error shared by the form and the
    // reference would still show.
    EXPECT_NEAR(0.0, curve.Evaluate(1.0f, 0.0f), 1e-4);
    // 0.25 is below the split, so segment 0 is read at u = t: 2 * (-0.4375 + 1.125 + 0.5 + 1) =
    // 4.375.
    EXPECT_NEAR(2.0 * Cubic(reference[0], 0.25), curve.Evaluate(0.25f, 0.0f), 1e-4);
    // Past 1 the second segment extrapolates at the unclamped time.
    EXPECT_NEAR(2.0 * Cubic(reference[1], 0.5001), curve.Evaluate(1.0001f, 0.0f), 1e-4);

    // Two keys: segment 1 copies segment 0 and the split is 1, so t = 1 ends on the last key.
    const MinMaxCurve ramp = CurveOf(kModeCurve, 3.0f, {Key(0, 0, 0, 1), Key(1, 1, 1, 0)});
    EXPECT_EQ(1.0f, ramp.GetMaxRecord()->polynomial.timeValue);
    EXPECT_FLOAT_EQ(3.0f, ramp.Evaluate(1.0f, 0.0f));
    // 16 bytes are the four float coefficients of one segment.
    EXPECT_EQ(0, std::memcmp(ramp.GetMaxRecord()->polynomial.segments[0], ramp.GetMaxRecord()->polynomial.segments[1], 16));

    // One key: the constant times the scalar; no keys: zeros with split 1.
    const MinMaxCurve one = CurveOf(kModeCurve, 3.0f, {Key(0.4f, 2)});
    // Both segments must hold the constant 2 * 3 = 6, since the time given to Evaluate decides
    // which one is read.
    for (const float* segment : one.GetMaxRecord()->polynomial.segments)
    {
        EXPECT_EQ(6.0f, segment[3]);
        EXPECT_EQ(0.0f, segment[0]);
    }
    const MinMaxCurve none = CurveOf(kModeCurve, 3.0f, {});
    EXPECT_EQ(1.0f, none.GetMaxRecord()->polynomial.timeValue);
    for (const float* segment : none.GetMaxRecord()->polynomial.segments)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(0.0f, segment[i]);

    // A slope of +infinity at either end steps the segment: constant at the left key's value.
    const float inf = std::numeric_limits<float>::infinity();
    // Segment 0 has the infinite slope leaving its left key and segment 1 has it entering its
    // right key, so each side of the rule is tried once.
    const MinMaxCurve stepped = CurveOf(kModeCurve, 1.0f, {Key(0, 4, 0, inf), Key(0.5f, 1), Key(1, 2, inf, 0)});
    const PolynomialCurve& steps = stepped.GetMaxRecord()->polynomial;
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ(0.0f, steps.segments[s][0]);
        EXPECT_EQ(0.0f, steps.segments[s][1]);
        EXPECT_EQ(0.0f, steps.segments[s][2]);
    }
    // The steps hold 4 and 1, the left keys' values; the last key's 2 does not appear in the form.
    EXPECT_EQ(4.0f, steps.segments[0][3]);
    EXPECT_EQ(1.0f, steps.segments[1][3]);
}

// ---- modes, reset, copies -------------------------------------------------------------------

TEST(ParticleSystemCurvesTests, EachModeEvaluatesItsRule)
{
    MinMaxCurve constant(kMemParticles);
    constant.Reset(kModeScalar, 4.0f);
    // Neither time nor random value matters to a constant.
    EXPECT_EQ(4.0f, constant.Evaluate(0.7f, 0.9f));
    EXPECT_EQ(nullptr, constant.GetMaxRecord()) << "the constant modes create no curve";

    MinMaxCurve scalars(kMemParticles);
    scalars.Reset(kModeRandomBetweenScalars, 0.0f);
    // Reset gives both constants the same value, so they are set apart here. No rebuild is needed,
    // because the constant modes do not read a fast form.
    scalars.minScalar = 2.0f;
    scalars.scalar = 6.0f;
    EXPECT_EQ(2.0f, scalars.Evaluate(0.1f, 0.0f));
    // 2 + 0.75 * (6 - 2) = 5.
    EXPECT_EQ(5.0f, scalars.Evaluate(0.1f, 0.75f));
    EXPECT_EQ(6.0f, scalars.Evaluate(0.1f, 1.0f));

    // Reset in the curve modes: the ramp 0 -> 1 with slope 1, fast-formed, scaled by the value.
    MinMaxCurve ramp(kMemParticles);
    ramp.Reset(kModeCurve, 2.0f);
    ASSERT_TRUE(ramp.IsFastForm());
    const AnimationCurve& keys = ramp.GetMaxRecord()->curve;
    ASSERT_EQ(2, keys.GetKeyCount());
    EXPECT_EQ(1.0f, keys.GetKey(0).outSlope);
    EXPECT_EQ(1.0f, keys.GetKey(1).inSlope);
    // Exact equality holds because the ramp's weight comes from the same float division.
    EXPECT_EQ(1.0f / 3.0f, keys.GetKey(1).outWeight);
    EXPECT_FLOAT_EQ(1.0f, ramp.Evaluate(0.5f, 0.0f));

    // Mode 2 blends lo and hi by r, both scaled by scalar; with and without the fast form.
    for (const bool fast : {true, false})
    {
        // The min curve lies above the max curve, so swapped ends would show: r = 0 must give 3 *
        // 2 = 6 and r = 1 must give 1 * 2 = 2.
        MinMaxCurve two = CurveOf(kModeRandomBetweenCurves, 2.0f, {Key(0, 1), Key(1, 1)}, {Key(0, 3), Key(1, 3)});
        if (!fast)
        {
            // Four keys on the same flat line rule out the fast form but keep the values, so both
            // passes share their expected results.
            SetKeys(two.EditMaxCurve().curve, {Key(0, 1), Key(0.5f, 1), Key(0.7f, 1), Key(1, 1)});
            two.BuildCurves();
        }
        // Makes sure that each pass really takes the path it is meant to test.
        ASSERT_EQ(fast, two.IsFastForm());
        EXPECT_FLOAT_EQ(6.0f, two.Evaluate(0.5f, 0.0f)) << fast;
        // 6 + 0.75 * (2 - 6) = 3.
        EXPECT_FLOAT_EQ(3.0f, two.Evaluate(0.5f, 0.75f)) << fast;
        EXPECT_FLOAT_EQ(2.0f, two.Evaluate(0.5f, 1.0f)) << fast;
        // A cache of the caller's gives the curve's own results.
        AnimationCurve::Cache maxCache;
        AnimationCurve::Cache minCache;
        EXPECT_EQ(two.Evaluate(0.6f, 0.3f), two.Evaluate(0.6f, 0.3f, &maxCache, &minCache)) << fast;
    }

    // Reset turns an existing record flat: 1, or 0 when the constant is near 0.
    MinMaxCurve flat = CurveOf(kModeCurve, 1.0f, {Key(0, 5), Key(1, 9)});
    // 1e-7 is within 1e-6 of 0, so the flat curve holds 0 although the constant is not exactly 0.
    flat.Reset(kModeScalar, 1e-7f);
    EXPECT_EQ(0.0f, flat.GetMaxRecord()->curve.GetKey(1).value);
    flat.Reset(kModeScalar, -3.0f);
    // The sign does not matter to the flat curve: it holds 1, and the scalar of -3 carries the
    // sign.
    EXPECT_EQ(1.0f, flat.GetMaxRecord()->curve.GetKey(0).value);
    EXPECT_EQ(kInternalWrapModeClamp, flat.GetMaxRecord()->curve.GetPostInfinityInternal());
}

TEST(ParticleSystemCurvesTests, CopiesAreDeepAndKeepMissingRecordsMissing)
{
    MinMaxCurve original = CurveOf(kModeCurve, 2.0f, {Key(0, 1), Key(0.5f, 2), Key(1, 1)});
    MinMaxCurve copy(original);
    // Two values that shared a record would both delete it.
    ASSERT_NE(original.GetMaxRecord(), copy.GetMaxRecord());
    EXPECT_EQ(nullptr, copy.GetMinRecord());
    EXPECT_TRUE(copy.IsFastForm());
    // The form is copied along with the keys, so a copy is ready to evaluate without a rebuild.
    EXPECT_EQ(0, std::memcmp(&original.GetMaxRecord()->polynomial, &copy.GetMaxRecord()->polynomial, sizeof(PolynomialCurve)));
    // The original changes after the copy was taken: 2 * 2 = 4 at the middle key must survive in
    // the copy.
    SetKeys(original.EditMaxCurve().curve, {Key(0, 7)});
    original.BuildCurves();
    EXPECT_FLOAT_EQ(4.0f, copy.Evaluate(0.5f, 0.0f)) << "the copy keeps its own keys";
    // Assigning over a value that already owns a record must replace it: the single key 7 times
    // the scalar 2 gives 14.
    copy = original;
    EXPECT_FLOAT_EQ(14.0f, copy.Evaluate(0.5f, 0.0f));
}

// ---- range queries and integrals ------------------------------------------------------------

namespace
{
    // The fast form's value worked in double from its segment coefficients.
    double FastFormValue(const PolynomialCurve& form, double t)
    {
        double c[2][4];
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 4; ++i)
                c[s][i] = form.segments[s][i];
        // The capped time only selects the segment, and the polynomial is then read at the
        // uncapped t. With a split of 1, t = 1 therefore still reads segment 0 and ends on the
        // last key.
        return std::min(t, double(kFastFormLastTime)) >= form.timeValue ? Cubic(c[1], t - form.timeValue) : Cubic(c[0], t);
    }
    // The single integral by Simpson's rule on 20000 steps, the double integral by the
    // trapezoid rule over those values; ranges from (0, 0), the double integral's sampled at
    // 0.05, 0.10, ... 1.00.
    template<class Value>
    void ReferenceRange(Value value, double& lowSingle, double& highSingle, double& lowTwice, double& highTwice)
    {
        // Simpson's rule is exact for cubics, and the split at 0.5 of the curve tested here falls
        // on a step boundary, so the sum carries little more than rounding error.
        const int steps = 20000;
        const double h = 1.0 / steps;
        double single = 0.0;
        double twice = 0.0;
        // Both integrals are 0 at time 0, so 0 belongs to each range.
        lowSingle = highSingle = lowTwice = highTwice = 0.0;
        for (int i = 0; i < steps; ++i)
        {
            const double t = i * h;
            // The trapezoid rule for the double integral needs the single integral at both ends of
            // the step.
            const double previous = single;
            single += h / 6.0 * (value(t) + 4.0 * value(t + 0.5 * h) + value(t + h));
            twice += h * 0.5 * (previous + single);
            lowSingle = std::min(lowSingle, single);
            highSingle = std::max(highSingle, single);
            // 20000 / 20 = 1000, so the first sample is taken after 1000 steps, at t = 0.05.
            if ((i + 1) % (steps / 20) == 0)
            {
                lowTwice = std::min(lowTwice, twice);
                highTwice = std::max(highTwice, twice);
            }
        }
    }
}

TEST(ParticleSystemCurvesTests, IntegratedRangesMatchIntegralsWorkedFromTheCoefficients)
{
    // Constant modes: mode 0 spans from 0, mode 3 only between its constants.
    MinMaxCurve negative(kMemParticles);
    // The integrals are -4 t and -2 t * t, so each range runs from its value at t = 1 up to 0.
    negative.Reset(kModeScalar, -4.0f);
    EXPECT_EQ(Vector2f(-4.0f, 0.0f), negative.FindMinMaxIntegrated());
    EXPECT_EQ(Vector2f(-2.0f, 0.0f), negative.FindMinMaxDoubleIntegrated());
    MinMaxCurve between(kMemParticles);
    between.Reset(kModeRandomBetweenScalars, 0.0f);
    between.minScalar = 5.0f;
    between.scalar = 2.0f;
    EXPECT_EQ(Vector2f(2.0f, 5.0f), between.FindMinMaxIntegrated());
    EXPECT_EQ(Vector2f(1.0f, 2.5f), between.FindMinMaxDoubleIntegrated());

    // A curve that dips below 0 and rises: its integral has an interior minimum.
    const std::vector<Keyframe> dip = {Key(0, -2, 0, 0), Key(0.5f, -1, 3, 3), Key(1, 3, 6, 0)};
    const std::vector<Keyframe> flat = {Key(0, 0.5f), Key(1, 0.5f)};
    // Mode 1 ignores the flat keys, so the same call serves both passes.
    for (const int mode : {kModeCurve, kModeRandomBetweenCurves})
    {
        const MinMaxCurve curve = CurveOf(mode, 1.5f, dip, flat);
        ASSERT_TRUE(curve.IsFastForm());
        double lowSingle, highSingle, lowTwice, highTwice;
        // Integrates the max curve only; the min curve of mode 2 is simple enough to be joined in
        // by hand below.
        ReferenceRange([&](double t) { return FastFormValue(curve.GetMaxRecord()->polynomial, t); }, lowSingle, highSingle, lowTwice, highTwice);
        if (mode == kModeRandomBetweenCurves)
        {
            // The flat lower curve integrates to 0.75 t: a union with [0, 0.75] and [0, 0.375].
            highSingle = std::max(highSingle, 0.75);
            // Only the upper ends need the flat curve. Its integrals do not go below 0, which the
            // lower ends already include.
            highTwice = std::max(highTwice, 0.375);
        }
        const Vector2f single = curve.FindMinMaxIntegrated();
        EXPECT_NEAR(lowSingle, single.x, 1e-4) << mode;
        EXPECT_NEAR(highSingle, single.y, 1e-4) << mode;
        const Vector2f twice = curve.FindMinMaxDoubleIntegrated();
        EXPECT_NEAR(lowTwice, twice.x, 1e-4) << mode;
        EXPECT_NEAR(highTwice, twice.y, 1e-4) << mode;

        // The segmented form gives the same ranges when the flag is clear.
        MinMaxCurve slow(curve);
        // Clearing the flag keeps the keys and sends the queries to the segmented forms, so one
        // reference checks both paths.
        slow.m_Flags = 0;
        const Vector2f slowSingle = slow.FindMinMaxIntegrated();
        EXPECT_NEAR(lowSingle, slowSingle.x, 1e-4) << mode;
        EXPECT_NEAR(highSingle, slowSingle.y, 1e-4) << mode;
        const Vector2f slowTwice = slow.FindMinMaxDoubleIntegrated();
        EXPECT_NEAR(lowTwice, slowTwice.x, 1e-4) << mode;
        EXPECT_NEAR(highTwice, slowTwice.y, 1e-4) << mode;
    }
}

TEST(ParticleSystemCurvesTests, FindCurveMinMaxWidensByInteriorExtremes)
{
    AnimationCurve none;
    // A curve without keys must hand the range back unchanged.
    EXPECT_EQ(Vector2f(1.0f, 2.0f), FindCurveMinMax(Vector2f(1.0f, 2.0f), none));
    AnimationCurve one;
    SetKeys(one, {Key(0.3f, -7)});
    // One key makes no segment, so only its value counts: -7 lowers the minimum and the upper end
    // stays 2.
    EXPECT_EQ(Vector2f(-7.0f, 2.0f), FindCurveMinMax(Vector2f(1.0f, 2.0f), one));

    // A hump: 0 -> 0 with slopes 4 and -4 peaks at u = 0.5 with value 1.
    AnimationCurve hump;
    // In the first segment the cubic term cancels and -4 u * u + 4 u remains, so this goes through
    // the linear case of the derivative: -8 u + 4 = 0 at u = 0.5.
    SetKeys(hump, {Key(0, 0, 0, 4), Key(1, 0, -4, 0), Key(2, 0.5f, 0, 0)});
    const Vector2f range = FindCurveMinMax(Vector2f(0.0f, 0.0f), hump);
    EXPECT_FLOAT_EQ(0.0f, range.x);
    EXPECT_FLOAT_EQ(1.0f, range.y);
    // Without interior extremes only the keys count.
    AnimationCurve line;
    // Slopes of 2 across a rise of 2 cancel both higher terms, so the derivative has no root to
    // find.
    SetKeys(line, {Key(0, 1, 0, 2), Key(1, 3, 2, 0)});
    // The starting range lies inside the line's values, so both ends have to move.
    EXPECT_EQ(Vector2f(1.0f, 3.0f), FindCurveMinMax(Vector2f(2.0f, 2.0f), line));
}

TEST(ParticleSystemCurvesTests, ClampCurveConstantsRebuildsBetweenTheClamps)
{
    MinMaxCurve curve(kMemParticles);
    curve.Reset(kModeRandomBetweenScalars, 0.0f);
    // One constant below the range and one above, so both bounds of the positive clamp are used.
    curve.minScalar = -5.0f;
    curve.scalar = 200000.0f;
    ClampCurveConstantsPositive(curve);
    EXPECT_EQ(0.0f, curve.minScalar);
    EXPECT_EQ(100000.0f, curve.scalar);

    // The rebuild uses the clamped scalar.
    MinMaxCurve scaled = CurveOf(kModeCurve, 1.0f, {Key(0, 1), Key(1, 1)});
    // Setting scalar by itself leaves the old factor in the polynomial; the clamp's rebuild brings
    // in the new one.
    scaled.scalar = 3e7f;
    ClampCurveConstantsEmission(scaled);
    // A rebuild done before the scalar's clamp would give 3e7 here.
    EXPECT_FLOAT_EQ(1e7f, scaled.Evaluate(0.5f, 0.0f));
    EXPECT_TRUE(scaled.IsFastForm());
    scaled.scalar = std::numeric_limits<float>::quiet_NaN();
    scaled.minScalar = -3e5f;
    // The signed range has a negative lower bound, so NaN turns into -100000 and not into 0.
    ClampCurveConstantsSigned(scaled);
    EXPECT_EQ(-100000.0f, scaled.scalar) << "NaN is inside no range";
    EXPECT_EQ(-100000.0f, scaled.minScalar);
}

// ---- transfers ------------------------------------------------------------------------------

TEST(ParticleSystemCurvesTests, EveryModeRoundTripsThroughBothReaders)
{
    // Four keys keep this curve out of the fast form, so both kinds of evaluation are compared
    // after reading.
    const std::vector<Keyframe> slow = {Key(0, 1, 0, 1), Key(0.3f, 2), Key(0.6f, 0), Key(1, 1)};
    const std::vector<Keyframe> fast = {Key(0, 0, 0, 1), Key(1, 2, 1, 0)};
    std::vector<MinMaxCurve> curves;
    curves.push_back(CurveOf(kModeScalar, -2.5f, {}));
    curves.push_back(CurveOf(kModeCurve, 3.0f, fast));
    curves.push_back(CurveOf(kModeCurve, 3.0f, slow));
    // Here the min curve is the one that does not fit, and in the next entry the max curve, so the
    // shared flag must be clear after reading in both cases.
    curves.push_back(CurveOf(kModeRandomBetweenCurves, 0.5f, fast, slow));
    curves.push_back(CurveOf(kModeRandomBetweenCurves, 0.5f, slow, fast));
    MinMaxCurve scalars = CurveOf(kModeRandomBetweenScalars, 4.0f, {});
    // Different constants, so reading the two fields in the wrong order would show.
    scalars.minScalar = -1.0f;
    curves.push_back(scalars);
    for (MinMaxCurve& curve : curves)
    {
        CurveHolder holder;
        holder.curve = curve;
        Stored stored = Store(holder);
        // A fresh holder starts in mode 0 without records, so whatever matches afterwards came
        // from the stored bytes.
        CurveHolder checked;
        CheckedReadValue(stored, checked);
        ExpectSameCurve(curve, checked.curve, "checked");
        CurveHolder streamed;
        StreamReadValue(stored, streamed);
        ExpectSameCurve(curve, streamed.curve, "stream");

        PPtrRemapper remapper(0, true);
        CurveHolder remapped;
        // Set by hand, because remapping does not read the mode; the records it leaves behind must
        // fit the mode already there.
        remapped.curve.minMaxState = curve.minMaxState;
        remapped.Transfer(remapper);
        EXPECT_EQ(MinMaxCurve::UsesMaxCurve(curve.minMaxState), remapped.curve.GetMaxRecord() != nullptr);
        EXPECT_EQ(MinMaxCurve::UsesMinCurve(curve.minMaxState), remapped.curve.GetMinRecord() != nullptr);
    }
}

TEST(ParticleSystemCurvesTests, TheStoredLayoutAndItsTypeTree)
{
    CurveHolder holder;
    holder.curve = CurveOf(kModeCurve, 2.0f, {Key(0, 0), Key(1, 1)});
    Stored stored = Store(holder);
    const TypeTreeIterator field = stored.tree.Root().Children();
    EXPECT_STREQ("MinMaxCurve", field.Type());
    EXPECT_EQ(2, field.GetNode().m_Version);
    // The order matters as much as the names: the streamed bytes carry no names, so the fields
    // have to be read in the order they were written.
    const char* const names[] = {"minMaxState", "scalar", "minScalar", "maxCurve", "minCurve"};
    const char* const types[] = {"UInt16", "float", "float", "AnimationCurve", "AnimationCurve"};
    TypeTreeIterator child = field.Children();
    for (int i = 0; i < 5; ++i, child = child.Next())
    {
        EXPECT_STREQ(names[i], child.Name());
        EXPECT_STREQ(types[i], child.Type());
    }
    // The mode takes two bytes, and the padding after it brings the first float to offset 4.
    EXPECT_EQ(2, field.Children().GetNode().m_ByteSize);
    EXPECT_NE(0u, field.Children().GetNode().m_MetaFlag & 0x4000u) << "aligned after the mode";
    // Mode, padding, two floats, the max curve of two keys (4 + 2 * 28 + 12), the unused min
    // curve written empty (16).
    EXPECT_EQ(size_t(4 + 8 + 72 + 16), stored.bytes.size());
}

TEST(ParticleSystemCurvesTests, VersionOneModeThreeTakesItsConstantsFromTheFirstKeys)
{
    OldMinMaxCurve old;
    // Only the first key of each curve counts, so the 8 must not appear in any result.
    SetKeys(old.minCurve, {Key(0, 3), Key(1, 8)});
    SetKeys(old.maxCurve, {Key(0, 5)});
    Stored stored = Store(old);
    MinMaxCurve read(kMemParticles);
    // The step that converts the constants is compiled only for the checked reader, so the
    // streamed one has no part in this test.
    CheckedReadValue(stored, read);
    EXPECT_EQ(kModeRandomBetweenScalars, read.minMaxState);
    // First key times the stored scalar of 2: 3 * 2 = 6 for the lower constant and 5 * 2 = 10 for
    // the upper.
    EXPECT_EQ(6.0f, read.minScalar);
    EXPECT_EQ(10.0f, read.scalar);

    // A curve without keys gives 0; another mode stored at version 1 reads as it stands.
    old.minCurve = AnimationCurve();
    // Stored again because the bytes are a snapshot and do not follow changes to the value.
    stored = Store(old);
    MinMaxCurve empty(kMemParticles);
    CheckedReadValue(stored, empty);
    EXPECT_EQ(0.0f, empty.minScalar);
    // In mode 1 the conversion must not run: scalar stays 2, and the single key 5 evaluates to 5 *
    // 2 = 10.
    old.state = kModeCurve;
    stored = Store(old);
    MinMaxCurve curve(kMemParticles);
    CheckedReadValue(stored, curve);
    EXPECT_EQ(2.0f, curve.scalar);
    EXPECT_FLOAT_EQ(10.0f, curve.Evaluate(0.5f, 0.0f));
}

TEST(ParticleSystemCurvesTests, HostileStoredData)
{
    // Any 16-bit mode loads; 7 behaves as mode 1 with a max record.
    CurveHolder holder;
    holder.curve = CurveOf(kModeCurve, 2.0f, {Key(0, 1), Key(1, 1)});
    Stored stored = Store(holder);
    const uint16_t seven = 7;
    // The mode is the first thing stored, so its two bytes sit at offset 0.
    std::memcpy(stored.bytes.data(), &seven, 2);
    for (const bool checked : {true, false})
    {
        CurveHolder read;
        if (checked)
            CheckedReadValue(stored, read);
        else
            StreamReadValue(stored, read);
        EXPECT_EQ(7, read.curve.minMaxState);
        ASSERT_NE(nullptr, read.curve.GetMaxRecord());
        EXPECT_TRUE(read.curve.IsFastForm());
        // The random value plays no part, because only mode 2 blends two curves.
        EXPECT_FLOAT_EQ(2.0f, read.curve.Evaluate(0.5f, 0.9f));
    }
    const uint16_t high = 0xFFFF;
    std::memcpy(stored.bytes.data(), &high, 2);
    CurveHolder negative;
    StreamReadValue(stored, negative);
    // The 16 bits 0xFFFF read back as -1 in the signed member, which still counts as a curve mode.
    EXPECT_EQ(-1, negative.curve.minMaxState);
    EXPECT_FLOAT_EQ(2.0f, negative.curve.Evaluate(0.5f, 0.9f));

    // A key count far beyond the stored bytes: refused before any allocation.
    Stored huge = Store(holder);
    const int32_t count = 0x7FFFFFF0;
    // The max curve's key count follows the padded mode (4 bytes) and the two floats (8 bytes), at
    // offset 12.
    std::memcpy(huge.bytes.data() + 12, &count, 4);
    TestLogCapture log;
    {
        CurveHolder read;
        MemoryCacheReader source(huge.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, huge.bytes.size());
        read.Transfer(reader);
        EXPECT_TRUE(reader.GetCachedReader().HasFailed());
        reader.GetCachedReader().End();
        // The record is created with a flat curve of two keys before the stored count is read, so
        // a refused read may leave up to those two.
        EXPECT_LE(read.curve.GetMaxRecord()->curve.GetKeyCount(), 2);
    }
    {
        CurveHolder read;
        MemoryCacheReader source(huge.bytes);
        SafeBinaryRead reader;
        reader.Start(huge.tree.Root(), 0, huge.bytes.size(), 0, kMemDefault).InitRead(source, 0, huge.bytes.size());
        // The checked reader works on named fields, so the root has to be opened before the holder
        // transfers and closed afterwards.
        reader.OpenField("Base", CurveHolder::GetTypeString(), nullptr, true);
        read.Transfer(reader);
        reader.CloseField();
        reader.End();
        EXPECT_LE(read.curve.GetMaxRecord()->curve.GetKeyCount(), 2);
    }
    // A fatal check, because the next line reads the first message.
    ASSERT_GE(log.Count(), 1u);
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Position out of bounds")) << log.Messages()[0];

    // A NaN key time never fits the fast form; the keyframe evaluator then runs on it.
    Stored nan = Store(holder);
    const float quiet = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(nan.bytes.data() + 16, &quiet, 4);
    // Keys start at offset 16 and take 28 bytes each, so offset 16 is the first key's time and 48
    // the second key's value.
    std::memcpy(nan.bytes.data() + 16 + 28 + 4, &quiet, 4);
    for (const bool checked : {true, false})
    {
        CurveHolder read;
        if (checked)
            CheckedReadValue(nan, read);
        else
            StreamReadValue(nan, read);
        EXPECT_FALSE(read.curve.IsFastForm()) << checked;
        // The results are left unchecked. Each call only has to return, for times before, inside
        // and after the keys and for a NaN time.
        for (const float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, quiet})
            read.curve.Evaluate(t, 0.5f);
    }
}

namespace
{
    struct ClampedFields
    {
        // Each default lies outside its field's range, so each clamp has something to change when
        // the value is stored.
        int32_t cycles = -2;
        float minimum = 0.0f;
        float unit = 2.0f;
        static const char* GetTypeString() { return "ClampedFields"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TransferNonNegativeInt(cycles, "cycles", transfer);
            TransferMinFloat(minimum, "minimum", transfer);
            TransferUnitFloat(unit, "unit", transfer);
        }
    };
}

TEST(ParticleSystemCurvesTests, ClampedFieldsAreWrittenAsTheyStandAndClampedInMemory)
{
    ClampedFields fields;
    Stored stored = Store(fields);
    int32_t cycles;
    float minimum;
    float unit;
    std::memcpy(&cycles, stored.bytes.data(), 4);
    std::memcpy(&minimum, stored.bytes.data() + 4, 4);
    std::memcpy(&unit, stored.bytes.data() + 8, 4);
    EXPECT_EQ(-2, cycles) << "the writer stores the value first";
    EXPECT_EQ(0.0f, minimum);
    EXPECT_EQ(2.0f, unit);
    // Storing changes the object itself, so the memory and the bytes now differ.
    EXPECT_EQ(0, fields.cycles) << "then clamps it in memory";
    EXPECT_EQ(0.0001f, fields.minimum);
    EXPECT_EQ(1.0f, fields.unit);

    struct Case
    {
        int32_t cycles;
        float minimum;
        float unit;
        // The three Read members are the values expected after loading; the three before them are
        // the ones patched into the bytes.
        int32_t cyclesRead;
        float minimumRead;
        float unitRead;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One row below each range, one inside that must pass unchanged, and one with NaN in both
    // floats.
    const Case cases[] = {{-2, -1.0f, -0.5f, 0, 0.0001f, 0.0f}, {7, 0.5f, 0.25f, 7, 0.5f, 0.25f}, {0, nan, nan, 0, 0.0001f, 0.0f}};
    for (const Case& c : cases)
    {
        // Patched straight into the bytes, so the values reach the readers unclamped.
        std::memcpy(stored.bytes.data(), &c.cycles, 4);
        std::memcpy(stored.bytes.data() + 4, &c.minimum, 4);
        std::memcpy(stored.bytes.data() + 8, &c.unit, 4);
        for (const bool checked : {true, false})
        {
            ClampedFields read;
            if (checked)
                CheckedReadValue(stored, read);
            else
                StreamReadValue(stored, read);
            EXPECT_EQ(c.cyclesRead, read.cycles) << c.cycles;
            EXPECT_EQ(c.minimumRead, read.minimum) << c.minimum;
            EXPECT_EQ(c.unitRead, read.unit) << c.unit;
        }
    }
}

// The values a curve gives, its scalar applied: a constant is its own range, a negative scalar
// turns a curve's range over, and the lower curve of two joins in.
TEST(ParticleSystemCurvesTests, ValueRanges)
{
    const std::vector<Keyframe> ramp = {Key(0, 0, 1, 1), Key(1, 1, 1, 1)};
    // Joined with the ramp's 0 to 1 this gives -1 to 1, and the scalar 3 makes it -3 to 3.
    const std::vector<Keyframe> low = {Key(0, -1), Key(1, -1)};
    MinMaxCurve between(kMemParticles);
    between.Reset(kModeRandomBetweenScalars, 5.0f);
    // Reset has set both constants to 5, so only the lower one needs changing.
    between.minScalar = -2.0f;
    struct Case { const char* name; MinMaxCurve curve; Vector2f range; };
    const Case cases[] = {
        {"a constant", CurveOf(kModeScalar, 3.0f, {}), Vector2f(3.0f, 3.0f)},
        {"two constants", between, Vector2f(-2.0f, 5.0f)},
        {"a ramp times 2", CurveOf(kModeCurve, 2.0f, ramp), Vector2f(0.0f, 2.0f)},
        {"a ramp times -2", CurveOf(kModeCurve, -2.0f, ramp), Vector2f(-2.0f, 0.0f)},
        {"two curves", CurveOf(kModeRandomBetweenCurves, 3.0f, ramp, low), Vector2f(-3.0f, 3.0f)},
        {"a curve without keys", CurveOf(kModeCurve, 3.0f, {}), Vector2f(0.0f, 0.0f)},
    };
    // Exact comparison also works for the ramp times -2: 0 * -2 is a negative zero, which equals
    // 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.range, c.curve.GetRange()) << c.name;
}
