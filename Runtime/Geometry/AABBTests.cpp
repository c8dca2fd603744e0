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
