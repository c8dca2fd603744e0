/*
 * Checks the packed bit fields, the clamping and the decoded values of the shared-exponent colour
 * format, with inputs whose mantissa and exponent can be worked out by hand.
 */
#include "Runtime/Math/RGB9E5.h"

#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // The exponent fills the top five bits, so the shift needs no mask.
    uint32_t Exponent(uint32_t packed) { return packed >> 27; }
    uint32_t Red(uint32_t packed) { return packed & 0x1FFu; }
}

// Cases from the EXT_texture_shared_exponent encoding (bias 15, 9 mantissa bits).
TEST(RGB9E5Tests, PackingFollowsTheSharedExponentEncoding)
{
    EXPECT_EQ(0u, PackRGB9E5(0.0f, 0.0f, 0.0f));
    // 65408 / 128 = 511 at exponent 15, stored as 31: both fields are full.
    const uint32_t largest = PackRGB9E5(65408.0f, 0.0f, 0.0f);
    EXPECT_EQ(511u, Red(largest));
    EXPECT_EQ(31u, Exponent(largest));
    EXPECT_EQ(largest, PackRGB9E5(1.0e9f, 0.0f, 0.0f)); // clamped
    // 1.0 is 256 / 256 at exponent 0, stored as 16.
    const uint32_t one = PackRGB9E5(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(256u | (256u << 9) | (256u << 18) | (16u << 27), one);
    EXPECT_EQ(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), UnpackRGB9E5(one));
    EXPECT_EQ(PackRGB9E5(0.0f, 0.5f, 0.0f), PackRGB9E5(-3.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()));
}

TEST(RGB9E5Tests, RoundingUpToTheNextExponentDoublesTheScale)
{
    // 511.9 rounds to mantissa 512 at exponent 8, so it is stored as 256 at exponent 9.
    const uint32_t packed = PackRGB9E5(511.9f, 0.0f, 0.0f);
    EXPECT_EQ(256u, Red(packed));
    EXPECT_EQ(9u + 16u, Exponent(packed));
    // The stored 25 gives a scale of 2^(25 - 24) = 2, and 256 * 2 = 512.
    EXPECT_EQ(512.0f, UnpackRGB9E5(packed).r);
}

TEST(RGB9E5Tests, RepresentableValuesRoundTrip)
{
    // Half of v shares the exponent of v, so the mantissa of v must be even: 100 is stored as 400
    // * 0.25 and 50 as 200 * 0.25.
    const float values[] = {0.25f, 3.0f, 0.0078125f, 100.0f, 1232.0f};
    for (float v : values)
    {
        const ColorRGBAf c = UnpackRGB9E5(PackRGB9E5(v, v / 2.0f, 0.0f));
        EXPECT_EQ(v, c.r) << v;
        EXPECT_EQ(v / 2.0f, c.g) << v;
        EXPECT_EQ(0.0f, c.b);
        EXPECT_EQ(1.0f, c.a);
    }
}
