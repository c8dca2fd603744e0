/*
 * Checks the robust normalisation against a table of inputs and one exact extreme, then the
 * finiteness test and the shared vector constants. The table cases compare within tolerances,
 * while the sign test and most of the constants demand equality.
 */
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/MathTestHelpers.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

namespace
{
    struct RobustCase
    {
        Vector3f input;
        float epsilon;
        Vector3f expected;
        float expectedInvLength;  // relative tolerance 1e-6
    };

    // The first two rows share an input and differ only in epsilon: 1e-30 survives an epsilon of 0
    // but counts as zero under 1e-20, which selects the (0, 1, 0) fallback.
    const RobustCase kRobustCases[] = {
        {{1e-30f, 0.0f, 0.0f}, 0.0f, {1.0f, 0.0f, 0.0f}, 1e30f},
        {{1e-30f, 0.0f, 0.0f}, 1e-20f, {0.0f, 1.0f, 0.0f}, 0.0f},
        {{0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 1.0f, 0.0f}, 0.0f},
        {{0.0f, 0.0f, -5.0f}, 0.0f, {0.0f, 0.0f, -1.0f}, 0.2f},
        {{3.0f, -4.0f, 0.0f}, 0.0f, {0.6f, -0.8f, 0.0f}, 0.2f},
        // Squaring these directly overflows (3e38^2) or underflows (1e-30^2) in float.
        {{3e38f, 3e38f, 0.0f}, 0.0f, {0.70710677f, 0.70710677f, 0.0f}, 2.3570226e-39f},  // 1/|v|, a denormal
        {{-1e-30f, 2e-30f, 2e-30f}, 0.0f, {-1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}, 1.0f / 3e-30f},
        // Components at or below epsilon are dropped before normalising.
        {{2.0f, 1e-3f, -1e-3f}, 1e-3f, {1.0f, 0.0f, 0.0f}, 0.5f},
        // Ties keep the earlier axis as the dominant one; the result is the same direction.
        {{-2.0f, 2.0f, 2.0f}, 0.0f, {-0.57735026f, 0.57735026f, 0.57735026f}, 1.0f / (2.0f * 1.7320508f)},
    };
}

TEST(Vector3Tests, NormalizeRobustTable)
{
    for (const RobustCase& c : kRobustCases)
    {
        SCOPED_TRACE(::testing::Message() << "input " << c.input << " epsilon " << c.epsilon);
        // No row expects a negative value, so a call that failed to write invLength would show up.
        float invLength = -1.0f;
        const Vector3f result = NormalizeRobust(c.input, invLength, c.epsilon);
        EXPECT_PRED_FORMAT3(Vector3Near, c.expected, result, 1e-6f);
        // The tolerance scales with the expected value, so rows expecting 0 must match exactly.
        EXPECT_NEAR(c.expectedInvLength, invLength, std::fabs(c.expectedInvLength) * 1e-6f);
    }
}

TEST(Vector3Tests, NormalizeRobustKeepsTheDominantSignExactly)
{
    float invLength = 0.0f;
    // With the other components zero, the scale factor is exactly 1, so the direction can be
    // compared without a tolerance even at the largest finite float.
    const Vector3f result = NormalizeRobust(Vector3f(0.0f, -FLT_MAX, 0.0f), invLength, 0.0f);
    EXPECT_EQ(Vector3f(0.0f, -1.0f, 0.0f), result);
    EXPECT_FLOAT_EQ(1.0f / FLT_MAX, invLength);
}

TEST(Vector3Tests, IsFiniteLooksAtEveryComponent)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero, very large and denormal values all count as finite.
    EXPECT_TRUE(IsFinite(Vector3f(0, -1e38f, std::numeric_limits<float>::denorm_min())));
    // Puts each bad value into each component in turn, nine combinations, so that a component left
    // out of the test cannot go unnoticed.
    for (int component = 0; component < 3; ++component)
        for (float bad : { inf, -inf, nan })
        {
            Vector3f v(1, 2, 3);
            v.GetPtr()[component] = bad;
            EXPECT_FALSE(IsFinite(v)) << "component " << component << " = " << bad;
        }
}

TEST(Vector3Tests, SharedConstants)
{
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), Vector3f::zero);
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), Vector3f::one);
    EXPECT_TRUE(std::isinf(Vector3f::infinity.x) && Vector3f::infinity.y > 0.0f && std::isinf(Vector3f::infinity.z));
    // Fixes the sign convention of Cross: x cross y is +z, and swapping the operands would give
    // -z.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), Cross(Vector3f::xAxis, Vector3f::yAxis));
    // The estimate is within 1.5 * 2^-12 of 1 on every SSE processor.
    EXPECT_NEAR(1.0f, kInverseRsqrtEstimateOfOne.x, 1.5f / 4096.0f);
    // One computed value fills all the elements, so exact equality holds here.
    EXPECT_EQ(kInverseRsqrtEstimateOfOne.x, kInverseRsqrtEstimateOfOne.w);
}
