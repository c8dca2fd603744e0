// Mathf's exact rules: ties to even, saturating conversions, the clamp's order, the array
// extremes, Approximately's floors, Log's NaN steps, the spring step and the float limits.
#include "Scripts/Engine/Core/Mathf.h"

#include "Platform/Tarnix/Exception.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

using TrelmEngine::Mathf;

namespace
{
// Builds a script array from a braced list, so a test can state its elements inline. Elements keep
// the order of the list, which matters for the NaN case where the first position decides.
template<class T>
Tarnix::ArrayOf<T>* ArrayOf(std::initializer_list<T> values)
{
    Tarnix::ArrayOf<T>* array = Tarnix::ArrayOf<T>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (T value : values)
        array->Data()[i++] = value;
    return array;
}

// Exposes the exact encoding of a float, so the limits can be checked bit for bit instead of
// against a rounded decimal. memcpy makes the copy without breaking the aliasing rules.
uint32_t BitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

TEST(MathfTests, RoundingTiesToEvenAndSaturates)
{
    struct Case
    {
        float value;
        int32_t round, floor, ceil;
    };
    // Each row holds the input, then the expected round, floor and ceiling. The halves sit on both
    // sides of zero and after both even and odd whole parts, so plain half-up or
    // half-away-from-zero rounding would fail. 1e10 is beyond the int range of about 2.1e9 and
    // must stop at the limits.
    const Case cases[] = {
        {0.5f, 0, 0, 1},   {1.5f, 2, 1, 2},    {2.5f, 2, 2, 3},    {3.5f, 4, 3, 4},   {2.4f, 2, 2, 3},
        {-0.5f, 0, -1, 0}, {-1.5f, -2, -2, -1}, {-2.5f, -2, -3, -2}, {-3.5f, -4, -4, -3}, {-2.6f, -3, -3, -2},
        {1e10f, INT32_MAX, INT32_MAX, INT32_MAX}, {-1e10f, INT32_MIN, INT32_MIN, INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.round, Mathf::RoundToInt(c.value)) << c.value;
        EXPECT_EQ(c.floor, Mathf::FloorToInt(c.value)) << c.value;
        EXPECT_EQ(c.ceil, Mathf::CeilToInt(c.value)) << c.value;
    }
    EXPECT_EQ(2.0f, Mathf::Round(2.5f));
    EXPECT_EQ(-2.0f, Mathf::Round(-2.5f));
    // 5.5 has an odd whole part, so the tie moves up to 6, unlike 2.5 above, which stays at 2.
    EXPECT_EQ(6.0f, Mathf::Round(5.5f));
}

TEST(MathfTests, SignClampAndAbsoluteValues)
{
    EXPECT_EQ(1.0f, Mathf::Sign(0.0f));
    EXPECT_EQ(1.0f, Mathf::Sign(-0.0f));
    EXPECT_EQ(-1.0f, Mathf::Sign(-2.0f));
    EXPECT_EQ(10.0f, Mathf::Clamp(5.0f, 10.0f, 0.0f)) << "the minimum test wins";
    EXPECT_EQ(10, Mathf::Clamp(5, 10, 0));
    EXPECT_EQ(3, Mathf::Clamp(7, 0, 3));
    EXPECT_EQ(0.0f, Mathf::Clamp01(-1.0f));
    EXPECT_EQ(1.0f, Mathf::Clamp01(2.0f));
    // NaN passes through the clamp, because neither bound test is true for it.
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(INT32_MIN, Mathf::Abs(INT32_MIN)) << "the integer negation wraps, as specified";
    EXPECT_EQ(7, Mathf::Abs(-7));
    EXPECT_EQ(0.0f, Mathf::Abs(-0.0f));
    EXPECT_EQ(10.0f, Mathf::Lerp(0.0f, 10.0f, 2.0f));
    EXPECT_EQ(20.0f, Mathf::LerpUnclamped(0.0f, 10.0f, 2.0f));
    EXPECT_EQ(0.0f, Mathf::InverseLerp(3.0f, 3.0f, 100.0f));
    EXPECT_EQ(0.25f, Mathf::InverseLerp(2.0f, 6.0f, 3.0f));
    // -1 lies one below the range and wraps to 3 - 1 = 2; 7 drops two whole lengths and leaves 1.
    EXPECT_EQ(2.0f, Mathf::Repeat(-1.0f, 3.0f));
    EXPECT_EQ(1.0f, Mathf::Repeat(7.0f, 3.0f));
}

TEST(MathfTests, ArrayExtremes)
{
    EXPECT_EQ(0.0f, Mathf::Min(Tarnix::ArrayOf<float>::New(0)));
    EXPECT_EQ(0, Mathf::Max(Tarnix::ArrayOf<int32_t>::New(0)));
    // The minimum appears twice to cover a tie.
    EXPECT_EQ(-2.0f, Mathf::Min(ArrayOf<float>({3.0f, -2.0f, 5.0f, -2.0f})));
    EXPECT_EQ(5.0f, Mathf::Max(ArrayOf<float>({3.0f, -2.0f, 5.0f})));
    EXPECT_EQ(-9, Mathf::Min(ArrayOf<int32_t>({4, -9, 0})));
    EXPECT_EQ(4, Mathf::Max(ArrayOf<int32_t>({4, -9, 0})));
    // A NaN first element stays: nothing compares less or greater than it.
    EXPECT_TRUE(std::isnan(Mathf::Min(ArrayOf<float>({std::numeric_limits<float>::quiet_NaN(), 1.0f}))));
    // The cast selects the float array overload; a bare nullptr would fit the int array one
    // equally well and not compile.
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(),
              ScriptingTest::RaisedClass([] { Mathf::Min(static_cast<Tarnix::ArrayOf<float>*>(nullptr)); }));
}

