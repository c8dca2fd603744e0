/*
 * Compares the scalar and four-wide Euler conversions with frozen reference quaternions, with
 * rotations rebuilt from single-axis turns, and with each other. The helpers at the top supply
 * what the tests share: the list of orders, a table giving the axes each order applies, and casts
 * between the scalar and four-wide types. Forward conversions are tested over unrestricted angles,
 * while round trips keep the middle angle inside its invertible range. At gimbal lock the angles
 * are not unique, so there the tests mainly compare the rotations that the returned angles
 * rebuild. The last cases cover over-long quaternions and the arctangent around the circle.
 */
#include "Runtime/Math/EulerAngles.h"

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    // The tests loop over this list, and each value also serves as an index into kAxes.
    const RotationOrder kOrders[] = {kOrderXYZ, kOrderXZY, kOrderYZX, kOrderYXZ, kOrderZXY, kOrderZYX};

    // Translates an order into axis indices (0 = x, 1 = y, 2 = z), so that one test body can place
    // first, middle and last angles without a switch per order.
    struct OrderAxes
    {
        int first, middle, last;  // axes in the order they are applied to a vector
    };
    // Indexed by the RotationOrder value, so the rows must stay in the enum's numeric order. For
    // example kOrderYXZ is 3, and row 3 is {1, 0, 2}: y, then x, then z.
    const OrderAxes kAxes[] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

    // Builds a one-axis turn straight from the half-angle formula, without calling the conversions
    // under test, so it can act as an independent reference. The axis must be 0, 1 or 2, because
    // index 3 would overwrite the cosine in w.
    Quaternionf AboutAxis(int axis, float radians)
    {
        Quaternionf q(0.0f, 0.0f, 0.0f, std::cos(radians * 0.5f));
        q.GetPtr()[axis] = std::sin(radians * 0.5f);
        return q;
    }

    Vector4f ToVector4(const Quaternionf& q) { return Vector4f(q.x, q.y, q.z, q.w); }
    Vector4f ToVector4(const Vector3f& v) { return Vector4f(v.x, v.y, v.z, 0.0f); }
    Vector3f ToVector3(const Vector4f& v) { return Vector3f(v.x, v.y, v.z); }
    // Works in double and rounds once at the end, so the degree table adds no more than one float
    // rounding to the tested angles.
    float ToRadians(float degrees) { return float(double(degrees) * 3.14159265358979323846 / 180.0); }
}

namespace
{
    // Angles are stored by axis, not by order of application: in each row degrees[0] turns about
    // x, even where x is applied last.
    struct FrozenEulerCase
    {
        RotationOrder order;
        float degrees[3];   // about x, y, z
        float q[4];         // x, y, z, w
    };

