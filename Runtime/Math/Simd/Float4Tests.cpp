/*
 * Checks the math4 vector operations in two ways: against references computed in double, and one
 * build against the other. SampleValues supplies the same positive inputs on every run, and the
 * accuracy tests feed them to Rcp, Rsqrt and Sqrt four at a time. On SSE2 targets,
 * RunEveryOperation is instantiated for the sse2 and the scalar types with identical inputs, and
 * the two result lists are compared word by word. Comparison goes through Bits, so signed zeros
 * and NaN-patterned masks count as well.
 */
#include "Runtime/Math/Simd/Float4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
    uint32_t Bits(float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; }

    // Distance in representable floats between two finite floats of one sign.
    int64_t UlpDistance(float a, float b)
    {
        // Neighbouring floats of one sign have neighbouring bit patterns, also across a power of
        // two: 1.0f is 0x3F800000 and 1.0000001f is 0x3F800001, a distance of 1. Widening before
        // the subtraction keeps a negative difference from wrapping.
        return std::llabs(int64_t(Bits(a)) - int64_t(Bits(b)));
    }

    // Normal values across the exponent range, mantissas near the seed's worst cases, and
    // neighbours of powers of two.
    std::vector<float> SampleValues()
    {
        std::vector<float> values = {1.0f, 2.0f, 0.5f, 3.0f, 0.75f, 1.5f, 1.9999999f, 1.0000001f, 7.0f, 10.0f,
                                     100.0f, 1e-3f, 1e-10f, 1e10f, 1e30f, 1e-30f, 3.14159265f, 1.17549435e-38f * 4.0f};
        uint32_t state = 12345;
        for (int i = 0; i < 2000; ++i)
        {
            // The low bits of a power-of-two congruential generator repeat quickly, so the
            // exponent is taken from higher ones. The biased range is 67 to 187, and less the bias
            // of 127 that is -60 to 60, never zero, denormal, infinite or NaN.
            state = state * 1664525u + 1013904223u;
            // Exponents 2^-60 .. 2^60, any mantissa.
            const uint32_t exponent = 67u + (state >> 8) % 121u;
            state = state * 1664525u + 1013904223u;
            // The sign bit stays clear: Rsqrt needs positive inputs, and UlpDistance needs both
            // floats to have one sign.
            const uint32_t bits = (exponent << 23) | (state & 0x7FFFFFu);
            float f;
            std::memcpy(&f, &bits, 4);
            values.push_back(f);
        }
        return values;
    }
}

