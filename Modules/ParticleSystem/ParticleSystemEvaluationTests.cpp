/*
 * Checks the four-wide evaluators against slower rules written out in this file: a seeded
 * generator for the random draws, scalar curve evaluation, and an element-by-element lookup and
 * multiply for colours. Helpers in an unnamed namespace build keys and gradients and turn a group
 * of lanes into something gtest can compare. Curve tests reach a kernel through the run-time
 * dispatch, so the kind chosen and the kind evaluated agree. The last part works integrals in
 * double from coefficients read before integration, because the integrating calls change a curve
 * in place. Many comparisons are exact, so the order of float operations in the expected values
 * matters as much as the formula.
 */
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    Keyframe EvalKey(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
    {
        Keyframe key(time, value);
        key.inSlope = inSlope;
        key.outSlope = outSlope;
        return key;
    }

    void AssignKeys(AnimationCurve& curve, std::vector<Keyframe> keys)
    {
        curve.Assign(keys.data(), keys.data() + keys.size());
    }

    // Store writes to a 16-byte aligned array. The vector returned has operator==, so one
    // EXPECT_EQ can compare a whole group and print its four values.
    std::vector<float> Lanes(math4::float4 v)
    {
        alignas(16) float out[4];
        math4::Store(out, v);
        return {out[0], out[1], out[2], out[3]};
    }

    std::vector<float> Evaluate4(const MinMaxCurve& curve, const float t[4], const float r[4])
    {
        // New caches for each call, so no result depends on the curve or times evaluated before
        // it.
        CurveEvaluationCaches caches;
        std::vector<float> out;
        // The dispatch picks Kind from the curve itself, which meets EvaluateCurve4's precondition
        // that Kind is the curve's own kind. The loads are unaligned because callers pass plain
        // float arrays.
        DispatchCurveKind(curve, [&]<CurveEvaluationKind Kind>() {
            out = Lanes(EvaluateCurve4<Kind>(curve, math4::LoadUnaligned(t), math4::LoadUnaligned(r), caches));
        });
        return out;
    }

    // The kernels' per-channel multiply, one colour at a time.
    ColorRGBA32 MultiplyColor32(ColorRGBA32 c, ColorRGBA32 g)
    {
        // A rounded division by 255 without a divide. For 128 * 128, x is 16512, x >> 8 is 64, and
        // (16512 + 64) >> 8 gives 64. Multiplying by 255 returns the other factor unchanged, and
        // the largest sum, 65407 for 255 * 255, still fits 16 bits.
        const auto channel = [](uint8_t a, uint8_t b) {
            const uint32_t x = uint32_t(a) * uint32_t(b) + 128u;
            return uint8_t((x + (x >> 8)) >> 8);
        };
        return ColorRGBA32(channel(c.r, g.r), channel(c.g, g.g), channel(c.b, g.b), channel(c.a, g.a));
    }

    // A group's lookup element by element: the search from the first entry any time reaches,
    // each unfinished element taking every entry until one lies past its time.
    void ReferenceLookup4(const SampledGradient& gradient, bool fixed, const float t[4], ColorRGBA32 out[4])
    {
        // White is the result when there are too few entries or when no time in the group reaches
        // any entry. Once one element reaches an entry, the loop below overwrites all four.
        std::fill(out, out + 4, ColorRGBA32(255, 255, 255, 255));
        const int count = gradient.count;
        // A blend reads entry j - 1 as well, so its search starts at entry 1 and it needs two
        // entries; fixed needs one.
        const int first = fixed ? 0 : 1;
        if (count < first + 1)
            return;
        int s = first;
        // The start is shared by the group: the smallest time decides it. A NaN compares false
        // with everything, so it never stops the search by itself.
        while (s < count && !(t[0] <= gradient.times[s] || t[1] <= gradient.times[s] || t[2] <= gradient.times[s] || t[3] <= gradient.times[s]))
            ++s;
        bool finished[4] = {false, false, false, false};
        // Later entries overwrite earlier ones until an element finishes. A time past the last
        // entry never finishes and keeps what the last entry gave it, as does a NaN.
        for (int j = s; j < count; ++j)
            for (int k = 0; k < 4; ++k)
            {
                if (finished[k])
                    continue;
                if (fixed)
                    out[k] = gradient.colors[j];
                else
                {
                    // The clamp is on the distance in time, before the scaling by invDeltas.
                    // Written with d > 0 first, it turns a NaN into 0. With entries at 0.25 and
                    // 0.75 and t = 0.5, d is 0.25, invDeltas is 2, and 127.5 truncates to a blend
                    // of 127.
                    const float d = t[k] - gradient.times[j - 1];
                    const float clamped = d > 0.0f ? (d < 1.0f ? d : 1.0f) : 0.0f;
                    out[k] = BlendColor32(gradient.colors[j - 1], gradient.colors[j], uint32_t(int32_t(clamped * gradient.invDeltas[j] * 255.0f)));
                }
                // Strictly greater: an entry exactly at t does not finish the element, so the
                // following entry, if there is one, still overwrites it.
                finished[k] = gradient.times[j] > t[k];
            }
    }

    // Sets colour keys only; alpha stays as a new Gradient has it. The mode is a plain int written
    // straight to the member, so a test can use a value that names no mode.
    Gradient KeysAt(std::vector<GradientColorKey> colors, int mode = kGradientModeBlend)
    {
        Gradient gradient;
        gradient.SetColorKeys(colors.data(), int(colors.size()));
        gradient.m_Mode = mode;
        return gradient;
    }
}