    // Computed outside the project in double precision from the elementary rotation matrices
    // (R = R_last * R_middle * R_first, converted to a quaternion) and checked against the
    // product of the half-angle axis quaternions, whose sign the table keeps. Every angle lies
    // inside (-90, 90) degrees, so each row also inverts uniquely.
    const FrozenEulerCase kFrozenEulerCases[] =
    {
        { kOrderXYZ, { 30, 45, 60 }, { 0.022260027f, 0.439679740f, 0.360423406f, 0.822363172f } },
        { kOrderXYZ, { -20, 70, -50 }, { 0.109804137f, 0.572054324f, -0.250660519f, 0.773218085f } },
        { kOrderXYZ, { 80, -35, -15 }, { 0.577725587f, -0.308400739f, 0.096275265f, 0.749568678f } },
        { kOrderXYZ, { 5, -85, 40 }, { 0.261065662f, -0.623243673f, 0.279615339f, 0.682075734f } },
        { kOrderXZY, { 30, 45, 60 }, { 0.391903837f, 0.439679740f, 0.360423406f, 0.723317411f } },
        { kOrderXZY, { -20, 70, -50 }, { -0.367638297f, 0.572054324f, -0.250660519f, 0.689032102f } },
        { kOrderXZY, { 80, -35, -15 }, { 0.637860050f, -0.308400739f, 0.096275265f, 0.699109873f } },
        { kOrderXZY, { 5, -85, 40 }, { -0.200625411f, -0.623243673f, 0.279615339f, 0.702233601f } },
        { kOrderYZX, { 30, 45, 60 }, { 0.022260027f, 0.200562121f, 0.531975695f, 0.822363172f } },
        { kOrderYZX, { -20, 70, -50 }, { 0.109804137f, 0.451824280f, -0.431197942f, 0.773218085f } },
        { kOrderYZX, { 80, -35, -15 }, { 0.577725587f, -0.148365854f, -0.286997414f, 0.749568678f } },
        { kOrderYZX, { 5, -85, 40 }, { 0.261065662f, -0.645242125f, 0.224232053f, 0.682075734f } },
        { kOrderYXZ, { 30, 45, 60 }, { 0.022260027f, 0.439679740f, 0.531975695f, 0.723317411f } },
        { kOrderYXZ, { -20, 70, -50 }, { 0.109804137f, 0.572054324f, -0.431197942f, 0.689032102f } },
        { kOrderYXZ, { 80, -35, -15 }, { 0.577725587f, -0.308400739f, -0.286997414f, 0.699109873f } },
        { kOrderYXZ, { 5, -85, 40 }, { 0.261065662f, -0.623243673f, 0.224232053f, 0.702233601f } },
        { kOrderZXY, { 30, 45, 60 }, { 0.391903837f, 0.200562121f, 0.360423406f, 0.822363172f } },
        { kOrderZXY, { -20, 70, -50 }, { -0.367638297f, 0.451824280f, -0.250660519f, 0.773218085f } },
        { kOrderZXY, { 80, -35, -15 }, { 0.637860050f, -0.148365854f, 0.096275265f, 0.749568678f } },
        { kOrderZXY, { 5, -85, 40 }, { -0.200625411f, -0.645242125f, 0.279615339f, 0.682075734f } },
        { kOrderZYX, { 30, 45, 60 }, { 0.391903837f, 0.200562121f, 0.531975695f, 0.723317411f } },
        { kOrderZYX, { -20, 70, -50 }, { -0.367638297f, 0.451824280f, -0.431197942f, 0.689032102f } },
        { kOrderZYX, { 80, -35, -15 }, { 0.637860050f, -0.148365854f, -0.286997414f, 0.699109873f } },
        { kOrderZYX, { 5, -85, 40 }, { -0.200625411f, -0.645242125f, 0.224232053f, 0.702233601f } },
    };
}

TEST(EulerAnglesTests, MatchesTheFrozenReferenceTable)
{
    for (const FrozenEulerCase& c : kFrozenEulerCases)
    {
        SCOPED_TRACE(::testing::Message() << "order " << c.order << " degrees " << Vector3f(c.degrees[0], c.degrees[1], c.degrees[2]));
        const Vector3f radians(ToRadians(c.degrees[0]), ToRadians(c.degrees[1]), ToRadians(c.degrees[2]));
        // The row's quaternion is the expected output going forward and the input going back. The
        // two directions are thus tested separately, and matching errors cannot cancel as they
        // could in a round trip.
        const Quaternionf expected(c.q[0], c.q[1], c.q[2], c.q[3]);
        EXPECT_PRED_FORMAT3(QuaternionNear, expected, EulerToQuaternion(radians, c.order), 1e-6f);
        EXPECT_PRED_FORMAT3(Vector4Near, ToVector4(expected), EulerToQuaternion4(ToVector4(radians), c.order), 1e-6f);
        // A middle angle of 85 degrees makes the outer ones about 11 times more sensitive.
        EXPECT_PRED_FORMAT3(Vector3Near, radians, QuaternionToEuler(expected, c.order), 5e-5f);
        EXPECT_PRED_FORMAT3(Vector3Near, radians, ToVector3(QuaternionToEuler4(ToVector4(expected), c.order)), 5e-5f);
    }
}

TEST(EulerAnglesTests, ZeroAndHalfTurns)
{
    for (RotationOrder order : kOrders)
    {
        SCOPED_TRACE(::testing::Message() << "order " << order);
        // Exact equality is possible because sin 0 and cos 0 are exactly 0 and 1, so the products
        // involve no rounding.
        EXPECT_EQ(Quaternionf::identity, EulerToQuaternion(Vector3f::zero, order));
        // The half angle is pi/2, whose cosine in float is about -4.4e-8 instead of 0, hence the
        // small tolerance. With only one axis turning, the order makes no difference.
        EXPECT_PRED_FORMAT3(QuaternionNear, Quaternionf(1.0f, 0.0f, 0.0f, 0.0f), EulerToQuaternion(Vector3f(kPI, 0.0f, 0.0f), order), 1e-7f);
        EXPECT_PRED_FORMAT3(Vector4Near, Vector4f(0.0f, 0.0f, 0.0f, 1.0f), EulerToQuaternion4(Vector4f::zero, order), 0.0f);
    }
}