TEST(Float4Tests, RcpAndRsqrtAreWithinTwoUlpOfTheExactValue)
{
    const std::vector<float> values = SampleValues();
    int64_t worstRcp = 0;
    int64_t worstRsqrt = 0;
    // Written as an addition because size() - 4 would wrap for a short vector; only whole groups
    // of four are loaded.
    for (size_t i = 0; i + 4 <= values.size(); i += 4)
    {
        alignas(16) float rcp[4];
        alignas(16) float rsqrt[4];
        alignas(16) float negativeRcp[4];
        const math4::float4 x = math4::LoadUnaligned(&values[i]);
        math4::Store(rcp, math4::Rcp(x));
        math4::Store(rsqrt, math4::Rsqrt(x));
        // No sample is zero, so 0 - x is exactly -x and the sign is the only difference between
        // the two Rcp inputs.
        math4::Store(negativeRcp, math4::Rcp(math4::Splat(0.0f) - x));
        for (int k = 0; k < 4; ++k)
        {
            const float v = values[i + k];
            const float exactRcp = float(1.0 / double(v));
            const float exactRsqrt = float(1.0 / std::sqrt(double(v)));
            // Updated before the assertions, which leave the test at the first lane more than 2
            // ulp off.
            worstRcp = std::max(worstRcp, UlpDistance(rcp[k], exactRcp));
            worstRsqrt = std::max(worstRsqrt, UlpDistance(rsqrt[k], exactRsqrt));
            EXPECT_EQ(Bits(-rcp[k]), Bits(negativeRcp[k])) << "the sign passes through, " << v;
            ASSERT_LE(UlpDistance(rcp[k], exactRcp), 2) << v;
            ASSERT_LE(UlpDistance(rsqrt[k], exactRsqrt), 2) << v;
        }
    }
    // Reached only when every lane passed, so the recorded figures lie between 0 and 2 and show
    // how much of the tolerance is used.
    RecordProperty("worst rcp ulp", int(worstRcp));
    RecordProperty("worst rsqrt ulp", int(worstRsqrt));

    // Zero is selected explicitly, since a seed of zero refines to garbage.
    alignas(16) float zeros[4];
    // Lanes 0 and 1 differ only in the sign of zero, which has to carry over to the infinity.
    math4::Store(zeros, math4::Rcp(math4::Set(0.0f, -0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(INFINITY, zeros[0]);
    EXPECT_EQ(-INFINITY, zeros[1]);
    math4::Store(zeros, math4::Rsqrt(math4::Splat(0.0f)));
    EXPECT_EQ(INFINITY, zeros[0]);
}

TEST(Float4Tests, SqrtIsTheCorrectlyRoundedRoot)
{
    std::vector<float> values = SampleValues();
    // The four special inputs fill the first group exactly. The root of -0 is -0, which only a
    // comparison of bits tells from +0, and the denormal 1e-45f fails if inputs are flushed to
    // zero.
    values.insert(values.begin(), {0.0f, -0.0f, INFINITY, 1e-45f});
    for (size_t i = 0; i + 4 <= values.size(); i += 4)
    {
        alignas(16) float roots[4];
        math4::Store(roots, math4::Sqrt(math4::LoadUnaligned(&values[i])));
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(Bits(float(std::sqrt(double(values[i + k])))), Bits(roots[k])) << values[i + k];
    }
}

#if defined(__SSE2__)
namespace
{
    // Fills a vector type of either build from 16 readable bytes; the copy puts no alignment
    // demand on p, so any element of a std::vector can start a group.
    template<class V>
    V FromLanes(const void* p)
    {
        V v;
        std::memcpy(&v, p, 16);
        return v;
    }

    // Every operation of one build over the same inputs, its results appended as bits (the
    // operations are found by argument lookup in the build's namespace).
    template<class F, class I>
    void RunEveryOperation(const float* a, const float* b, const int32_t* n, const int32_t* m, std::vector<uint32_t>& out)
    {
        const F x = FromLanes<F>(a);
        const F y = FromLanes<F>(b);
        const I p = FromLanes<I>(n);
        const I q = FromLanes<I>(m);
        const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // Lower bound for the Rsqrt input, since x may be zero or negative here.
        const float tinies[4] = {1e-20f, 1e-20f, 1e-20f, 1e-20f};
        // Scaling by 1000 gives TruncateToInt fractions to cut off, and the large samples take it
        // past the int range, where the scalar build must still return what the SSE conversion
        // does.
        const float thousands[4] = {1000.0f, 1000.0f, 1000.0f, 1000.0f};
        const F one = FromLanes<F>(ones);
        const F floats[] = {x + y, x - y, x * y, x / y, Min(x, y), Max(x, y), Clamp(x, y, y + one),
                            MulAdd(x, y, x), Rcp(x), Rsqrt(Max(x, FromLanes<F>(tinies))), Sqrt(x * x), CompareLess(x, y),
                            CompareLessEqual(x, y), CompareGreater(x, y), CompareGreaterEqual(x, y),
                            CompareEqual(x, y), Select(CompareLess(x, y), x, y), And(x, y), Or(x, y), Xor(x, y),
                            ToFloat(p)};
        const I ints[] = {p + q, p - q, p * q, p & q, p | q, p ^ q, ShiftLeft(p, 11), ShiftRight(p, 19),
                          ShiftRight(p, 8), CompareEqual(p, q), CompareGreater(p, q),
                          Select(CompareGreater(p, q), p, q), TruncateToInt(x * FromLanes<F>(thousands)), AsInt(x),
                          Add16(p, q), Sub16(p, q), Mul16(p, q), ShiftRight16(p, 8), WidenLow8(p), WidenHigh8(q),
                          Narrow16(p, q), Narrow16(WidenLow8(p), WidenHigh8(q)), InterleaveLow(p, q), InterleaveHigh(p, q)};
        // Both builds append in this same order, so equal indices mean the same operation and
        // lane. One call adds 21 * 4 + 24 * 4 + 1 = 181 words; a mismatch at index 32 would be
        // lane 0 of the ninth float result, Rcp(x).
        for (const F& f : floats)
            for (int k = 0; k < 4; ++k)
                out.push_back(Bits(Lane(f, k)));
        for (const I& i : ints)
            for (int k = 0; k < 4; ++k)
                out.push_back(uint32_t(Lane(i, k)));
        out.push_back(uint32_t(MoveMask(CompareLess(x, y))));
    }
}

TEST(Float4Tests, TheScalarBuildGivesTheSseBitsOnEveryOperation)
{
    std::vector<float> values = SampleValues();
    // Signs, zeros, halves and values past the int range.
    const float extra[] = {-1.5f, 0.0f, -0.0f, 2.5f, -2.5f, 0.5f, 3e9f, -3e9f, 1e-45f, -7.25f, 65535.0f, 0.99999f};
    values.insert(values.end(), std::begin(extra), std::end(extra));
    std::vector<int32_t> ints;
    uint32_t state = 99;
    for (size_t i = 0; i < values.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        ints.push_back(int32_t(state));
    }
    // The extremes sit in the first group, where the scalar arithmetic has to wrap as the SSE
    // lanes do.
    ints[0] = INT32_MIN;
    ints[1] = -1;
    ints[2] = INT32_MAX;
    std::vector<uint32_t> simd;
    std::vector<uint32_t> plain;
    // Each step reads eight values but advances by four, so the second operand of one call becomes
    // the first operand of the next.
    for (size_t i = 0; i + 8 <= values.size(); i += 4)
    {
        RunEveryOperation<math4::sse2::float4, math4::sse2::int4>(&values[i], &values[i + 4], &ints[i], &ints[i + 4], simd);
        RunEveryOperation<math4::scalar::float4, math4::scalar::int4>(&values[i], &values[i + 4], &ints[i], &ints[i + 4], plain);
    }
    // Must hold before the loop below indexes plain with positions from simd.
    ASSERT_EQ(simd.size(), plain.size());
    size_t differing = 0;
    for (size_t i = 0; i < simd.size(); ++i)
        differing += simd[i] != plain[i];
    EXPECT_EQ(0u, differing) << "of " << simd.size();
}
#endif
