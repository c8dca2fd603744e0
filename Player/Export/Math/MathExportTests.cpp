// The random, rotation and colour-space internal calls, reached through the script API as
// scripts reach them: the shared generator's sequence and ranges, the Euler order and wrap,
// the interpolations' clamps and the degenerate inputs.
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Math/Random.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using TrelmEngine::Mathf;
using TrelmEngine::Quaternion;
using TrelmEngine::Vector3;

namespace
{
// Compares the stored bytes of the two generators, so a draw that altered the state is noticed
// without drawing from either one.
bool SameState(const ::Random& a, const ::Random& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Checks the axes separately, so a failure shows which one is off; the tolerance is absolute, not
// relative to the size of the value.
void ExpectNear(Vector3 expected, Vector3 actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST(MathExportRandomTests, FixedSeedGivesTheGeneratorsSequence)
{
    // Seed 42 makes 4076870683, 2922739962, 1700172395, 2620808347, 1864723394, 1792162932
    // (RandomTests.SeedsAndSequenceFromFixedSeed). 4076870683 mod 2147483647 = 1929387036,
    // and the next five mod 3 are 0, 2, 1, 2, 0.
    GetScriptingRandom().SetSeed(42);
    // The modulus is max minus min, and this call uses up the first draw, so the loop below starts
    // at the second.
    EXPECT_EQ(1929387036, TrelmEngine::Random::Range(0, 2147483647));
    for (int32_t expected : {0, 2, 1, 2, 0})
        EXPECT_EQ(expected, TrelmEngine::Random::Range(0, 3));

    // The low 23 bits of 4076870683 times the float nearest 1/8,388,607.
    GetScriptingRandom().SetSeed(42);
    // Those low 23 bits are 7195, which makes the expected value about 0.000858. The seed is set
    // again before each check so that each one starts from the same first draw.
    EXPECT_EQ(static_cast<float>(4076870683u & 0x7FFFFFu) * 1.1920930376e-7f, TrelmEngine::Random::GetValue());
    GetScriptingRandom().SetSeed(42);
    const float f = static_cast<float>(4076870683u & 0x7FFFFFu) * 1.1920930376e-7f;
    // With f about 0.000858 the result is 10 - 8f, about 9.9931: a small draw lands near the upper
    // bound, the reverse of the usual min + f * (max - min).
    EXPECT_EQ(f * 2.0f + (1.0f - f) * 10.0f, TrelmEngine::Random::Range(2.0f, 10.0f)) << "f weights min, 1 - f max";
}

TEST(MathExportRandomTests, IntegerRangesExcludeTheUpperBound)
{
    // A fixed seed makes the million draws the same on each run, so the statistical bound below
    // cannot fail by chance on one run and pass on another.
    GetScriptingRandom().SetSeed(7);
    int counts[3] = {0, 0, 0};
    const int draws = 1000000;
    for (int i = 0; i < draws; ++i)
    {
        const int32_t value = TrelmEngine::Random::Range(0, 3);
        // This has to be an ASSERT, which leaves the test at once: the next line uses the value as
        // an index into three counters.
        ASSERT_TRUE(value >= 0 && value < 3) << value;
        ++counts[value];
    }
    // A third each; the standard deviation is about 471, so 3,000 is over six of them.
    for (int count : counts)
        EXPECT_NEAR(draws / 3.0, count, 3000.0);

    // Copied by value, so the comparison is with the state before the call and not with the live
    // generator.
    const ::Random before = GetScriptingRandom().GetState();
    EXPECT_EQ(5, TrelmEngine::Random::Range(5, 5));
    EXPECT_TRUE(SameState(before, GetScriptingRandom().GetState())) << "equal bounds do not advance the generator";
    for (int i = 0; i < 100; ++i)
    {
        // With the bounds reversed the first is still included and the second excluded: the span
        // is 3 and the remainder 0, 1 or 2 is taken away from 3, giving 3, 2 or 1.
        const int32_t reversed = TrelmEngine::Random::Range(3, 0);
        ASSERT_TRUE(reversed >= 1 && reversed <= 3) << reversed;
        ASSERT_EQ(0, TrelmEngine::Random::Range(0, 1));
    }
}

TEST(MathExportQuaternionTests, EulerAnglesComeBackWrappedIntoOneTurn)
{
    // 370 loses a turn and becomes 10, while -10 gains one and becomes 350.
    ExpectNear({0, 10, 350}, Quaternion::Euler(0, 370, -10).GetEulerAngles(), 2e-3f);
    ExpectNear({0, 0, 359}, Quaternion::Euler(0, 0, -1).GetEulerAngles(), 2e-3f);
    ExpectNear({30, 45, 60}, Quaternion::Euler(Vector3{30, 45, 60}).GetEulerAngles(), 2e-3f);
    for (float degrees : {-720.0f, -190.0f, -0.5f, 0.0f, 89.0f, 359.0f, 725.0f})
    {
        const Vector3 angles = Quaternion::Euler(degrees, degrees, degrees).GetEulerAngles();
        for (float component : {angles.x, angles.y, angles.z})
        {
            // The accepted window is one turn wide but starts slightly below zero, so a component
            // a hair under zero may stay there instead of jumping to almost 360.
            EXPECT_GE(component, -0.005729578f) << degrees;
            EXPECT_LE(component, 359.99426f) << degrees;
        }
    }
    // z turns first, then x, then y: Euler(x, y, 0) is the y turn applied after the x turn.
    EXPECT_TRUE(Quaternion::Euler(90, 90, 0) == Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0));
    // Fixes the sense of a positive x turn: it carries forward (z) down onto negative y.
    ExpectNear({0, -1, 0}, Quaternion::Euler(90, 0, 0) * Vector3{0, 0, 1}, 1e-6f);

    Quaternion q = Quaternion::GetIdentity();
    q.SetEulerAngles({0, 90, 0});
    ExpectNear({1, 0, 0}, q * Vector3{0, 0, 1}, 1e-6f);
    // A zero-length rotation converts as the identity.
    ExpectNear({0, 0, 0}, Quaternion{0, 0, 0, 0}.GetEulerAngles(), 0.0f);
}

TEST(MathExportQuaternionTests, InterpolationsClampAndTakeTheShorterArc)
{
    const Quaternion a = Quaternion::GetIdentity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    // The clamped forms hold t within 0 to 1, so -1 must give exactly what 0 gives, and 2 what 1
    // gives.
    EXPECT_TRUE(Quaternion::Slerp(a, b, -1).Equals(Quaternion::Slerp(a, b, 0)));
    EXPECT_TRUE(Quaternion::Slerp(a, b, 2).Equals(Quaternion::Slerp(a, b, 1)));
    // Without the clamp, t = 2 carries on along the same arc, and twice 90 degrees is 180.
    EXPECT_NEAR(180.0f, Quaternion::Angle(a, Quaternion::SlerpUnclamped(a, b, 2)), 1e-2f);
    EXPECT_NEAR(45.0f, Quaternion::Angle(a, Quaternion::Lerp(a, b, 0.5f)), 1e-2f);
    // b and -b are the same rotation. Blended without the flip, their midpoint would be a
    // zero-length quaternion with no direction to normalise.
    EXPECT_TRUE(Quaternion::Lerp(b, Quaternion{-b.x, -b.y, -b.z, -b.w}, 0.5f) == b) << "the negated end is flipped";
    EXPECT_NEAR(30.0f, Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30)), 1e-2f);
    // The step of 200 is larger than the 90 degrees between the two, so the turn stops at the
    // target and does not overshoot.
    EXPECT_TRUE(Quaternion::RotateTowards(a, b, 200) == b);