TEST(EulerAnglesTests, OrderNamesTheSequenceOfAxisTurns)
{
    // The z angle of 2.3 exceeds 90 degrees even though z is the middle axis in two of the orders.
    // That is fine here, since only the inverse needs a limited middle angle.
    const Vector3f angles(0.4f, -1.1f, 2.3f);
    const Vector3f v(1.0f, 2.0f, 3.0f);
    for (RotationOrder order : kOrders)
    {
        SCOPED_TRACE(::testing::Message() << "order " << order);
        const OrderAxes& axes = kAxes[order];
        // Each turn acts on the result of the previous one. Rotations about different axes do not
        // commute, so a conversion that multiplied the axis quaternions in another order would end
        // at a different vector.
        Vector3f expected = v;
        for (int axis : {axes.first, axes.middle, axes.last})
            expected = RotateVectorByQuat(AboutAxis(axis, angles.GetPtr()[axis]), expected);
        EXPECT_PRED_FORMAT3(Vector3Near, expected, RotateVectorByQuat(EulerToQuaternion(angles, order), v), 1e-5f);
    }
}

TEST(EulerAnglesTests, FourWideEulerToQuaternionMatchesScalar)
{
    std::mt19937 random(7);
    // Two full turns either way put the half angles between -pi and pi, so their sines and cosines
    // take both signs.
    std::uniform_real_distribution<float> angle(-2.0f * kPI, 2.0f * kPI);
    for (RotationOrder order : kOrders)
    {
        for (int i = 0; i < 200; ++i)
        {
            // The three draws are function arguments, whose evaluation order C++ leaves open.
            // Which axis receives which draw may vary between compilers, and the comparison does
            // not depend on it.
            const Vector3f e(angle(random), angle(random), angle(random));
            EXPECT_PRED_FORMAT3(Vector4Near, ToVector4(EulerToQuaternion(e, order)), EulerToQuaternion4(ToVector4(e), order), 2e-7f) << "order " << order << " angles " << e;
        }
    }
}

TEST(EulerAnglesTests, RoundTripInEveryOrder)
{
    // First and last angles over the whole circle; the middle one inside (-pi/2, pi/2),
    // up to 0.2 degrees from the lock.
    const float outer[] = {-3.1f, -2.0f, -0.5f, 0.0f, 0.7f, 1.6f, 3.0f};
    // At 1.567 the cosine is about 0.0038, so the tolerance below grows from 2e-6 to about 5.3e-4.
    const float middle[] = {-1.567f, -1.2f, -0.3f, 0.0f, 0.25f, 1.0f, 1.567f};
    for (RotationOrder order : kOrders)
    {
        const OrderAxes& axes = kAxes[order];
        for (float a : outer)
            for (float b : middle)
                for (float c : outer)
                {
                    Vector3f e;
                    // The angles are placed by role, so the limited value lands on the middle axis
                    // in each order: for kOrderZXY, b goes to x.
                    e.GetPtr()[axes.first] = a;
                    e.GetPtr()[axes.middle] = b;
                    e.GetPtr()[axes.last] = c;
                    SCOPED_TRACE(::testing::Message() << "order " << order << " angles " << e);
                    const Quaternionf q = EulerToQuaternion(e, order);
                    // Near the lock the outer angles are ill-conditioned (error ~ 1/cos b).
                    const float tolerance = 2e-6f / std::cos(b);
                    // The angles themselves can be compared because the outer values stay inside
                    // (-pi, pi), where an arctangent returns them without a 2 pi wrap.
                    EXPECT_PRED_FORMAT3(Vector3Near, e, QuaternionToEuler(q, order), tolerance);
                    // The doubled tolerance leaves room for the polynomial arctangent's own error
                    // on top of the rounding in q.
                    EXPECT_PRED_FORMAT3(Vector3Near, e, ToVector3(QuaternionToEuler4(ToVector4(q), order)), 2.0f * tolerance);
                }
    }
}

