/*
 * Tests the quaternion operations against independent routes to the same answer: turning a vector
 * directly or through a matrix, measuring angles from dot products, and repeating the
 * interpolation formulas by hand. A shared table of rotations drives the matrix conversions
 * through their different branches. Comparisons use SameRotation where the code may return the
 * negated quaternion, and QuaternionNear where the sign is expected to hold.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/MathTestHelpers.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    // The axis may have any length but zero; it is normalised so that the result is a unit
    // quaternion. Half the angle goes in, as q acts twice in q v q*.
    Quaternionf AxisAngle(const Vector3f& axis, float radians)
    {
        const Vector3f a = Normalize(axis) * std::sin(radians * 0.5f);
        return Quaternionf(a.x, a.y, a.z, std::cos(radians * 0.5f));
    }

    // A spread of unit rotations, including half turns (w = 0) and each trace branch.
    const Quaternionf kRotations[] = {
        Quaternionf::identity,
        AxisAngle(Vector3f::xAxis, 0.5f),
        AxisAngle(Vector3f(1.0f, 2.0f, 3.0f), 2.0f),
        AxisAngle(Vector3f(-1.0f, 0.5f, 0.25f), -2.9f),
        Quaternionf(1.0f, 0.0f, 0.0f, 0.0f),
        Quaternionf(0.0f, 1.0f, 0.0f, 0.0f),
        Quaternionf(0.0f, 0.0f, 1.0f, 0.0f),
        AxisAngle(Vector3f(0.1f, 0.2f, -1.0f), 3.1f),
        AxisAngle(Vector3f(0.0f, 1.0f, 0.1f), 3.0f),
    };
}

TEST(QuaternionTests, ProductAppliesTheRightFactorFirst)
{
    const Quaternionf aboutX = AxisAngle(Vector3f::xAxis, kPI * 0.5f);
    const Quaternionf aboutY = AxisAngle(Vector3f::yAxis, kPI * 0.5f);
    // y first takes z to x; x then leaves x alone.
    EXPECT_PRED_FORMAT3(Vector3Near, Vector3f::xAxis, RotateVectorByQuat(aboutX * aboutY, Vector3f::zAxis), 1e-6f);
    // x first takes z to -y; y then leaves -y alone.
    EXPECT_PRED_FORMAT3(Vector3Near, -Vector3f::yAxis, RotateVectorByQuat(aboutY * aboutX, Vector3f::zAxis), 1e-6f);
    // Zero tolerance holds because both sides multiply in the same order.
    EXPECT_PRED_FORMAT3(QuaternionNear, (aboutX * aboutY) * aboutX, QuaternionMultiply3(aboutX, aboutY, aboutX), 0.0f);
}

TEST(QuaternionTests, MatrixConversionsRoundTrip)
{
    // Three different components, so a swapped axis or a wrong sign in the matrix shows up.
    const Vector3f v(0.3f, -1.2f, 2.5f);
    for (const Quaternionf& q : kRotations)
    {
        SCOPED_TRACE(::testing::Message() << "q " << q);
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        EXPECT_PRED_FORMAT3(Vector3Near, RotateVectorByQuat(q, v), m.MultiplyVector3(v), 1e-5f);
        // q and -q give the same matrix, and the diagonal branch makes its leading component
        // positive. The 3.1 radian turn about (0.1, 0.2, -1) has a negative z and so comes back as
        // -q.
        EXPECT_PRED_FORMAT3(SameRotation, q, MatrixToQuaternion(m), 1e-6f);

        Matrix4x4f wide;
        // Fills in a translation of 9 first, to prove that the conversion clears what was there.
        wide.SetTRS(Vector3f(9.0f, 9.0f, 9.0f), q, Vector3f::one);
        QuaternionToMatrix(q, wide);
        EXPECT_EQ(Vector3f::zero, wide.GetPosition());
        EXPECT_EQ(1.0f, wide.Get(3, 3));
        EXPECT_EQ(0.0f, wide.Get(3, 0));
        EXPECT_PRED_FORMAT3(SameRotation, q, Matrix4x4ToQuaternion(wide), 1e-6f);
    }
}

TEST(QuaternionTests, MatrixToQuaternionNormalises)
{
    for (const Quaternionf& q : kRotations)
    {
        SCOPED_TRACE(::testing::Message() << "q " << q);
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        // A scaled matrix is no rotation: the result is unit length, not the same turn.
        Matrix3x3f scaled = m;
        scaled.Scale(Vector3f(3.0f, 3.0f, 3.0f));
        // For the identity scaled by 3 the trace is 9, so the raw w is sqrt(10) / 2 = 1.58 before
        // normalising.
        EXPECT_NEAR(1.0f, Magnitude(MatrixToQuaternion(scaled)), 1e-6f);
        // The drift a rotation gathers from repeated products is absorbed.
        Matrix3x3f drifted = m;
        drifted.Scale(Vector3f(1.0002f, 0.9999f, 1.0001f));
        const Quaternionf result = MatrixToQuaternion(drifted);
        EXPECT_NEAR(1.0f, Magnitude(result), 1e-6f);
        EXPECT_PRED_FORMAT3(SameRotation, q, result, 1e-6f);
    }
}

TEST(QuaternionTests, SlerpEndsAndMidpoints)
{
    struct Case
    {
        Quaternionf a, b;
        float angle;  // between the two rotations
    };
    // The quaternion angle is half the rotation angle, so the dot products are about 0.54, 0.32
    // and -0.88. In size they stay below 0.95, which puts these cases on the spherical branch.
    const Case cases[] = {
        {Quaternionf::identity, AxisAngle(Vector3f::zAxis, 2.0f), 2.0f},
        {AxisAngle(Vector3f(1.0f, 1.0f, 0.0f), 0.5f), AxisAngle(Vector3f(1.0f, 1.0f, 0.0f), 3.0f), 2.5f},
        // The long way round as given: slerp flips b and takes the short arc of 1 radian.
        {AxisAngle(Vector3f::yAxis, 0.5f), -AxisAngle(Vector3f::yAxis, 1.5f), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.a << " to " << c.b);
        EXPECT_PRED_FORMAT3(QuaternionNear, c.a, QuaternionSlerp(c.a, c.b, 0.0f), 1e-6f);
        // In the flipped case t = 1 yields -b, so the end is compared as a rotation, while the
        // start keeps the sign of a.
        EXPECT_PRED_FORMAT3(SameRotation, c.b, QuaternionSlerp(c.a, c.b, 1.0f), 1e-6f);
        for (float t : {0.25f, 0.5f, 0.75f})
        {
            const Quaternionf q = QuaternionSlerp(c.a, c.b, t);
            // The spherical branch does not normalise, so this checks that the weights alone keep
            // unit length.
            EXPECT_NEAR(1.0f, Magnitude(q), 1e-5f);
            // Constant angular speed: the angle from a grows linearly with t.
            const float fromA = 2.0f * std::acos(std::min(1.0f, std::fabs(Dot(c.a, q))));
            EXPECT_NEAR(c.angle * t, fromA, 2e-3f) << "t " << t;
        }
    }
}

// The dot product is about -1, so b is flipped back to a and the blend stays at a for every t.
// Without the flip, t = 0.5 would blend to zero and divide by a zero length.
TEST(QuaternionTests, SlerpWithTheNegatedInputKeepsA)
{
    const Quaternionf a = AxisAngle(Vector3f(1.0f, -2.0f, 0.5f), 1.3f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
        EXPECT_PRED_FORMAT3(QuaternionNear, a, QuaternionSlerp(a, -a, t), 1e-6f);
}

TEST(QuaternionTests, SlerpIsLinearFromADotOf095)
{
    // a . b is exactly the float 0.95: the linear branch, a normalised blend.
    const Quaternionf a = Quaternionf::identity;
    const Quaternionf b(0.0f, 0.0f, std::sqrt(1.0f - 0.95f * 0.95f), 0.95f);
    // With a as identity the dot product is just b.w. The assertion makes sure the test sits on
    // the threshold, where the strict comparison picks the linear branch.
    ASSERT_EQ(0.95f, Dot(a, b));
    const float t = 0.25f;
    const Quaternionf blend = Normalize(a + (b - a) * t);
    const Quaternionf result = QuaternionSlerp(a, b, t);
    EXPECT_PRED_FORMAT3(QuaternionNear, blend, result, 2e-7f);

    // Just below, the spherical branch: the two differ by more than rounding.
    const Quaternionf c(0.0f, 0.0f, std::sqrt(1.0f - 0.9499f * 0.9499f), 0.9499f);
    const float theta = std::acos(Dot(a, c));
    const Quaternionf spherical = (c * std::sin(theta * t) + a * std::sin((1.0f - t) * theta)) * (1.0f / std::sin(theta));
    EXPECT_PRED_FORMAT3(QuaternionNear, spherical, QuaternionSlerp(a, c, t), 1e-7f);
    // Shows that the check above can tell the branches apart: they differ by over 1e-5, against
    // its tolerance of 1e-7.
    EXPECT_GT(std::fabs(Normalize(a + (c - a) * t).z - spherical.z), 1e-5f);
}

TEST(QuaternionTests, FromToQuaternionTurnsFromOntoTo)
{
    // Unit vectors, as the function expects: a quarter turn, two opposite pairs and an identical
    // pair.
    const Vector3f pairs[][2] = {
        {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.6f, 0.8f}, {0.0f, -0.6f, -0.8f}},
        {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const auto& pair : pairs)
    {
        const Quaternionf q = FromToQuaternion(pair[0], pair[1]);
        EXPECT_NEAR(1.0f, Magnitude(q), 1e-6f);
        // Opposite vectors have no single rotation axis, so the test checks where from lands and
        // not which quaternion was chosen.
        EXPECT_PRED_FORMAT3(Vector3Near, pair[1], RotateVectorByQuat(q, pair[0]), 1e-5f);
    }
}

TEST(QuaternionTests, LookRotationToQuaternion)
{
    // Deliberately not unit length, hence the Normalize in the expected direction.
    const Vector3f forward(-3.0f, 1.0f, 2.0f);
    Quaternionf q = Quaternionf::identity;
    ASSERT_TRUE(LookRotationToQuaternion(forward, Vector3f::yAxis, q));
    EXPECT_PRED_FORMAT3(Vector3Near, Normalize(forward), RotateVectorByQuat(q, Vector3f::zAxis), 1e-6f);
    // The turned x axis stays perpendicular to up, so there is no roll.
    EXPECT_NEAR(0.0f, RotateVectorByQuat(q, Vector3f::xAxis).y, 1e-6f);

    // Degenerate up: the output is left as it was.
    const Quaternionf before(0.5f, 0.5f, 0.5f, 0.5f);
    q = before;
    // Forward parallel to up, then a zero forward.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0.0f, 2.0f, 0.0f), Vector3f::yAxis, q));
    EXPECT_EQ(before, q);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::zero, Vector3f::yAxis, q));
    EXPECT_EQ(before, q);
}