// ---- random values --------------------------------------------------------------------------

TEST(ParticleSystemEvaluationTests, TheClosedFormIsTheFirstDrawOfASeededGenerator)
{
    // A small linear congruential sequence supplies seeds and salts, the same on every run. It is
    // separate from the generator under test.
    uint32_t state = 7;
    for (int i = 0; i < 10000; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const uint32_t seed = state;
        state = state * 1664525u + 1013904223u;
        // The first four rounds use salt 0, which checks the bare seed. Later sums may pass 32
        // bits and wrap, and SetSeed below receives the same wrapped sum that ParticleRandom01
        // forms.
        const uint32_t salt = i < 4 ? 0u : state;
        Random generator;
        generator.SetSeed(seed + salt);
        const uint32_t w = generator.Get();
        const ParticleRandomValue value = ParticleRandom01(seed, salt);
        // The full word is compared before the float, because the float keeps just the low 23 bits
        // and would hide a difference above them.
        ASSERT_EQ(w, value.r) << seed << ", " << salt;
        ASSERT_EQ(float(w & 0x7FFFFF) * kParticleRandomScale, value.value);
        ASSERT_GE(value.value, 0.0f);
        ASSERT_LE(value.value, 1.0f);
    }
    uint32_t bits;
    std::memcpy(&bits, &kParticleRandomScale, 4);
    // One step above 2^-23. With 2^-23 itself the largest draw would give 8388607/8388608 and
    // never reach 1.
    EXPECT_EQ(0x34000001u, bits);
    EXPECT_EQ(1.0f, float(0x7FFFFF) * kParticleRandomScale) << "the largest draw is exactly 1";

    // The four-wide form gives the scalar values.
    alignas(16) const uint32_t seeds[4] = {0u, 1u, 0xFFFFFFFFu, 123456789u};
    // The lanes hold signed integers, so they match the unsigned scalar words only while
    // ShiftRight fills with zeros. Seed 0xFFFFFFFF also makes the sum with the salt wrap.
    const std::vector<float> four = Lanes(ParticleRandom01x4(seeds, kColorRandomSalt));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ParticleRandom01(seeds[k], kColorRandomSalt).value, four[k]);
}

// ---- curve values ---------------------------------------------------------------------------