// With the middle axis at +-90 degrees the first and last turns share one axis, and only their sum
// or difference survives in the quaternion. The two inverses assign that turn to different axes,
// so each result is converted back and compared as a rotation.
TEST(EulerAnglesTests, GimbalLockInEveryOrder)
{
    for (RotationOrder order : kOrders)
    {
        const OrderAxes& axes = kAxes[order];
        for (float lock : {kPI * 0.5f, -kPI * 0.5f})
        {
            // With a last angle of 1.1 and a first of -2.5, the combined turn can be 3.6, which
            // passes pi and reads back as about -2.68. This is another reason not to compare outer
            // angles directly.
            for (float first : {0.0f, 0.6f, -2.5f})
            {
                Vector3f e;
                e.GetPtr()[axes.first] = first;
                e.GetPtr()[axes.middle] = lock;
                // Non-zero on purpose for the four-wide check below: a 0 on this axis cannot
                // simply be the input angle coming back.
                e.GetPtr()[axes.last] = 1.1f;
                SCOPED_TRACE(::testing::Message() << "order " << order << " angles " << e);
                const Quaternionf q = EulerToQuaternion(e, order);

                // Scalar: the first-applied angle becomes 0, the last takes the whole turn.
                const Vector3f scalar = QuaternionToEuler(q, order);
                EXPECT_EQ(0.0f, scalar.GetPtr()[axes.first]);
                // The arcsine is very steep near 1: an error of 6e-8 in its argument moves the
                // angle by about 3.5e-4, so this tolerance is far wider than the one on the
                // rotation.
                EXPECT_NEAR(lock, scalar.GetPtr()[axes.middle], 1e-3f);
                EXPECT_PRED_FORMAT3(SameRotation, q, EulerToQuaternion(scalar, order), 1e-6f);

                // Four-wide: the last-applied angle becomes 0 instead.
                const Vector3f wide = ToVector3(QuaternionToEuler4(ToVector4(q), order));
                EXPECT_EQ(0.0f, wide.GetPtr()[axes.last]);
                EXPECT_PRED_FORMAT3(SameRotation, q, EulerToQuaternion(wide, order), 1e-6f);
            }
        }
    }
}

// Pins the angles for one lock, including their signs, which a comparison of rotations alone would
// not show. The input turns x by 0.3 and z by 0; the scalar form hands that turn to z, the
// four-wide form leaves it on x.
TEST(EulerAnglesTests, XYZGimbalCase)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, kPI * 0.5f, 0.0f), kOrderXYZ);
    const Vector3f scalar = QuaternionToEuler(q, kOrderXYZ);
    const Vector4f wide = QuaternionToEuler4(ToVector4(q), kOrderXYZ);
    EXPECT_EQ(0.0f, scalar.x);
    EXPECT_NEAR(-0.3f, scalar.z, 1e-5f);  // at y = +90 degrees, x turns like -z
    EXPECT_EQ(0.0f, wide.z);
    EXPECT_NEAR(0.3f, wide.x, 2e-6f);
    EXPECT_NEAR(kPI * 0.5f, wide.y, 2e-3f);
    EXPECT_EQ(0.0f, wide.w);
}

TEST(EulerAnglesTests, ArcsineArgumentBeyondOneIsClamped)
{
    // A quaternion a little longer than unit: 2(yw - xz) exceeds 1 for the XYZ order.
    const float h = 0.70710678f * 1.0001f;
    // Here 2yw is 2h * h, about 1.0002, and an arcsine of that would be NaN without a clamp. Only
    // the orders with y in the middle see this value; in the other four the arcsine argument is 0.
    const Quaternionf q(0.0f, h, 0.0f, h);
    for (RotationOrder order : kOrders)
    {
        SCOPED_TRACE(::testing::Message() << "order " << order);
        const Vector3f scalar = QuaternionToEuler(q, order);
        const Vector4f wide = QuaternionToEuler4(ToVector4(q), order);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FALSE(std::isnan(scalar.GetPtr()[axis]));
            EXPECT_FALSE(std::isnan(wide.GetPtr()[axis]));
        }
    }
    // Clamping to 1 must give the full quarter turn, not merely some finite number.
    EXPECT_FLOAT_EQ(kPI * 0.5f, QuaternionToEuler(q, kOrderXYZ).y);
    EXPECT_FLOAT_EQ(kPI * 0.5f, QuaternionToEuler4(ToVector4(q), kOrderXYZ).y);
}

TEST(EulerAnglesTests, FourWideArctangentCoversEveryQuadrant)
{
    // Single-axis turns in the ZXY order read back on the first or last lane through atan2
    // over the whole circle.
    for (float angle = -3.14f; angle <= 3.14f; angle += 0.01f)
    {
        // The sweep stops short of +-pi, where two angles describe the same turn and the sign of
        // the result would be ambiguous.
        const Quaternionf q = AboutAxis(2, angle);
        const Vector4f wide = QuaternionToEuler4(ToVector4(q), kOrderZXY);
        // ASSERT ends the test at the first bad angle, so one fault does not report hundreds of
        // neighbouring steps.
        ASSERT_NEAR(angle, wide.z, 2e-6f) << "angle " << angle;
        ASSERT_NEAR(0.0f, wide.y, 2e-6f);
    }
}
