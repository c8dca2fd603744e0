#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    void ExpectNear(const Vector3f& expected, const Vector3f& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-5f);
        EXPECT_NEAR(expected.y, actual.y, 1e-5f);
        EXPECT_NEAR(expected.z, actual.z, 1e-5f);
    }
}

TEST(AABBTests, TransformBoxAbsMovesTheCentreAndKeepsTheBoxTight)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    struct Case { const char* name; Matrix4x4f matrix; Vector3f center; Vector3f extent; };
    Matrix4x4f translate, rotateZ, scale;
    translate.SetTranslate(Vector3f(5, -1, 2));
    // A quarter turn about z swaps the x and y extents.
    rotateZ.SetTR(Vector3f::zero, Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    // A mirrored scale still gives positive extents.
    scale.SetScale(Vector3f(-2, 1, 0.5f));
    const Case cases[] = {
        { "translate", translate, Vector3f(6, -1, 2), Vector3f(1, 2, 3) },
        { "rotate z", rotateZ, Vector3f(0, 1, 0), Vector3f(2, 1, 3) },
        { "mirror scale", scale, Vector3f(-2, 0, 0), Vector3f(2, 2, 1.5f) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AABB out;
        TransformBoxAbs(box, c.matrix, out);
        ExpectNear(c.center, out.GetCenter());
        ExpectNear(c.extent, out.GetExtent());
    }
}

TEST(AABBTests, CornerOrders)
{
    Vector3f bits[8];
    BoxCornersCenterExtent(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)), bits);
    const Vector3f expectedBits[8] = { {0, 1, 2}, {2, 1, 2}, {0, 3, 2}, {2, 3, 2}, {0, 1, 4}, {2, 1, 4}, {0, 3, 4}, {2, 3, 4} };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expectedBits[i], bits[i]) << "corner " << i;

    Vector3f ring[8];
    BoxCornersMinMax(MinMaxAABB(Vector3f(0, 1, 2), Vector3f(2, 3, 4)), ring);
    const Vector3f expectedRing[8] = { {0, 1, 2}, {2, 1, 2}, {2, 3, 2}, {0, 3, 2}, {0, 1, 4}, {2, 1, 4}, {2, 3, 4}, {0, 3, 4} };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expectedRing[i], ring[i]) << "corner " << i;
}

TEST(AABBTests, TransformedCornersBoundTheRotatedBox)
{
    // An eighth turn about z: the unit square's corners reach sqrt(2) along x and y.
    Matrix4x4f rotate;
    rotate.SetTR(Vector3f(1, 0, 0), Quaternionf(0, 0, std::sin(0.3926991f), std::cos(0.3926991f)));
    AABB out;
    TransformBoxCorners(AABB(Vector3f::zero, Vector3f(1, 1, 2)), rotate, out);
    ExpectNear(Vector3f(1, 0, 0), out.GetCenter());
    ExpectNear(Vector3f(std::sqrt(2.0f), std::sqrt(2.0f), 2), out.GetExtent());

    MinMaxAABB minMax;
    TransformMinMaxBoxCorners(MinMaxAABB(Vector3f(-1, -1, -2), Vector3f(1, 1, 2)), rotate, minMax);
    ExpectNear(Vector3f(1 - std::sqrt(2.0f), -std::sqrt(2.0f), -2), minMax.GetMin());
    ExpectNear(Vector3f(1 + std::sqrt(2.0f), std::sqrt(2.0f), 2), minMax.GetMax());

    // out may be the input box.
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 2));
    TransformBoxCorners(box, rotate, box);
    ExpectNear(out.GetExtent(), box.GetExtent());
}
