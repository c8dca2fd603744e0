/*
 * Checks the view-volume functions against shapes whose answers can be worked out by hand. One
 * helper compares points within a tolerance, the other looks for a point anywhere in a list. The
 * tests share only the constant cube, so they can run in any order. Degenerate inputs, such as a w
 * of 0, coplanar points or polygons clipped away, sit beside the regular ones.
 */
#include "Runtime/Geometry/FrustumGeometry.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // Listed in the header's corner order, near face first, so it serves both as the expected
    // corners of an identity matrix and as a ready-made frustum running from z = -1 to z = 1.
    const Vector3f kCube[8] = { {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1} };

    void ExpectNearWithin(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance);
        EXPECT_NEAR(expected.y, actual.y, tolerance);
        EXPECT_NEAR(expected.z, actual.z, tolerance);
    }

    bool Contains(const dynamic_array<Vector3f>& points, const Vector3f& p)
    {
        for (const Vector3f& q : points)
            if (SqrMagnitude(q - p) < 1e-8f)
                return true;
        return false;
    }
}

TEST(FrustumGeometryTests, IdentityInverseGivesTheClipCubeInOrder)
{
    Vector3f corners[8];
    FrustumCornersFromInverse(Matrix4x4f::identity, corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kCube[i], corners[i]) << "corner " << i;
}

TEST(FrustumGeometryTests, PerspectiveCornersLieOnTheNearAndFarPlanes)
{
    Matrix4x4f projection, inverse;
    // Aspect 2 makes the half width twice the half height: at the near distance 1 they are 2 and
    // 1, at the far distance 10 they are 20 and 10.
    projection.SetPerspective(90.0f, 2.0f, 1.0f, 10.0f);
    ASSERT_TRUE(Matrix4x4f::Invert_Full(projection, inverse));
    Vector3f corners[8];
    FrustumCornersFromInverse(inverse, corners);
    // Looking down -z; a 90 degree vertical field of view reaches y = distance.
    ExpectNearWithin(Vector3f(-2, -1, -1), corners[0], 1e-4f);
    ExpectNearWithin(Vector3f(2, 1, -1), corners[2], 1e-4f);
    ExpectNearWithin(Vector3f(-20, 10, -10), corners[7], 1e-3f);

    // A w of 0 gives the origin, not a division by zero.
    Matrix4x4f degenerate = Matrix4x4f::identity;
    degenerate.Get(3, 3) = 0.0f;
    FrustumCornersFromInverse(degenerate, corners);
    EXPECT_EQ(Vector3f::zero, corners[0]);
}

TEST(FrustumGeometryTests, SliceWholeIsTheInputAndHalvesMeetInTheMiddle)
{
    Vector3f whole[8], nearHalf[8], farHalf[8];
    FrustumSlice(kCube, 0.0f, 1.0f, whole);
    FrustumSlice(kCube, 0.0f, 0.5f, nearHalf);
    FrustumSlice(kCube, 0.5f, 1.0f, farHalf);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kCube[i], whole[i]);
    for (int i = 0; i < 4; ++i)
    {
        // Both slices cut at z = -1 + 0.5 * 2 = 0. The far face of one (points 4 to 7) must equal
        // the near face of the other (0 to 3) exactly, or neighbouring slices would leave a gap.
        EXPECT_EQ(nearHalf[i + 4], farHalf[i]);
        EXPECT_EQ(0.0f, farHalf[i].z);
    }
}

TEST(FrustumGeometryTests, BoundingSphereOfEachShape)
{
    // A cube: neither face diagonal holds the other face, so the sphere through four corners.
    Vector3f center;
    float radius;
    // The far diagonal's sphere would have centre (0, 0, 1) and radius sqrt(2), but the near
    // corners are up to sqrt(6) away from it.
    FrustumBoundingSphere(kCube, center, radius);
    ExpectNearWithin(Vector3f::zero, center);
    EXPECT_NEAR(std::sqrt(3.0f), radius, 1e-5f);

    // A wide far face: its diagonal c5-c7 holds the small near face.
    Vector3f frustum[8];
    for (int i = 0; i < 4; ++i)
    {
        frustum[i] = Vector3f(kCube[i].x * 0.1f, kCube[i].y * 0.1f, -1);
        frustum[i + 4] = Vector3f(kCube[i].x * 10, kCube[i].y * 10, -2);
    }
    // Half the far diagonal is sqrt(10^2 + 10^2) = 14.14, while a near corner is only sqrt(0.02 +
    // 1) = 1.01 from the far centre.
    FrustumBoundingSphere(frustum, center, radius);
    ExpectNearWithin(Vector3f(0, 0, -2), center);
    EXPECT_NEAR(std::sqrt(200.0f), radius, 1e-4f);
}