TEST(ParticleSystemEvaluationTests, TheKindsAreChosenInOrderAndEvaluateTheirRules)
{
    const float t[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    const float r[4] = {0.0f, 0.5f, 1.0f, 0.25f};

    MinMaxCurve two(kMemParticles);
    two.Reset(kModeRandomBetweenScalars, 0.0f);
    two.minScalar = 2.0f;
    two.scalar = 6.0f;
    EXPECT_EQ(kCurveKindTwoConstants, GetCurveEvaluationKind(two));
    // 2 + r * (6 - 2) for r = 0, 0.5, 1 and 0.25; the times play no part.
    EXPECT_EQ((std::vector<float> {2.0f, 4.0f, 6.0f, 3.0f}), Evaluate4(two, t, r));
    two.minScalar = 6.0f;
    EXPECT_EQ((std::vector<float> {6.0f, 6.0f, 6.0f, 6.0f}), Evaluate4(two, t, r)) << "equal constants, whatever the draw";

    MinMaxCurve constant(kMemParticles);
    constant.Reset(kModeScalar, -3.0f);
    EXPECT_EQ(kCurveKindConstant, GetCurveEvaluationKind(constant));
    EXPECT_EQ((std::vector<float> {-3.0f, -3.0f, -3.0f, -3.0f}), Evaluate4(constant, t, r));

    // Mode 2 with and without the fast form: both blend lo towards hi by r.
    for (const bool fast : {true, false})
    {
        MinMaxCurve curves(kMemParticles);
        curves.Reset(kModeRandomBetweenCurves, 2.0f);
        // The max curve is the line from 0 to 1 with slope 1, so its value is t; the min curve is
        // 1 throughout. Scaled by 2, they give hi = 2t and lo = 2.
        AssignKeys(curves.EditMaxCurve().curve, {EvalKey(0, 0, 0, 1), EvalKey(1, 1, 1, 0)});
        AssignKeys(curves.EditMinCurve().curve, {EvalKey(0, 1), EvalKey(1, 1)});
        // Four keys make three segments, more than the two a fast form holds. The shape stays the
        // same, so the expected values below serve both passes, while this one curve sends the
        // whole value down the plain path.
        if (!fast)
            AssignKeys(curves.EditMinCurve().curve, {EvalKey(0, 1), EvalKey(0.3f, 1), EvalKey(0.6f, 1), EvalKey(1, 1)});
        // The fast form is built from the keys, so it has to follow the edits.
        curves.BuildCurves();
        EXPECT_EQ(fast ? kCurveKindTwoFastCurves : kCurveKindPlain, GetCurveEvaluationKind(curves));
        const std::vector<float> out = Evaluate4(curves, t, r);
        for (int k = 0; k < 4; ++k)
        {
            const float lo = 2.0f;
            const float hi = 2.0f * t[k];
            // For t = 0.25 and r = 0.5 this is 2 + 0.5 * (0.5 - 2) = 1.25.
            EXPECT_NEAR(lo + r[k] * (hi - lo), out[k], 1e-5f) << fast << " lane " << k;
            EXPECT_NEAR(curves.Evaluate(t[k], r[k]), out[k], 1e-6f) << "the scalar rule";
        }
    }

    // A mode outside 0..3 reads as mode 1.
    MinMaxCurve odd(kMemParticles);
    odd.Reset(kModeCurve, 1.0f);
    // The kind is chosen by comparing with the two constant modes and the two-curve mode, so any
    // other number falls through to the single max curve.
    odd.minMaxState = 7;
    odd.BuildCurves();
    EXPECT_EQ(kCurveKindFastCurve, GetCurveEvaluationKind(odd));
    // Clearing the flags removes the fast-form flag but leaves the curve record, so the same value
    // is now read through the plain path and the caller's cache.
    odd.m_Flags = 0;
    EXPECT_EQ(kCurveKindPlain, GetCurveEvaluationKind(odd));
    EXPECT_NEAR(0.5f, Evaluate4(odd, t, r)[2], 1e-6f);
}

// The segment is chosen with the time limited to 0.99999, but the cubic then runs at the time as
// given. A time slightly past 1 therefore continues the second segment's curve instead of holding
// its end value.
TEST(ParticleSystemEvaluationTests, AnAgeJustAboveOneExtrapolatesTheSegmentTheClampChooses)
{
    MinMaxCurve curve(kMemParticles);
    curve.Reset(kModeCurve, 1.0f);
    AssignKeys(curve.EditMaxCurve().curve, {EvalKey(0, 0, 0, 0), EvalKey(0.5f, 1, 0, 0), EvalKey(1, 0, -3, 0)});
    // The cubics read below come from the fast form, so the test stops here if the curve does not
    // fit it.
    ASSERT_TRUE(curve.BuildCurves());
    const float age = 100.0001f;
    // Lane 0 is just past 1, lane 1 sits at the limit, and lanes 2 and 3 lie on either side of the
    // split. The split itself belongs to segment 1, since the test is greater-or-equal.
    const float t[4] = {age * 0.01f, 0.99999f, 0.49999f, 0.5f};
    const float r[4] = {};
    const std::vector<float> out = Evaluate4(curve, t, r);
    const float* c = curve.GetMaxRecord()->polynomial.segments[1];
    const float* c0 = curve.GetMaxRecord()->polynomial.segments[0];
    // The same nesting as EvaluateFastForm4. A different order of operations could round
    // differently and fail the exact comparisons.
    const auto cubic = [](const float* k, float u) { return ((k[0] * u + k[1]) * u + k[2]) * u + k[3]; };
    // Guards the premise: if the multiplication by 0.01 rounded to 1, the check on lane 0 would no
    // longer cover extrapolation.
    EXPECT_GT(t[0], 1.0f);
    EXPECT_EQ(cubic(c, t[0] - 0.5f), out[0]) << "segment 1 at the unclamped time";
    EXPECT_EQ(cubic(c, 0.99999f - 0.5f), out[1]);
    EXPECT_EQ(cubic(c0, 0.49999f), out[2]);
    EXPECT_EQ(cubic(c, 0.0f), out[3]);
}

TEST(ParticleSystemEvaluationTests, PlainCurvesUseTheCallersCachesAndMatchTheCurvesOwn)
{
    MinMaxCurve curve(kMemParticles);
    curve.Reset(kModeRandomBetweenCurves, 3.0f);
    AssignKeys(curve.EditMaxCurve().curve, {EvalKey(0, 0), EvalKey(0.2f, 1), EvalKey(0.5f, -1), EvalKey(0.8f, 2), EvalKey(1, 0)});
    AssignKeys(curve.EditMinCurve().curve, {EvalKey(0, 1), EvalKey(0.4f, 0), EvalKey(0.6f, 3), EvalKey(1, 1)});
    curve.BuildCurves();
    ASSERT_EQ(kCurveKindPlain, GetCurveEvaluationKind(curve));
    // Taken before any evaluation and compared after both the four-wide and the scalar calls, to
    // show that the curve still equals its earlier self.
    const AnimationCurve copyOfMax = curve.GetMaxRecord()->curve;
    // The times jump back and forth, so a cache left at one segment must not be trusted for the
    // next time. Min and max have separate caches because their keys differ.
    const float t[4] = {0.9f, 0.1f, 0.55f, 0.3f};
    const float r[4] = {0.1f, 0.9f, 0.5f, 0.0f};
    const std::vector<float> out = Evaluate4(curve, t, r);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(curve.Evaluate(t[k], r[k]), out[k]) << k;
    EXPECT_TRUE(copyOfMax == curve.GetMaxRecord()->curve);
}

// ---- gradients ------------------------------------------------------------------------------

TEST(ParticleSystemEvaluationTests, GradientEvaluatorsFollowTheKeys)
{
    const float t[4] = {0.0f, 0.5f, 1.0f, -0.5f};
    ColorRGBAf out[4];
    ColorRGBA32 packed[4];

    // One colour key: RGB white in both modes, alpha still from its keys.
    Gradient one;
    // None of these RGB values is 1, so a lookup that used the single key instead of white would
    // fail.
    one.keys[0] = ColorRGBAf(0.2f, 0.3f, 0.4f, 0.0f);
    one.keys[1].a = 1.0f;
    one.m_NumColorKeys = 1;
    for (const int mode : {0, 1})
    {
        one.m_Mode = mode;
        one.Evaluate4(t, out);
        EXPECT_EQ(1.0f, out[1].r) << mode;
        EXPECT_EQ(1.0f, out[1].b) << mode;
        EXPECT_EQ(0.0f, out[0].a) << mode;
    }

    // Blend black -> white: 0.5 everywhere at t = 0.5, packed 128; outside times clamp.
    Gradient blend = KeysAt({{ColorRGBAf(0, 0, 0), 0.0f}, {ColorRGBAf(1, 1, 1), 1.0f}});
    blend.EvaluateBlend4(t, out);
    EXPECT_NEAR(0.5f, out[1].g, 1e-6f);
    EXPECT_EQ(0.0f, out[3].r) << "clamped to the first key";
    blend.Evaluate4Packed(t, packed);
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), packed[1]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), packed[2]);

    // Fixed: keys at 0.2 red and 1.0 blue; 0.2 -> red, 0.21 -> blue. Any mode but 0 is fixed.
    Gradient fixed = KeysAt({{ColorRGBAf(1, 0, 0), 0.2f}, {ColorRGBAf(0, 0, 1), 1.0f}}, 5);
    // On the key, just after it, before the first key and past the last one. Fixed mode gives the
    // first key's colour up to and including its time, and the last key's colour beyond the end.
    const float ft[4] = {0.2f, 0.21f, 0.0f, 2.0f};
    fixed.Evaluate4(ft, out);
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), out[0]);
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), out[1]);
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), out[2]);
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), out[3]);
    fixed.EvaluateFixed4Packed(ft, packed);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), packed[0]);
    // Called by name, the blend form ignores the stored mode 5. At 0.21 it is 0.01 / 0.8 = 1/80 of
    // the way, so red is 255 * 79/80, rounded to 252, and blue 255/80, rounded to 3.
    fixed.EvaluateBlend4Packed(ft, packed);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), packed[0]);
    EXPECT_EQ(ColorRGBA32(252, 0, 3, 255), packed[1]) << "blend: 1/80 of the way to blue";
}