    // The conjugate, not the inverse, of a non-unit quaternion.
    EXPECT_TRUE(Quaternion::Inverse({1, 2, 3, 4}).Equals(Quaternion{-1, -2, -3, 4}));
}

TEST(MathExportQuaternionTests, DegenerateAxesAndViewingVectors)
{
    EXPECT_TRUE(Quaternion::AngleAxis(90, {0, 0, 0}).Equals(Quaternion::GetIdentity()));
    // The axis has length 2, yet the result is that of a unit axis: z is sin 45 and w is cos 45,
    // both about 0.7071.
    const Quaternion turn = Quaternion::AngleAxis(90, {0, 0, 2});
    EXPECT_NEAR(std::sqrt(0.5f), turn.z, 1e-6f);
    EXPECT_NEAR(std::sqrt(0.5f), turn.w, 1e-6f);
    EXPECT_EQ(0.0f, turn.x);

    // Forward parallel to up: the turn from z onto forward.
    ExpectNear({0, 1, 0}, Quaternion::LookRotation({0, 3, 0}, {0, 1, 0}) * Vector3{0, 0, 1}, 1e-6f);
    ExpectNear({1, 0, 0}, Quaternion::LookRotation({2, 0, 0}, {0, 1, 0}) * Vector3{0, 0, 1}, 1e-6f);

    TestLogCapture log;
    // A zero forward vector gives the identity and one log entry; no exception is raised.
    EXPECT_TRUE(Quaternion::LookRotation({0, 0, 0}, {0, 1, 0}).Equals(Quaternion::GetIdentity()));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Look rotation viewing vector is zero", log.Messages()[0]);
    // Masked, because the mode is a set of flags and others may be set beside this one.
    EXPECT_EQ(LogMode::kLog, log.Modes()[0] & LogMode::kLog);
    EXPECT_EQ("Runtime/Math/MathScripting", log.Files()[0]);
    EXPECT_EQ(84, log.Lines()[0]);
}