TEST(FrustumGeometryTests, SphereThroughFourPointsAndCoplanarPoints)
{
    // Four points of the sphere about (1, 2, 3) with radius 5.
    const Vector3f points[4] = { {6, 2, 3}, {1, 7, 3}, {1, 2, -2}, {-4, 2, 3} };
    Vector3f center;
    float radius;
    SphereThroughFourPoints(points, center, radius);
    ExpectNearWithin(Vector3f(1, 2, 3), center, 1e-4f);
    EXPECT_NEAR(5.0f, radius, 1e-4f);

    const Vector3f flat[4] = { {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0} };
    SphereThroughFourPoints(flat, center, radius);
    EXPECT_FALSE(std::isfinite(center.x) && std::isfinite(radius));
}

TEST(FrustumGeometryTests, SpotPyramidFromTheLightMatrix)
{
    Matrix4x4f light;
    light.SetTranslate(Vector3f(1, 2, 3));
    Vector3f points[5];
    // The base centre is (1, 2, 3 + 4) and the half width 4 / 2 = 2, so x runs from -1 to 3 and y
    // from 0 to 4.
    SpotPyramidPoints(light, 4.0f, 2.0f, points);
    EXPECT_EQ(Vector3f(1, 2, 3), points[0]);
    EXPECT_EQ(Vector3f(-1, 0, 7), points[1]);
    EXPECT_EQ(Vector3f(3, 0, 7), points[2]);
    EXPECT_EQ(Vector3f(3, 4, 7), points[3]);
    EXPECT_EQ(Vector3f(-1, 4, 7), points[4]);
}

TEST(FrustumGeometryTests, ProjectedBoundsAsATable)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    struct Case { const char* name; std::vector<Vector3f> quad; bool empty; Vector3f min, max; };
    // At z = -10 this projection divides x and y by 10: 5 becomes 0.5, and 20 to 30 becomes 2 to
    // 3, off the screen. The z of 0 in the rows is not compared; the loop works out the depth.
    const Case cases[] = {
        { "behind the camera", { {-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5} }, true, {}, {} },
        { "right of the screen", { {20, -1, -10}, {30, -1, -10}, {30, 1, -10}, {20, 1, -10} }, true, {}, {} },
        { "centre quad", { {-5, -2.5f, -10}, {5, -2.5f, -10}, {5, 2.5f, -10}, {-5, 2.5f, -10} }, false, {-0.5f, -0.25f, 0}, {0.5f, 0.25f, 0} },
        { "covering the screen", { {-100, -100, -10}, {100, -100, -10}, {100, 100, -10}, {-100, 100, -10} }, false, {-1, -1, 0}, {1, 1, 0} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint8_t counts[1] = { 4 };
        MinMaxAABB bounds;
        ProjectedPolygonsBounds(c.quad.data(), counts, 1, projection, bounds);
        if (c.empty)
        {
            EXPECT_EQ(Vector3f::infinity, bounds.m_Min);
            EXPECT_EQ(-Vector3f::infinity, bounds.m_Max);
            continue;
        }
        // z of a point at distance 10 in a [1, 100] projection.
        const float z = (100.0f + 1.0f) / (100.0f - 1.0f) - 2.0f * 100.0f * 1.0f / ((100.0f - 1.0f) * 10.0f);
        ExpectNearWithin(Vector3f(c.min.x, c.min.y, z), bounds.m_Min, 1e-4f);
        ExpectNearWithin(Vector3f(c.max.x, c.max.y, z), bounds.m_Max, 1e-4f);
    }
}

TEST(FrustumGeometryTests, ProjectedBoundsClipAQuadCrossingTheCameraPlane)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    // A floor strip from behind the camera to far ahead: clipped at the near plane, its near
    // edge reaches the bottom of the screen.
    const Vector3f quad[4] = { {-1, -1, 5}, {1, -1, 5}, {1, -1, -50}, {-1, -1, -50} };
    const uint8_t counts[1] = { 4 };
    MinMaxAABB bounds;
    // The cut at z = -1 has w = 1, which puts y = -1 at the bottom edge and z at -1. The far end
    // at distance 50 gives y = -1 / 50, the highest point.
    ProjectedPolygonsBounds(quad, counts, 1, projection, bounds);
    EXPECT_FLOAT_EQ(-1.0f, bounds.m_Min.y);
    EXPECT_FLOAT_EQ(-1.0f, bounds.m_Min.z);
    EXPECT_NEAR(-1.0f / 50.0f, bounds.m_Max.y, 1e-5f);
}