TEST(ParticleSystemEvaluationTests, SampledGradientBuildAndLookups)
{
    // Fixed-mode build: every time 1/65535 earlier, then 1 appended and padding of 1.
    Gradient fixed = KeysAt({{ColorRGBAf(1, 0, 0), 0.2f}, {ColorRGBAf(0, 0, 1), 1.0f}}, kGradientModeFixed);
    SampledGradient sampled;
    BuildSampledGradient(fixed, sampled);
    const float step = 1.0f / 65535.0f;
    ASSERT_EQ(4, sampled.count) << "0, 0.2 and 1 from the keys (alpha at 0 and 1), then 1";
    // The shift by one step also applies to the first entry, so its time is slightly negative.
    EXPECT_EQ(0.0f * step - step, sampled.times[0]);
    // 13107 is 0.2 * 65535. The factor 65537 / 2^32 stands in for 1/65535, since 65537 * 65535 is
    // 2^32 - 1. The exact comparison needs this factor, not a division.
    EXPECT_EQ(float(13107) * (65537.0f / 4294967296.0f) - step, sampled.times[1]);
    EXPECT_EQ(1.0f - step, sampled.times[2]);
    EXPECT_EQ(1.0f, sampled.times[3]);
    // Entry 0 has no predecessor, so the check starts at 1. The floor of 0.000001 keeps entries at
    // equal times from dividing by zero; the last gap here is one step, giving about 65535.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(1.0f / std::max(sampled.times[i] - sampled.times[i - 1], 0.000001f), sampled.invDeltas[i]) << "a true division";

    // Blend lookups: the 8-bit blend between entries; none reached by any time: white.
    Gradient blend = KeysAt({{ColorRGBAf(0, 0, 0), 0.0f}, {ColorRGBAf(1, 1, 1), 1.0f}});
    BuildSampledGradient(blend, sampled);
    const float t[4] = {0.0f, 0.5f, 1.0f, 0.25f};
    ColorRGBA32 out[4];
    LookupSampledGradientBlend4(sampled, t, out);
    EXPECT_EQ(0, out[0].r);
    // Over a gap of 1 the blend truncates 127.5 to 127, whereas the float evaluation in the test
    // above rounds its result to 128. The two paths are not interchangeable to the last bit.
    EXPECT_EQ(BlendColor32(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 255, 255, 255), uint32_t(0.5f * sampled.invDeltas[1] * 255.0f)), out[1]);
    EXPECT_EQ(255, out[2].r);
    // All four times must be past the end for white. With one time in range, the others would take
    // the last entry's result.
    const float past[4] = {1.5f, 2.0f, 3.0f, 4.0f};
    LookupSampledGradientBlend4(sampled, past, out);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), out[0]);
    SampledGradient single = sampled;
    single.count = 1;
    LookupSampledGradientBlend4(single, t, out);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), out[0]) << "blend needs two entries";

    // Fixed lookups take the first entry at or past t; the entries sit 1/65535 before the keys,
    // so the step to blue comes at 0.2 - 1/65535.
    BuildSampledGradient(fixed, sampled);
    // The first entry at or after each time decides: the red one sits at 0.2 less one step, so two
    // steps before 0.2 is still red and 0.2 itself is already blue.
    const float ft[4] = {0.1f, 0.2f - 2.0f * step, 0.2f, 0.99f};
    LookupSampledGradientFixed4(sampled, ft, out);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), out[0]);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), out[1]);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), out[2]);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), out[3]);
}