TEST(MathfTests, ApproximatelyHasARelativeAndAnAbsoluteFloor)
{
    // Near zero only the absolute floor of about 9.4e-38 counts: 1e-38 is inside it and 1e-37 is
    // outside.
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-38f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-37f));
    // Around 1 the tolerance is about 1e-6, so a gap of 2e-6 fails and one of 5e-7 passes. At a
    // million it has grown to about 1, which admits the 0.5 below.
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.000002f));
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000005f));
    EXPECT_TRUE(Mathf::Approximately(1000000.0f, 1000000.5f));
    EXPECT_FALSE(Mathf::Approximately(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()));
}

TEST(MathfTests, LogReturnsNaNForTheDegenerateBases)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Exact equality works because the quotient is formed in double and then narrowed to float.
    EXPECT_EQ(3.0f, Mathf::Log(8.0f, 2.0f));
    EXPECT_TRUE(std::isnan(Mathf::Log(nan, 2.0f)));
    EXPECT_TRUE(std::isnan(Mathf::Log(8.0f, nan)));
    EXPECT_TRUE(std::isnan(Mathf::Log(8.0f, 1.0f)));
    // Base 1 is rejected even for f = 1, where the division would be 0 / 0.
    EXPECT_TRUE(std::isnan(Mathf::Log(1.0f, 1.0f)));
    EXPECT_TRUE(std::isnan(Mathf::Log(8.0f, 0.0f)));
    EXPECT_TRUE(std::isnan(Mathf::Log(8.0f, infinity)));
    // With f = 1 the zero and infinite bases fall through to ln 1 / ln p: zero.
    EXPECT_EQ(0.0f, Mathf::Log(1.0f, 0.0f));
    EXPECT_EQ(0.0f, Mathf::Log(1.0f, infinity));
    EXPECT_FLOAT_EQ(1.0f, Mathf::Log(2.7182817f));
}

TEST(MathfTests, SmoothDampSettlesWithoutOvershoot)
{
    float velocity = 0.0f;
    // Starting on the target with no velocity must return the target exactly and leave the
    // velocity at zero.
    EXPECT_EQ(4.0f, Mathf::SmoothDamp(4.0f, 4.0f, velocity, 0.3f, 100.0f, 0.02f));
    EXPECT_EQ(0.0f, velocity);

    float current = 0.0f;
    velocity = 0.0f;
    float previous = current;
    // 300 frames of 1/60 s make 5 seconds, more than sixteen smoothing times, which leaves ample
    // time to settle. The infinite speed keeps the limiter out of this part.
    for (int frame = 0; frame < 300; ++frame)
    {
        current = Mathf::SmoothDamp(current, 10.0f, velocity, 0.3f, std::numeric_limits<float>::infinity(), 1.0f / 60.0f);
        // The two assertions together demand a steady climb that never passes 10; the first bad
        // frame ends the test.
        ASSERT_LE(current, 10.0f) << frame;
        ASSERT_GE(current, previous) << frame;
        previous = current;
    }
    EXPECT_NEAR(10.0f, current, 1e-3f);

    // The speed limit: with maxSpeed 1 the step is bounded by maxSpeed times smoothTime ahead.
    velocity = 0.0f;
    // The spring sees a target of 1 instead of 100, and this step moves only about 0.017.
    const float limited = Mathf::SmoothDamp(0.0f, 100.0f, velocity, 1.0f, 1.0f, 0.1f);
    EXPECT_GT(limited, 0.0f);
    EXPECT_LT(limited, 1.0f);
}

// Paused frames (deltaTime 0) keep the value and the velocity, settled or moving.
TEST(MathfTests, SmoothDampWithoutTimeKeepsValueAndVelocity)
{
    // One value at rest on the target, one rising toward it and one falling toward it.
    struct Case { float current, target, velocity; };
    for (const Case& c : {Case{4.0f, 4.0f, 0.0f}, Case{1.0f, 4.0f, 2.5f}, Case{6.0f, 4.0f, -1.0f}})
    {
        float velocity = c.velocity;
        float current = c.current;
        // The second pass starts from the results of the first, so a NaN or drift produced by one
        // paused frame would carry on into the next.
        for (int frame = 0; frame < 2; ++frame)
            current = Mathf::SmoothDamp(current, c.target, velocity, 0.3f, 100.0f, 0.0f);
        EXPECT_EQ(c.current, current) << c.current;
        EXPECT_EQ(c.velocity, velocity) << c.current;
    }
}

// Checks the stored bits, then runs both initialisers, FloatLimits first because Mathf derives
// Epsilon from it, and checks that Epsilon has not moved.
TEST(MathfTests, EpsilonIsTheSmallestNormalFloat)
{
    EXPECT_EQ(0x00800000u, BitsOf(Mathf::Epsilon));
    EXPECT_EQ(0x00800000u, BitsOf(TrelmEngine::FloatLimits::MinNormal));
    EXPECT_EQ(0x00000001u, BitsOf(TrelmEngine::FloatLimits::MinDenormal));
    TrelmEngine::FloatLimits::Cctor();
    Mathf::Cctor();
    EXPECT_EQ(0x00800000u, BitsOf(Mathf::Epsilon));
}
