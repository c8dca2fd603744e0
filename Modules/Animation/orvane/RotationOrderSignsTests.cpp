// The clip kernels' rotation-order signs, filled by the module's start-up: each order's signs,
// put into the kernels' half-angle sum, give the quaternion composed from the three axis
// rotations in that order with the Hamilton product (the reference).

#include "Modules/Animation/orvane/RotationOrderSigns.h"

#include "Modules/Animation/AnimationModule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
Quaternionf AxisRotation(int axis, float angle)
{
    float v[3] = {0.0f, 0.0f, 0.0f};
    v[axis] = std::sin(angle * 0.5f);
    return Quaternionf(v[0], v[1], v[2], std::cos(angle * 0.5f));
}

// The kernels' sum over the half angles with one order's signs.
Quaternionf FromSigns(const orvane::RotationOrderSigns& s, const float angles[3])
{
    const float sx = std::sin(angles[0] * 0.5f), cx = std::cos(angles[0] * 0.5f);
    const float sy = std::sin(angles[1] * 0.5f), cy = std::cos(angles[1] * 0.5f);
    const float sz = std::sin(angles[2] * 0.5f), cz = std::cos(angles[2] * 0.5f);
    return Quaternionf(s.s0[0] * sx * cy * cz + s.s1[0] * cx * sy * sz, s.s0[1] * sx * cy * sz + s.s1[1] * cx * sy * cz,
                       s.s0[2] * cx * cy * sz + s.s1[2] * sx * sy * cz, s.s0[3] * cx * cy * cz + s.s1[3] * sx * sy * sz);
}

TEST(RotationOrderSignsTests, EachOrdersSignsGiveTheAxisRotationsComposedInThatOrder)
{
    kAnimationModule.load();
    // Axes in the order they turn a vector: the first applied is the right-hand factor.
    const struct
    {
        RotationOrder order;
        int first, second, third;
    } orders[] = {
        {kOrderXYZ, 0, 1, 2}, {kOrderXZY, 0, 2, 1}, {kOrderYZX, 1, 2, 0},
        {kOrderYXZ, 1, 0, 2}, {kOrderZXY, 2, 0, 1}, {kOrderZYX, 2, 1, 0},
    };
    // Distinct angles on every axis, so that a wrong sign on any term shows.
    const float angleSets[][3] = {{0.3f, -1.1f, 2.0f}, {-2.5f, 0.7f, -0.4f}, {1.2f, 1.3f, 1.4f}};
    for (const auto& o : orders)
    {
        for (const auto& angles : angleSets)
        {
            const Quaternionf expected = AxisRotation(o.third, angles[o.third]) * AxisRotation(o.second, angles[o.second]) *
                                         AxisRotation(o.first, angles[o.first]);
            const Quaternionf actual = FromSigns(orvane::GetRotationOrderSigns(o.order), angles);
            SCOPED_TRACE(testing::Message() << "order " << o.order << " angles " << angles[0] << ", " << angles[1] << ", " << angles[2]);
            EXPECT_NEAR(expected.x, actual.x, 1e-6f);
            EXPECT_NEAR(expected.y, actual.y, 1e-6f);
            EXPECT_NEAR(expected.z, actual.z, 1e-6f);
            EXPECT_NEAR(expected.w, actual.w, 1e-6f);
        }
    }
    kAnimationModule.unload();
}
} // namespace