TEST(ParticleSystemEvaluationTests, ColourKernelsMultiplyByTheGradient)
{
    // Checks the helper before it is used as the reference: full, half and zero channels, with
    // alpha treated like the rest.
    EXPECT_EQ(ColorRGBA32(255, 64, 0, 0), MultiplyColor32(ColorRGBA32(255, 128, 0, 255), ColorRGBA32(255, 128, 255, 0)));

    alignas(16) float ages[8] = {0, 50, 100, 25, 75, 10, 90, 60};
    alignas(16) uint32_t seeds[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    alignas(16) ColorRGBA32 colors[8];
    // Multiplying by 255 changes nothing, so with white RGB the result shows the gradient's own
    // colour. Alpha 128 shows that the fourth channel is multiplied and not overwritten.
    const auto reset = [&] { std::fill(colors, colors + 8, ColorRGBA32(255, 255, 255, 128)); };
    // A count of 6 is raised to 8, so the arrays must have eight valid, 16-byte aligned elements.
    const ParticleColorColumns columns = {ages, seeds, colors, 6};

    // Mode 0: the packed max colour for every particle; the seventh and eighth are padding of
    // the second group and are multiplied too.
    MinMaxGradient gradient(kMemParticles);
    gradient.Reset(kGradientModeColor);
    gradient.maxColor = ColorRGBAf(0.5f, 1.0f, 0.0f, 1.0f);
    reset();
    ApplyMinMaxGradient(columns, gradient);
    for (const ColorRGBA32& c : colors)
        EXPECT_EQ(ColorRGBA32(128, 255, 0, 128), c);

    // Mode 2: per particle, the float blend by its random value with the colour salt.
    gradient.SetMode(kGradientModeRandomBetweenColors);
    gradient.minColor = ColorRGBAf(0, 0, 0, 1);
    gradient.maxColor = ColorRGBAf(1, 1, 1, 1);
    reset();
    ApplyMinMaxGradient(columns, gradient);
    for (int i = 0; i < 8; ++i)
    {
        // The salt is written as a number here, so changing kColorRandomSalt alone makes this
        // check fail. A different salt would give existing seeds different colours.
        const float r = ParticleRandom01(seeds[i], 0x591BC05Cu).value;
        EXPECT_EQ(MultiplyColor32(ColorRGBA32(255, 255, 255, 128), ToColorRGBA32(ColorRGBAf(r, r, r, 1))), colors[i]) << i;
    }

    // Mode 4: the max gradient at the random value.
    gradient.SetMode(kGradientModeRandomColor);
    // Here the random value is the time on the gradient, so a particle's age has no effect on its
    // colour.
    gradient.EditMaxGradient() = KeysAt({{ColorRGBAf(0, 0, 0), 0.0f}, {ColorRGBAf(1, 1, 1), 1.0f}});
    reset();
    ApplyMinMaxGradient(columns, gradient);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gradient.Evaluate(0.0f, ParticleRandom01(seeds[i], kColorRandomSalt).value).r, colors[i].r) << i;

    // The gradient kernels at the particles' ages.
    SampledGradient two[2];
    // Index 0 is the max gradient and index 1 the min, while the template arguments name min
    // first. Blend max and fixed min therefore need <true, false> below.
    BuildSampledGradient(KeysAt({{ColorRGBAf(0, 0, 0), 0.0f}, {ColorRGBAf(1, 1, 1), 1.0f}}), two[0]);
    BuildSampledGradient(KeysAt({{ColorRGBAf(1, 0, 0), 0.5f}, {ColorRGBAf(0, 1, 0), 1.0f}}, kGradientModeFixed), two[1]);
    reset();
    ApplyOptimizedGradient<false>(columns, two[0]);
    // Expected colours are looked up in the same groups of four as the kernel uses, because the
    // start of the search depends on all four times.
    for (int g = 0; g < 8; g += 4)
    {
        float t[4];
        ColorRGBA32 expected[4];
        for (int k = 0; k < 4; ++k)
            t[k] = ages[g + k] * 0.01f;
        LookupSampledGradientBlend4(two[0], t, expected);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(MultiplyColor32(ColorRGBA32(255, 255, 255, 128), expected[k]), colors[g + k]) << g + k;
    }
    reset();
    ApplyRandomBetweenOptimizedGradients<true, false>(columns, two);
    for (int g = 0; g < 8; g += 4)
    {
        float t[4];
        float random[4];
        ColorRGBA32 expected[4];
        for (int k = 0; k < 4; ++k)
        {
            t[k] = ages[g + k] * 0.01f;
            random[k] = ParticleRandom01(seeds[g + k], kColorRandomSalt).value;
        }
        EvaluateRandomBetweenOptimizedGradients4<true, false>(two, t, random, expected);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(MultiplyColor32(ColorRGBA32(255, 255, 255, 128), expected[k]), colors[g + k]) << g + k;
            ColorRGBA32 lo[4];
            ColorRGBA32 hi[4];
            LookupSampledGradientFixed4(two[1], t, lo);
            LookupSampledGradientBlend4(two[0], t, hi);
            // The random value is truncated to 8 bits: 0.5 gives 127, and only a draw of exactly 1
            // gives 255.
            EXPECT_EQ(BlendColor32(lo[k], hi[k], uint32_t(random[k] * 255.0f)), expected[k]);
        }
    }
}

