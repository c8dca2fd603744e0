/*
 * Exercises the colour gradient in three stages: setting keys, evaluating, and building the
 * particle stop table. The tests fill a Gradient through its setters or its public fields, then
 * read back the slots or the packed colours. Colours are mostly compared as bytes, so the expected
 * values include the rounding of both the stored 16-bit times and the final packing. Several tests
 * reuse one gradient across steps, so the order of the calls inside them matters.
 */
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Passes alpha 0, so a colour setter that copied alpha would overwrite the default 1 and fail
    // the alpha check in the sorting test.
    GradientColorKey ColorKey(float r, float g, float b, float time)
    {
        return GradientColorKey{ColorRGBAf(r, g, b, 0.0f), time};
    }

    // Fills the four lanes with one time because the evaluators work on four at once; only the
    // first lane is returned.
    ColorRGBA32 EvaluateAt(const Gradient& gradient, float t)
    {
        const float times[4] = {t, t, t, t};
        ColorRGBA32 out[4];
        gradient.Evaluate4Packed(times, out);
        return out[0];
    }
}

TEST(GradientTests, DefaultGradient)
{
    const Gradient g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.ctime[0], 0);
    EXPECT_EQ(g.ctime[1], 65535);
    EXPECT_EQ(g.atime[1], 65535);
    // Slot 1 serves both the second colour key and the second alpha key; slot 2 is the first one
    // no default key uses.
    EXPECT_EQ(g.keys[1], ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(g.keys[2], ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(g.m_Mode, kGradientModeBlend);
    EXPECT_EQ(EvaluateAt(g, 0.3f), ColorRGBA32(255, 255, 255, 255));
}

TEST(GradientTests, KeyTimesAreClampedAndRounded)
{
    struct Case { float time; uint16_t stored; };
    // Storing rounds to nearest: 0.5 * 65535 = 32767.5 gives 32768, and 0.25 * 65535 = 16383.75
    // gives 16384.
    const Case cases[] = {{-0.5f, 0}, {0.0f, 0}, {0.5f, 32768}, {1.0f, 65535}, {2.0f, 65535}, {0.25f, 16384}};
    for (const Case& c : cases)
    {
        Gradient g;
        // The second key clamps to 65535, so sorting leaves the tested key in slot 0, by input
        // order when both times are 65535.
        const GradientColorKey keys[] = {ColorKey(1, 0, 0, c.time), ColorKey(0, 1, 0, 1.5f)};
        g.SetColorKeys(keys, 2);
        EXPECT_EQ(g.ctime[0], c.stored) << c.time;
    }
}

TEST(GradientTests, SetColorKeysSortsKeepsEightAndFillsShortSets)
{
    Gradient g;
    GradientColorKey ten[10];
    // Times run down from 1.0 to 0.1 as red runs up from 0 to 9. The cut to eight comes before the
    // sort, so red 7 (time 0.3) lands in slot 0; cutting after the sort would put red 9 there.
    for (int i = 0; i < 10; ++i)
        ten[i] = ColorKey(static_cast<float>(i), 0.0f, 0.0f, 1.0f - 0.1f * static_cast<float>(i));
    g.SetColorKeys(ten, 10);
    ASSERT_EQ(g.m_NumColorKeys, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.keys[i].r, static_cast<float>(7 - i)) << "the first eight, sorted by time";
    for (int i = 0; i + 1 < 8; ++i)
        EXPECT_LT(g.ctime[i], g.ctime[i + 1]);
    EXPECT_EQ(g.keys[0].a, 1.0f) << "alpha is not touched by colour keys";

    // Equal times keep their input order.
    const GradientColorKey tied[] = {ColorKey(1, 0, 0, 0.5f), ColorKey(2, 0, 0, 0.2f), ColorKey(3, 0, 0, 0.5f), ColorKey(4, 0, 0, 0.5f)};
    g.SetColorKeys(tied, 4);
    EXPECT_EQ(g.keys[0].r, 2.0f);
    EXPECT_EQ(g.keys[1].r, 1.0f);
    EXPECT_EQ(g.keys[2].r, 3.0f);
    EXPECT_EQ(g.keys[3].r, 4.0f);

    // The lone key's time 0.4 is dropped: its colour fills both slots, at the start and the end.
    const GradientColorKey one[] = {ColorKey(0.25f, 0.5f, 0.75f, 0.4f)};
    g.SetColorKeys(one, 1);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.keys[1].g, 0.5f);
    EXPECT_EQ(g.ctime[0], 0);
    EXPECT_EQ(g.ctime[1], 65535);

    // With no input the result depends on the call before it, which left (0.25, 0.5, 0.75) in slot
    // 0.
    g.SetColorKeys(nullptr, 0);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.keys[0].b, 0.75f) << "slot 0's previous colour";
    EXPECT_EQ(g.keys[1].b, 0.75f);

    // Given in reverse order, so the alpha 0.8 at time 0 must move to slot 0.
    const GradientAlphaKey alphas[] = {{0.2f, 1.0f}, {0.8f, 0.0f}};
    g.SetAlphaKeys(alphas, 2);
    EXPECT_EQ(g.keys[0].a, 0.8f);
    EXPECT_EQ(g.keys[1].a, 0.2f);
    EXPECT_EQ(g.keys[0].b, 0.75f) << "colour is not touched by alpha keys";
}

