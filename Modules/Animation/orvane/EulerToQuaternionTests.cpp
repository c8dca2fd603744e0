// The clip kernels' Euler conversion against the three axis rotations composed in double
// precision in each order (the first applied axis on the right of the Hamilton product).

#include "Modules/Animation/orvane/EulerToQuaternion.h"

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/RotationOrderSigns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Double precision keeps the reference's own rounding far below the tolerance of 2e-6.
struct QuaternionD
{
    double x, y, z, w;
};

// The product a * b turns a vector by b first and then by a.
QuaternionD Multiply(const QuaternionD& a, const QuaternionD& b)
{
    return QuaternionD{a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y, a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
                       a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Dividing by 360 instead of 180 gives the half angle: 90 degrees becomes pi / 4, with sine and
// cosine both 0.7071.
QuaternionD Axis(int axis, double degrees)
{
    const double half = degrees * M_PI / 360.0;
    double v[3] = {0, 0, 0};
    v[axis] = std::sin(half);
    return QuaternionD{v[0], v[1], v[2], std::cos(half)};
}

// The axes in the order they turn a vector, per rotation order.
const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// Angles are looked up by axis, not by place in the order: order 2 turns about y by degrees[1],
// then z by degrees[2], then x by degrees[0].
QuaternionD Compose(const double degrees[3], int order)
{
    const int* axes = kAxes[order];
    return Multiply(Axis(axes[2], degrees[axes[2]]), Multiply(Axis(axes[1], degrees[axes[1]]), Axis(axes[0], degrees[axes[0]])));
}

class EulerToQuaternionTests : public ::testing::Test
{
protected:
    // The conversion reads the sign table, so it is filled once before the first test runs.
    static void SetUpTestSuite() { orvane::InitRotationOrderSigns(); }
};

TEST_F(EulerToQuaternionTests, EveryOrderMatchesTheComposedAxisRotations)
{
    // The fixed seed makes a failing set of angles come back on the next run.
    std::mt19937 random(7);
    // Two full turns either way take the half angles through a whole period. The quaternion's sign
    // must match too: q and -q are the same rotation, but the components are compared one by one.
    std::uniform_real_distribution<double> angle(-720.0, 720.0);
    for (int order = 0; order < 6; ++order)
    {
        const orvane::float4 zero = orvane::EulerToQuaternion(orvane::float4{0, 0, 0, 0}, RotationOrder(order));
        EXPECT_NEAR(0.0f, zero.x, 1e-7f);
        EXPECT_NEAR(1.0f, zero.w, 2e-6f);
        for (int i = 0; i < 200; ++i)
        {
            const double degrees[3] = {angle(random), angle(random), angle(random)};
            const QuaternionD expected = Compose(degrees, order);
            const orvane::float4 q = orvane::EulerToQuaternion(orvane::float4{float(degrees[0]), float(degrees[1]), float(degrees[2]), 0}, RotationOrder(order));
            SCOPED_TRACE(::testing::Message() << "order " << order << " angles " << degrees[0] << " " << degrees[1] << " " << degrees[2]);
            EXPECT_NEAR(expected.x, q.x, 2e-6);
            EXPECT_NEAR(expected.y, q.y, 2e-6);
            EXPECT_NEAR(expected.z, q.z, 2e-6);
            EXPECT_NEAR(expected.w, q.w, 2e-6);
        }
    }
    // A known value that does not depend on Compose: the half angle is 45 degrees, so x and w are
    // both 0.7071.
    const orvane::float4 ninety = orvane::EulerToQuaternion(orvane::float4{90, 0, 0, 0}, kOrderXYZ);
    EXPECT_NEAR(0.70710678f, ninety.x, 2e-6f);
    EXPECT_NEAR(0.70710678f, ninety.w, 2e-6f);
}
} // namespace