TEST(ParticleSystemEvaluationTests, LaneKernelsMatchTheRulesElementByElement)
{
    // Random gradients, ages (some past 100, a NaN) and colours against the element-wise rules.
    Random random;
    // A fixed seed repeats the same 200 rounds on every run, so a reported round number can be
    // reproduced.
    random.SetSeed(7);
    int checked = 0;
    for (int round = 0; round < 200; ++round)
    {
        std::vector<GradientColorKey> keys;
        const int count = 1 + int(random.Get() % 6);
        // The max with 1 avoids a division by zero for a single key. The random factor can put
        // times out of order, hence the sort that follows.
        for (int k = 0; k < count; ++k)
            keys.push_back({ColorRGBAf(random.GetFloat(), random.GetFloat(), random.GetFloat()), float(k) / float(std::max(count - 1, 1)) * random.GetFloat()});
        std::sort(keys.begin(), keys.end(), [](const GradientColorKey& a, const GradientColorKey& b) { return a.time < b.time; });
        SampledGradient two[2];
        // Bit 0 of the round picks the max gradient's mode and bit 1 the min's, so the rounds
        // cycle through all four mode pairs. minFixed and maxFixed below must read the same bits,
        // since each kernel's lookup has to match how its gradient was built.
        BuildSampledGradient(KeysAt(keys, int(round & 1)), two[0]);
        BuildSampledGradient(KeysAt({keys.back(), {ColorRGBAf(random.GetFloat(), 0, 1), 1.0f}}, int((round >> 1) & 1)), two[1]);
        alignas(16) float ages[8];
        alignas(16) uint32_t seeds[8];
        alignas(16) ColorRGBA32 colors[8];
        ColorRGBA32 start[8];
        for (int i = 0; i < 8; ++i)
        {
            ages[i] = random.GetFloat() * 110.0f;
            seeds[i] = random.Get();
            start[i] = ColorRGBA32(uint8_t(random.Get()), uint8_t(random.Get()), uint8_t(random.Get()), uint8_t(random.Get()));
        }
        // The slot moves with the round, so the NaN lands in different lanes and its neighbours
        // are checked for not being disturbed.
        if (round % 17 == 0)
            ages[round % 8] = std::nanf("");
        const ParticleColorColumns columns = {ages, seeds, colors, 8};
        const bool minFixed = (round >> 1) & 1;
        const bool maxFixed = (round & 1) != 0;
        // The kernels multiply in place, so the starting colours are kept apart for the expected
        // values.
        std::copy(start, start + 8, colors);
        if (!minFixed && !maxFixed)
            ApplyRandomBetweenOptimizedGradients<false, false>(columns, two);
        else if (!minFixed)
            ApplyRandomBetweenOptimizedGradients<false, true>(columns, two);
        else if (!maxFixed)
            ApplyRandomBetweenOptimizedGradients<true, false>(columns, two);
        else
            ApplyRandomBetweenOptimizedGradients<true, true>(columns, two);
        for (int g = 0; g < 8; g += 4)
        {
            float t[4];
            ColorRGBA32 hi[4];
            ColorRGBA32 lo[4];
            for (int k = 0; k < 4; ++k)
                t[k] = ages[g + k] * 0.01f;
            ReferenceLookup4(two[0], maxFixed, t, hi);
            ReferenceLookup4(two[1], minFixed, t, lo);
            for (int k = 0; k < 4; ++k)
            {
                const float r = ParticleRandom01(seeds[g + k], kColorRandomSalt).value;
                const ColorRGBA32 expected = MultiplyColor32(start[g + k], BlendColor32(lo[k], hi[k], uint32_t(r * 255.0f)));
                checked += expected == colors[g + k];
                EXPECT_EQ(expected, colors[g + k]) << "round " << round << " particle " << g + k;
            }
        }
    }
    // 200 rounds of 8 particles; the total also shows that no round was skipped.
    EXPECT_EQ(200 * 8, checked);
}