TEST(MathExportQuaternionTests, TrsMatrixScalesThenRotatesThenMoves)
{
    using Trs = void(const Vector3*, const Quaternion*, const Vector3*, float*);
    // Resolved by its full signature and called with raw pointers, so the test sees the sixteen
    // floats as the native side writes them.
    Trs* trs = ExportTest::Resolve<Trs>(
        "TrelmEngine.Matrix4x4::TRS_Injected(TrelmEngine.Vector3&,TrelmEngine.Quaternion&,TrelmEngine.Vector3&,TrelmEngine.Matrix4x4&)");
    ASSERT_NE(nullptr, trs);
    const Vector3 position{1, 2, 3};
    const Vector3 scale{2, 2, 2};
    // The sine and the cosine of 45 degrees, half the turn angle, are equal, so one value serves
    // both z and w.
    const float half = std::sqrt(0.5f);
    const Quaternion quarterTurnAboutZ{0, 0, half, half};
    float m[16];
    trs(&position, &quarterTurnAboutZ, &scale, m);
    // Column-major: the x axis (column 0) turned onto y and doubled, translation in column 3.
    EXPECT_NEAR(0.0f, m[0], 1e-6f);
    EXPECT_NEAR(2.0f, m[1], 1e-6f);
    // Column 1 is the y axis, turned onto negative x and doubled.
    EXPECT_NEAR(-2.0f, m[4], 1e-6f);
    EXPECT_EQ(1.0f, m[12]);
    EXPECT_EQ(2.0f, m[13]);
    EXPECT_EQ(3.0f, m[14]);
    EXPECT_EQ(1.0f, m[15]);
}

// TRS equals the product translation x rotation x scale of its parts, through the script class.
TEST(MathExportQuaternionTests, TrsIsTheProductOfItsParts)
{
    using TrelmEngine::Matrix4x4;
    const Vector3 position{1, -2, 3};
    const Quaternion rotation = Quaternion::Euler(30, 45, 60);
    // Uneven on purpose: a uniform scale commutes with rotation, so it could not show the two
    // being applied in the wrong order.
    const Vector3 scale{2, 3, 0.5f};
    const Vector3 none{0, 0, 0};
    const Vector3 unit{1, 1, 1};
    // The rightmost factor acts first on a point: scale, then rotation, then translation.
    const Matrix4x4 product = Matrix4x4::TRS(position, Quaternion::s_Identity, unit) * Matrix4x4::TRS(none, rotation, unit) *
                              Matrix4x4::TRS(none, Quaternion::s_Identity, scale);
    Matrix4x4 trs{};
    trs.SetTRS(position, rotation, scale);
    EXPECT_TRUE(trs == product);
    const Vector3 point{0.5f, 1, -1};
    // The same order worked by hand: the point scales to (1, 3, -0.5), is then rotated, and is
    // moved last.
    ExpectNear(trs.MultiplyPoint(point), (position + rotation * Vector3{point.x * scale.x, point.y * scale.y, point.z * scale.z}), 1e-5f);
    EXPECT_TRUE(Matrix4x4::TRS(none, Quaternion::s_Identity, unit).Equals(Matrix4x4::GetIdentity()));
}

TEST(MathExportColorSpaceTests, SrgbCurveAndItsEnds)
{
    // IEC 61966-2-1 reference points: sRGB 0.5 is linear 0.214041, linear 0.5 is sRGB 0.735357.
    EXPECT_NEAR(0.214041f, Mathf::GammaToLinearSpace(0.5f), 1e-6f);
    EXPECT_NEAR(0.735357f, Mathf::LinearToGammaSpace(0.5f), 1e-6f);
    // Near black the curve is a straight line, so this is a plain division and can be compared
    // exactly.
    EXPECT_EQ(0.04f / 12.92f, Mathf::GammaToLinearSpace(0.04f));
    EXPECT_EQ(1.0f, Mathf::GammaToLinearSpace(1.0f));
    EXPECT_EQ(1.0f, Mathf::LinearToGammaSpace(1.0f));
    // Negative input is cut to 0 and does not reach the power function.
    EXPECT_EQ(0.0f, Mathf::LinearToGammaSpace(-1.0f));
    // Above 1 the sRGB curve gives way to a plain 2.2 power: 2 becomes about 4.59.
    EXPECT_EQ(std::pow(2.0f, 2.2f), Mathf::GammaToLinearSpace(2.0f));
    // NaN fails every ordered comparison, so it must come out as NaN and not as one of the clamped
    // ends.
    EXPECT_TRUE(std::isnan(Mathf::GammaToLinearSpace(std::nanf(""))));

    const TrelmEngine::Color linear = TrelmEngine::Color{0.5f, 1.0f, 0.0f, 0.25f}.GetLinear();
    EXPECT_NEAR(0.214041f, linear.r, 1e-6f);
    EXPECT_EQ(1.0f, linear.g);
    EXPECT_EQ(0.0f, linear.b);
    EXPECT_EQ(0.25f, linear.a) << "alpha is not converted";
    EXPECT_NEAR(0.5f, linear.GetGamma().r, 1e-6f);
}