TEST(FrustumGeometryTests, ClipPolygonByPlaneCollectsTheCut)
{
    const Vector3f square[4] = { {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0} };
    const Plane keepLeft(Vector3f(-1, 0, 0), 1);  // x <= 1
    Vector3f out[8], caps[8];
    int outCount = -1, capCount = 0;
    ASSERT_TRUE(ClipPolygonByPlane(4, square, keepLeft, outCount, out, capCount, caps));
    // The order follows the edges: the first is cut at (1, 0, 0), the second lies wholly behind,
    // the third is cut at (1, 2, 0) and ends at (0, 2, 0), the last ends at (0, 0, 0).
    ASSERT_EQ(4, outCount);
    EXPECT_EQ(Vector3f(1, 0, 0), out[0]);
    EXPECT_EQ(Vector3f(1, 2, 0), out[1]);
    EXPECT_EQ(Vector3f(0, 2, 0), out[2]);
    EXPECT_EQ(Vector3f(0, 0, 0), out[3]);
    ASSERT_EQ(2, capCount);
    EXPECT_EQ(Vector3f(1, 0, 0), caps[0]);
    EXPECT_EQ(Vector3f(1, 2, 0), caps[1]);

    // The function adds to capCount, so the caller has to reset it between polygons; outCount is
    // set by the call.
    capCount = 0;
    EXPECT_FALSE(ClipPolygonByPlane(4, square, Plane(Vector3f(1, 0, 0), -5), outCount, out, capCount, caps));
    EXPECT_EQ(0, outCount);
    EXPECT_FALSE(ClipPolygonByPlane(2, square, keepLeft, outCount, out, capCount, caps));
    EXPECT_EQ(0, outCount);
}

TEST(FrustumGeometryTests, ShadowCasterPointsOfAFrustumInsideTheScene)
{
    const MinMaxAABB scene(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    const Vector3f light(0, -1, 0);  // shining down: casters lie above, exits at y = 10
    dynamic_array<Vector3f> points(kMemGeometry);
    // A point already in the list shows that the call appends and does not clear. It also shifts
    // the corners to the odd indices.
    points.push_back(Vector3f(99, 99, 99));
    ShadowCasterPoints(kCube, light, scene, points);
    // Each of the 6 faces survives whole: 24 corners, each followed by its exit point.
    ASSERT_EQ(1u + 48u, points.size());
    EXPECT_EQ(Vector3f(99, 99, 99), points[0]);
    for (size_t i = 1; i < points.size(); i += 2)
    {
        ExpectNearWithin(Vector3f(points[i].x, 10, points[i].z), points[i + 1]);
    }
    for (const Vector3f& corner : kCube)
        EXPECT_TRUE(Contains(points, corner));
}

TEST(FrustumGeometryTests, ShadowCasterPointsOfAFrustumPartlyOrWhollyOutside)
{
    const Vector3f light(0, 0, -1);
    dynamic_array<Vector3f> points(kMemGeometry);
    ShadowCasterPoints(kCube, light, MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), points);
    EXPECT_TRUE(points.empty());

    // The scene's floor cuts the cube at y = 0: only the upper half remains, closed by the cut.
    ShadowCasterPoints(kCube, light, MinMaxAABB(Vector3f(-10, 0, -10), Vector3f(10, 10, 10)), points);
    ASSERT_FALSE(points.empty());
    for (size_t i = 0; i < points.size(); i += 2)
    {
        // Corners sit at the even indices here, and their exits lie on z = 10, as the light shines
        // towards -z.
        EXPECT_GE(points[i].y, 0.0f);
        ExpectNearWithin(Vector3f(points[i].x, points[i].y, 10), points[i + 1]);
    }
    // This is no corner of the cube: the cut made it on the edge from (-1, -1, -1) to (-1, 1, -1).
    EXPECT_TRUE(Contains(points, Vector3f(-1, 0, -1)));
    EXPECT_TRUE(Contains(points, Vector3f(1, 1, 1)));
    EXPECT_FALSE(Contains(points, Vector3f(-1, -1, -1)));
}

TEST(FrustumGeometryTests, SphereContainsEndDiscsIsStrict)
{
    const EndDiscs points = { Vector3f(0, 0, 1), Vector3f(0, 0, -1), 0.0f };
    EXPECT_TRUE(SphereContainsEndDiscs(points, Vector3f::zero, 1.001f));
    EXPECT_FALSE(SphereContainsEndDiscs(points, Vector3f::zero, 1.0f));
    // 4^2 + 3^2 = 25 = 5^2, so radius 5 only touches the rims, while 5.01^2 = 25.1 holds them.
    const EndDiscs discs = { Vector3f(0, 0, 3), Vector3f(0, 0, -3), 4.0f };
    EXPECT_FALSE(SphereContainsEndDiscs(discs, Vector3f::zero, 5.0f));
    EXPECT_TRUE(SphereContainsEndDiscs(discs, Vector3f::zero, 5.01f));
    // Moving the centre by 0.1 leaves one disc inside (16 + 8.41) but takes the other to 16 + 9.61
    // = 25.61, above 25.1; both discs have to pass.
    EXPECT_FALSE(SphereContainsEndDiscs(discs, Vector3f(0, 0, 0.1f), 5.01f));
}
