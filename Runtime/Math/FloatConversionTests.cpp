/*
 * Tests the table-driven float-to-half conversion and its inverse, first on listed bit patterns
 * and then exhaustively over the finite halves. The fixture fills the conversion table before the
 * first test, since FloatToHalf only reads it. Expected values come from constants or from
 * HalfToDouble, which computes a half's value without using the code under test.
 */
#include "Runtime/Math/FloatConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    // Copying the bits allows inputs that are awkward to write as literals, such as particular NaN
    // payloads and neighbouring floats.
    float FromBits(uint32_t bits)
    {
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }

    uint32_t ToBits(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits;
    }

    // Exact value of a finite non-negative half, written from the IEEE layout.
    double HalfToDouble(uint16_t h)
    {
        const int exponent = (h >> 10) & 0x1F;
        const int mantissa = h & 0x3FF;
        if (exponent == 0)
            return std::ldexp(static_cast<double>(mantissa), -24);
        // The added 1024 is the implicit leading bit. For 0x3C00 the exponent field is 15 and the
        // mantissa 0, giving 1024 * 2^-10 = 1.
        return std::ldexp(static_cast<double>(1024 + mantissa), exponent - 25);
    }

    class FloatConversionTests : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { InitializeHalfConversionTable(); }
    };
}