// ---- integrals ------------------------------------------------------------------------------

namespace
{
    // Integrals worked in double from the segment coefficients before integration: the closed
    // forms of the cubics' antiderivatives summed over whole segments.
    double SegmentIntegral(const double c[4], double o) { return o * (c[3] + o * (c[2] / 2 + o * (c[1] / 3 + o * c[0] / 4))); }
    // Two antiderivatives of the cubic, each starting from 0 at o = 0, which gives the divisors 2,
    // 6, 12 and 20. A constant 2 over o = 3 gives 9. What earlier segments contribute has to be
    // added by the caller.
    double SegmentDoubleIntegral(const double c[4], double o) { return o * o * (c[3] / 2 + o * (c[2] / 6 + o * (c[1] / 12 + o * c[0] / 20))); }
}

TEST(ParticleSystemEvaluationTests, IntegralsMatchTheClosedFormsOfTheCoefficients)
{
    AnimationCurve curve;
    // The keys cover only 0.2 to 0.8, so the times below also fall before the first key and after
    // the last.
    AssignKeys(curve, {EvalKey(0.2f, 1, 0, 4), EvalKey(0.5f, 2, -2, 1), EvalKey(0.8f, 0.5f, 0, 0)});
    OptimizedPolyCurve plain;
    ASSERT_TRUE(plain.BuildCurve(curve, 0.75f));
    double c[8][4];
    double starts[8];
    for (int j = 0; j < plain.count; ++j)
    {
        for (int i = 0; i < 4; ++i)
            c[j][i] = plain.segments[j][i];
        // timeValue holds the ends of segments, and each cubic runs on time since its segment's
        // start, so a start is the previous end.
        starts[j] = j > 0 ? plain.timeValue[j - 1] : 0.0;
    }
    const auto reference = [&](double t, bool twice) {
        double single = 0.0;
        double doubled = 0.0;
        for (int j = 0; j < plain.count; ++j)
        {
            const double end = plain.timeValue[j];
            // The last segment also takes times past its end, so the reference extrapolates there.
            if (t <= end || j == plain.count - 1)
            {
                const double o = t - starts[j];
                // The area built up so far keeps adding over the rest of the time. For a constant
                // 1 split at 0.5 and t = 1: 0.125 + 0.5 * 0.5 + 0.125 = 0.5, which is t * t / 2.
                return twice ? doubled + single * o + SegmentDoubleIntegral(c[j], o) : single + SegmentIntegral(c[j], o);
            }
            const double length = end - starts[j];
            // Must come before single is updated: it needs the integral's value at the start of
            // this segment, not at its end.
            doubled += single * length + SegmentDoubleIntegral(c[j], length);
            single += SegmentIntegral(c[j], length);
        }
        return 0.0;
    };
    // Each integration works on a copy, since reference still reads the segment ends from plain.
    OptimizedPolyCurve once = plain;
    once.Integrate();
    OptimizedPolyCurve twice = plain;
    twice.DoubleIntegrate();
    // Inside segments, at the segment ends, at 0 and 1, and past 1 beside a time inside.
    const float groups[][4] = {{0.0f, 0.1f, 0.2f, 0.35f}, {0.5f, 0.65f, 0.8f, 0.9f}, {1.0f, 0.99f, 1.005f, 0.3f}, {1.2f, 0.0f, 0.6f, 0.05f}};
    for (const auto& t : groups)
    {
        float single[4];
        float doubled[4];
        once.EvaluateIntegral4(t, single);
        twice.EvaluateDoubleIntegral4(t, doubled);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(reference(t[k], false), single[k], 2e-6) << t[k];
            EXPECT_NEAR(reference(t[k], true), doubled[k], 2e-6) << t[k];
        }
    }
    // Every time past every end, or no segments: 1.
    const float past[4] = {2.0f, 3.0f, 4.0f, 5.0f};
    float out[4];
    once.EvaluateIntegral4(past, out);
    EXPECT_EQ(1.0f, out[0]);
    OptimizedPolyCurve none = once;
    none.count = 0;
    none.EvaluateDoubleIntegral4(groups[0], out);
    EXPECT_EQ((std::vector<float> {1, 1, 1, 1}), std::vector<float>(out, out + 4));

    // The two-segment form: split 0.5, the second segment continuing with the velocity at it.
    PolynomialCurve fast;
    AnimationCurve three;
    AssignKeys(three, {EvalKey(0, 1, 0, 2), EvalKey(0.5f, 3, -1, 4), EvalKey(1, 0, 0.5f, 0)});
    ASSERT_TRUE(fast.BuildCurve(three, 2.0f));
    // The coefficients are copied out before DoubleIntegrate, as the reference needs the original
    // cubics.
    double f[2][4];
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 4; ++i)
            f[s][i] = fast.segments[s][i];
    PolynomialCurve fastTwice = fast;
    fastTwice.DoubleIntegrate();
    const float ft[4] = {0.25f, 0.5f, 0.75f, 1.1f};
    float fastOut[4];
    fastTwice.EvaluateDoubleIntegral4(ft, fastOut);
    for (int k = 0; k < 4; ++k)
    {
        // b is the time spent in the first segment and g the time in the second. For 0.75 they are
        // 0.5 and 0.25; at or before the split g is 0 and both second-segment terms vanish.
        const double b = std::min(double(ft[k]), 0.5);
        const double g = std::max(double(ft[k]) - 0.5, 0.0);
        // The last term carries the first segment's integral at the split through the second.
        // Without it the result would still meet at 0.5 but grow too slowly or too fast after it.
        const double expected = SegmentDoubleIntegral(f[0], b) + SegmentDoubleIntegral(f[1], g) + g * SegmentIntegral(f[0], 0.5);
        EXPECT_NEAR(expected, fastOut[k], 2e-6) << ft[k];
    }
}