TEST(GradientTests, EqualityComparesUsedSlotsOnly)
{
    Gradient a;
    Gradient b;
    EXPECT_TRUE(a == b);
    b.keys[5] = ColorRGBAf(3, 3, 3, 3);
    b.ctime[5] = 77;
    EXPECT_TRUE(a == b) << "unused slots do not count";
    // Slot 1 is in use, so a change to its alpha alone must break equality.
    b.keys[1].a = 0.5f;
    EXPECT_FALSE(a == b);
    Gradient c;
    c.m_Mode = kGradientModeFixed;
    EXPECT_FALSE(a == c);
}

TEST(GradientTests, BlendAndFixedEvaluation)
{
    Gradient g;
    const GradientColorKey keys[] = {ColorKey(0, 0, 0, 0.0f), ColorKey(1, 0, 0, 0.5f), ColorKey(1, 1, 0, 1.0f)};
    g.SetColorKeys(keys, 3);
    const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    g.SetAlphaKeys(alphas, 2);

    // Alpha falls from 1 to 0 over the whole range: at 0.25 it is 0.75 * 255 + 0.5 = 191.75, cut
    // to 191, and at 0.75 it is 0.25 * 255 + 0.5 = 64.25, cut to 64.
    const float times[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    ColorRGBA32 out[4];
    g.Evaluate4Packed(times, out);
    EXPECT_EQ(out[0], ColorRGBA32(0, 0, 0, 255));
    // The key at 0.5 is stored at 32768, so the midpoints fall a hair short of 0.5: 127.
    EXPECT_EQ(out[1], ColorRGBA32(127, 0, 0, 191));
    EXPECT_EQ(out[2], ColorRGBA32(255, 127, 0, 64));
    EXPECT_EQ(out[3], ColorRGBA32(255, 255, 0, 0));

    // Colour and alpha look up their next keys separately: at 0.25 the colour comes from the key
    // at 0.5 but the alpha from the key at 1, which is 0.
    g.m_Mode = kGradientModeFixed;
    g.Evaluate4Packed(times, out);
    EXPECT_EQ(out[0], ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(out[1], ColorRGBA32(255, 0, 0, 0)) << "the next key's value";
    EXPECT_EQ(out[2], ColorRGBA32(255, 255, 0, 0));

    // Loaded data with a count past the slots must not read beyond them.
    Gradient broken;
    // Written straight into the fields, since the setters keep both counts between 2 and 8.
    broken.m_NumColorKeys = 200;
    broken.m_NumAlphaKeys = 1;
    broken.Evaluate4Packed(times, out);
    EXPECT_EQ(out[0].a, 255) << "a one-key set reads as 1";
}

TEST(GradientTests, SampledGradientOfTheDefault)
{
    SampledGradient s;
    BuildSampledGradient(Gradient(), s);
    // The colour and alpha keys share times 0 and 1, which leaves two stops, and one more is
    // appended at 1. Entry 3 is padding up to a multiple of four.
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.times[0], 0.0f);
    EXPECT_EQ(s.times[1], 1.0f);
    EXPECT_EQ(s.times[2], 1.0f);
    EXPECT_EQ(s.times[3], 1.0f);
    EXPECT_EQ(s.colors[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(s.invDeltas[0], 0.0f);
    EXPECT_NEAR(s.invDeltas[1], 1.0f, 1e-6f);
    EXPECT_NEAR(s.invDeltas[2], 1e6f, 1.0f) << "zero steps use the 0.000001 floor";
}

TEST(GradientTests, SampledGradientMergesKeysAndStepsBeforeFixedKeys)
{
    Gradient g;
    const GradientColorKey keys[] = {ColorKey(0, 0, 0, 0.0f), ColorKey(1, 1, 1, 0.5f), ColorKey(0, 0, 1, 1.0f)};
    g.SetColorKeys(keys, 3);
    const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 1.0f}};
    g.SetAlphaKeys(alphas, 3);
    SampledGradient s;
    BuildSampledGradient(g, s);
    // Stops 0, 0.25, 0.5, 1 (duplicates 0 and 1 merged), one appended stop at 1.
    ASSERT_EQ(s.count, 5);
    EXPECT_EQ(s.times[0], 0.0f);
    EXPECT_NEAR(s.times[1], 0.25f, 1e-5f);
    EXPECT_NEAR(s.times[2], 0.5f, 1e-5f);
    EXPECT_EQ(s.times[3], 1.0f);
    EXPECT_EQ(s.times[4], 1.0f);
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(s.times[i], 1.0f) << "padding";
    EXPECT_EQ(s.colors[2], ColorRGBA32(255, 255, 255, 170));  // alpha 0.5 + 0.5 * (0.25 / 0.75)
    // Stops 0, 0.25 and 0.5 lie 0.25 apart, and 1 / 0.25 = 4; the tolerance covers the rounding of
    // the stored times.
    EXPECT_NEAR(s.invDeltas[1], 4.0f, 1e-3f);
    EXPECT_NEAR(s.invDeltas[2], 4.0f, 1e-3f);

    g.m_Mode = kGradientModeFixed;
    BuildSampledGradient(g, s);
    EXPECT_LT(s.times[2], 0.5f) << "a stop just before the key";
    // Between 0.25 and 0.5 fixed mode already gives the white key at 0.5 and the alpha 1 of the
    // key at 1, where blending gave 170.
    EXPECT_EQ(s.colors[2], ColorRGBA32(255, 255, 255, 255));

    // Sixteen distinct stops: no stop appended, the last becomes 1.
    Gradient full;
    GradientColorKey colourKeys[8];
    GradientAlphaKey alphaKeys[8];
    for (int i = 0; i < 8; ++i)
    {
        // Colour times 0.05 to 0.75 interleave with alpha times 0 to 0.7, so no two merge and the
        // table is full. The last stop, at 0.75, is the one moved to 1.
        colourKeys[i] = ColorKey(0, 0, 0, 0.05f + 0.1f * static_cast<float>(i));
        alphaKeys[i] = GradientAlphaKey{1.0f, 0.1f * static_cast<float>(i)};
    }
    full.SetColorKeys(colourKeys, 8);
    full.SetAlphaKeys(alphaKeys, 8);
    BuildSampledGradient(full, s);
    EXPECT_EQ(s.count, 16);
    EXPECT_EQ(s.times[15], 1.0f);
}