TEST_F(FloatConversionTests, TableOfCases)
{
    // Expected values from Python's struct 'e' format (IEEE binary16, round half to even) for
    // every case that is not an exact tie; ties are marked and round away from zero here.
    struct Case { uint32_t floatBits; uint16_t half; const char* what; };
    // The tie 0x3F801000 has exponent 127, so its entry is base 0x7800 with shift 12. The mantissa
    // leaves 1, and (0x7801 + 1) >> 1 is 0x3C01.
    const Case cases[] = {
        {0x3F800000u, 0x3C00, "1.0"},
        {0xC0000000u, 0xC000, "-2.0"},
        {0x477FE000u, 0x7BFF, "65504, the largest half"},
        {0x477FEF00u, 0x7BFF, "65519 rounds down"},
        {0x477FF000u, 0x7C00, "65520 rounds up to infinity (tie)"},
        {0x322BCC77u, 0x0000, "1e-8 underflows"},
        {0x7F800000u, 0x7C00, "+infinity"},
        {0xFF800000u, 0xFC00, "-infinity"},
        {0x33800000u, 0x0001, "2^-24, the smallest denormal"},
        {0x38800000u, 0x0400, "2^-14, the smallest normal"},
        {0x387FC000u, 0x03FF, "the largest denormal"},
        {0x32FFFFFFu, 0x0000, "just below 2^-25: exponent 101 -> zero"},
        {0x32800000u, 0x0000, "2^-26"},
        {0x80000000u, 0x8000, "-0.0 keeps its sign"},
        {0x3DCCCCCDu, 0x2E66, "0.1"},
        {0x3EAAAAABu, 0x3555, "1/3"},
        {0x40490FDBu, 0x4248, "pi"},
        {0xC49A5225u, 0xE4D3, "-1234.567"},
        {0x387BA882u, 0x03EF, "6e-5, a denormal"},
        {0x3F801001u, 0x3C01, "just above the tie after 1.0"},
        {0x3F800FFFu, 0x3C00, "just below the tie after 1.0"},
        {0x3F803000u, 0x3C02, "tie towards an even result (IEEE agrees)"},
        {0x33C00000u, 0x0002, "denormal tie towards an even result (IEEE agrees)"},
        {0x3F801000u, 0x3C01, "tie after 1.0: away from zero (IEEE even gives 0x3C00)"},
        {0x33000000u, 0x0001, "2^-25 tie: away from zero (IEEE even gives 0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(FromBits(c.floatBits)), c.half) << c.what;
}

TEST_F(FloatConversionTests, NaNsStayQuietNaNs)
{
    // 0x7F800001 is the critical input: its only mantissa bit is shifted out, so without the
    // forced 0x100 the result would be infinity, 0x7C00, instead of 0x7D00.
    const uint32_t nans[] = {0x7FC00000u, 0x7F800001u, 0x7FFFFFFFu, 0xFFC00000u, 0x7FA00000u};
    for (uint32_t bits : nans)
    {
        const uint16_t h = FloatToHalf(FromBits(bits));
        EXPECT_EQ(h & 0x7C00, 0x7C00) << std::hex << bits;
        EXPECT_NE(h & 0x0100, 0) << std::hex << bits;
        EXPECT_EQ((h & 0x8000) != 0, (bits & 0x80000000u) != 0) << std::hex << bits;
    }
    // The top mantissa bits survive.
    EXPECT_EQ(FloatToHalf(FromBits(0x7FC00000u)), 0x7F00);
    EXPECT_EQ(FloatToHalf(FromBits(0x7F900000u)), 0x7C00 | 0x0100 | 0x0080);
}

TEST_F(FloatConversionTests, EveryHalfAndEveryMidpointRound)
{
    // Each finite half converts back to itself; the exact midpoint to the next half rounds
    // away from zero, one float step either side of it rounds to the nearer half. Both signs.
    for (uint16_t h = 0; h < 0x7BFF; ++h)
    {
        const float value = static_cast<float>(HalfToDouble(h));
        // The cast is exact, because a midpoint needs only one bit more than a half's 11
        // significant bits. The loop ends before 0x7BFF, whose successor is infinity and has no
        // midpoint.
        const float midpoint = static_cast<float>((HalfToDouble(h) + HalfToDouble(h + 1)) * 0.5);
        ASSERT_EQ(FloatToHalf(value), h);
        ASSERT_EQ(FloatToHalf(-value), h | 0x8000);
        ASSERT_EQ(FloatToHalf(midpoint), h + 1) << "tie above " << std::hex << h;
        ASSERT_EQ(FloatToHalf(-midpoint), (h + 1) | 0x8000);
        // For a positive float, subtracting 1 from the bits gives the next value towards zero.
        ASSERT_EQ(FloatToHalf(FromBits(ToBits(midpoint) - 1)), h) << "below the tie above " << std::hex << h;
        ASSERT_EQ(FloatToHalf(FromBits(ToBits(midpoint) + 1)), h + 1);
    }
}

TEST_F(FloatConversionTests, OverflowAndUnderflowByExponent)
{
    // The non-zero mantissa must vanish: a shift of 24 removes all 23 bits, otherwise the result
    // would be a NaN.
    for (uint32_t e = 143; e <= 254; ++e)
        ASSERT_EQ(FloatToHalf(FromBits((e << 23) | 0x123456u)), 0x7C00) << e;
    for (uint32_t e = 0; e <= 101; ++e)
        ASSERT_EQ(FloatToHalf(FromBits(0x80000000u | (e << 23) | 0x7FFFFFu)), 0x8000) << e;
}

TEST_F(FloatConversionTests, HalfToFloatIsExactAndInvertsFloatToHalf)
{
    // Every finite half widens to its exact value and narrows back to itself.
    for (uint32_t h = 0; h < 0x10000u; ++h)
    {
        // The counter is 32 bits wide because a uint16_t would wrap before reaching 0x10000 and
        // never end the loop.
        const uint16_t half = static_cast<uint16_t>(h);
        const float f = HalfToFloat(half);
        if (((h >> 10) & 0x1Fu) == 0x1Fu)
        {
            EXPECT_EQ((h & 0x3FFu) != 0, std::isnan(f)) << h;
            // NaNs cannot all make the round trip, since narrowing sets bit 0x100: 0x7C01 would
            // return as 0x7D01.
            continue;
        }
        const double magnitude = HalfToDouble(static_cast<uint16_t>(h & 0x7FFFu));
        EXPECT_EQ((h & 0x8000u) != 0 ? -magnitude : magnitude, static_cast<double>(f)) << h;
        // This also checks the sign of negative zero, which the comparison above cannot see
        // because -0.0 equals 0.0.
        EXPECT_EQ(half, FloatToHalf(f)) << h;
    }
    EXPECT_EQ(ToBits(HUGE_VALF), ToBits(HalfToFloat(0x7C00)));
}
