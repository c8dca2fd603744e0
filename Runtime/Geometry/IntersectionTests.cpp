/*
 * Pins the borders of the box, sphere, plane, ray, segment and triangle tests, including the
 * box-against-box helpers that Intersection.h does not declare. Many tests walk a table of named
 * cases, with SCOPED_TRACE putting the name into the failure message, and with inputs that lie on,
 * just inside or just outside a border. Where two functions must agree, such as the plain and the
 * packed plane tests, one table drives both.
 */
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    const AABB kUnitBox(Vector3f::zero, Vector3f::one);  // [-1, 1]^3

    const float kNextAfterOne = 1.0000001f;  // one unit in the last place above 1
}

TEST(IntersectionTests, BoxOverlapBordersAsATable)
{
    // strict wants shared volume, inclusive is content with a shared face or edge; the two columns
    // differ only in the touching rows.
    struct Case { const char* name; AABB b; bool strict, inclusive; };
    const Case cases[] = {
        { "face to face", AABB(Vector3f(2, 0, 0), Vector3f::one), false, true },
        { "edge to edge", AABB(Vector3f(2, 2, 0), Vector3f::one), false, true },
        { "overlapping", AABB(Vector3f(1.5f, 0, 0), Vector3f::one), true, true },
        { "apart", AABB(Vector3f(0, 0, 2.001f), Vector3f::one), false, false },
        { "inside", AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f)), true, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.strict, BoxesOverlapStrict(kUnitBox, c.b));
        EXPECT_EQ(c.inclusive, BoxesOverlapInclusive(kUnitBox, c.b));
        const MinMaxAABB a(kUnitBox.GetMin(), kUnitBox.GetMax());
        const MinMaxAABB b(c.b.GetMin(), c.b.GetMax());
        EXPECT_EQ(c.inclusive, MinMaxBoxesOverlap(a, b));
    }
}

TEST(IntersectionTests, OverlapRegionIsTheCommonBoxAndUntouchedWhenApart)
{
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    MinMaxAABB out;
    // The common box runs from the larger minimums to the smaller maximums: (1, 0, 2) to (2, 1,
    // 2). It is flat in z, where the boxes only touch, and still counts as overlap.
    ASSERT_TRUE(MinMaxBoxOverlapRegion(a, MinMaxAABB(Vector3f(1, -1, 2), Vector3f(3, 1, 5)), out));
    EXPECT_EQ(Vector3f(1, 0, 2), out.m_Min);
    EXPECT_EQ(Vector3f(2, 1, 2), out.m_Max);

    // Filled with a box that these inputs could not produce, so a write to m_Min on failure would
    // show. The boxes are apart in x, where one ends at 2 and the other starts at 3.
    out = MinMaxAABB(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
    EXPECT_FALSE(MinMaxBoxOverlapRegion(a, MinMaxAABB(Vector3f(3, 0, 0), Vector3f(4, 1, 1)), out));
    EXPECT_EQ(Vector3f(7, 7, 7), out.m_Min);
}

TEST(IntersectionTests, BoxInsideBoxCountsTouchingAsInside)
{
    EXPECT_TRUE(BoxInsideBox(kUnitBox, kUnitBox));
    // x runs from 0 to 1 and ends on the outer face; the next line's 0.6 takes it to 1.1.
    EXPECT_TRUE(BoxInsideBox(AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1)), kUnitBox));
    EXPECT_FALSE(BoxInsideBox(AABB(Vector3f(0.5f, 0, 0), Vector3f(0.6f, 1, 1)), kUnitBox));
}

TEST(IntersectionTests, BoxSphereOverlapIsStrictAtTheSurface)
{
    struct Case { const char* name; Sphere sphere; bool overlap; };
    // The comparison is radius^2 > distance^2. Touching gives 4 > 4, and a zero radius inside the
    // box gives 0 > 0, so neither overlaps. At the corner the squared distance is 3, between 1.7^2
    // = 2.89 and 1.74^2 = 3.03.
    const Case cases[] = {
        { "touching a face", Sphere(Vector3f(3, 0, 0), 2), false },
        { "just through a face", Sphere(Vector3f(3, 0, 0), 2.0001f), true },
        { "centre inside, zero radius", Sphere(Vector3f(0.5f, 0, 0), 0), false },
        { "centre inside", Sphere(Vector3f(0.5f, 0, 0), 0.01f), true },
        // Distance to the corner (1,1,1) from (2,2,2) is sqrt(3).
        { "near a corner", Sphere(Vector3f(2, 2, 2), 1.7f), false },
        { "over a corner", Sphere(Vector3f(2, 2, 2), 1.74f), true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.overlap, BoxSphereOverlap(kUnitBox, c.sphere));
    }
    EXPECT_FLOAT_EQ(3.0f, BoxDistanceSqr(Vector3f(2, 2, 2), kUnitBox));
    EXPECT_EQ(0.0f, BoxDistanceSqr(Vector3f(0.9f, -0.9f, 0), kUnitBox));
}

TEST(IntersectionTests, TransformedBoxSphereOverlapForEachTransformKind)
{
    // The four matrices drive three routes: rigid and uniform go through box space, stretched
    // through separate distances per axis, skewed through face normals.
    Matrix4x4f rigid, uniform, stretched, skewed;
    // A quarter turn about z, with exact columns.
    rigid.SetPositionAndOrthoNormalBasis(Vector3f(10, 0, 0), Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1));
    uniform.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    stretched.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(4, 1, 1));
    // Shear: x axis (1, 0, 0), y axis (1, 1, 0): the box becomes a slanted prism.
    skewed.SetIdentity();
    skewed.Get(0, 1) = 1.0f;
    struct Case { const char* name; const Matrix4x4f* m; int kind; Sphere sphere; bool overlap; };
    // The +x face lies at 11 for rigid, 12 for uniform and 14 for stretched. The sphere at 10.5
    // holds the box centre and is answered early. For the skewed box the centre at x = 2.5 is 1.5
    // / sqrt(2) = 1.06 from the slanted face, between the radii 0.3 and 1.1.
    const Case cases[] = {
        { "rigid, touching", &rigid, 0, Sphere(Vector3f(12, 0, 0), 1), false },
        { "rigid, through", &rigid, 0, Sphere(Vector3f(12, 0, 0), 1.01f), true },
        // Kind 0 ignores scale: the box is taken as unscaled.
        { "kind 0 ignores scale", &uniform, 0, Sphere(Vector3f(12.5f, 0, 0), 1), false },
        { "uniform scale", &uniform, 1, Sphere(Vector3f(12.5f, 0, 0), 1), true },
        { "uniform, touching", &uniform, 1, Sphere(Vector3f(13, 0, 0), 1), false },
        { "stretched x", &stretched, 2, Sphere(Vector3f(14.9f, 0, 0), 1), true },
        { "stretched, y not", &stretched, 2, Sphere(Vector3f(10, 2.5f, 0), 1), false },
        { "stretched, centre near", &stretched, 2, Sphere(Vector3f(10.5f, 0, 0), 1), true },
        // The slanted face x - y = 1 lies sqrt(0.5) from (2, 0, 0) along its normal.
        { "skewed, off the slant", &skewed, 2, Sphere(Vector3f(2.5f, 0, 0), 0.3f), false },
        { "skewed, over the slant", &skewed, 2, Sphere(Vector3f(2.5f, 0, 0), 1.1f), true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.overlap, TransformedBoxSphereOverlap(kUnitBox, *c.m, c.kind, c.sphere));
    }
}

TEST(IntersectionTests, BoxAgainstPlanesKeepsTouchingBoxesVisible)
{
    // x >= 1 and y <= 5.
    const Plane planes[] = { Plane(Vector3f(1, 0, 0), -1), Plane(Vector3f(0, -1, 0), 5) };
    struct Case { const char* name; Vector3f center; bool visible; bool visibleToPlane0; };
    // With extent 1, centre x = 0 puts the furthest corner exactly on x = 1, value 0, and -0.001
    // puts it behind. Centre y = 6.5 gives 5 - 6.5 + 1 = -0.5 for plane 1.
    const Case cases[] = {
        { "face on plane 0", Vector3f(0, 0, 0), true, true },
        { "just behind plane 0", Vector3f(-0.001f, 0, 0), false, false },
        { "in front of both", Vector3f(3, 0, 0), true, true },
        { "behind plane 1 only", Vector3f(3, 6.5f, 0), false, true },
    };
    PlanesSoA packed[1];
    const int padded = PackPlanesSoA(planes, 2, packed);
    ASSERT_EQ(4, padded);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AABB box(c.center, Vector3f::one);
        EXPECT_EQ(c.visible, BoxPlanesVisible(box, planes, 2));
        // Mask 3 covers both planes and must agree with the counted form; mask 1 leaves plane 1
        // out.
        EXPECT_EQ(c.visible, BoxPlaneMaskVisible(box, planes, 3));
        EXPECT_EQ(c.visibleToPlane0, BoxPlaneMaskVisible(box, planes, 1));
        EXPECT_EQ(c.visible, BoxPlanesSoAVisible(box, packed, padded));
    }
    // Mask 2 tests plane 1 only.
    EXPECT_TRUE(BoxPlaneMaskVisible(AABB(Vector3f(-5, 0, 0), Vector3f::one), planes, 2));
    EXPECT_TRUE(BoxPlaneMaskVisible(AABB(Vector3f(-5, 0, 0), Vector3f::one), planes, 0));
}

TEST(IntersectionTests, BoxAgainstPackedPlanesTestsEveryGroup)
{
    // Six planes (two groups, the second padded): x, y and z each within [-10, 10].
    const Plane planes[] = { Plane(Vector3f(1, 0, 0), 10), Plane(Vector3f(-1, 0, 0), 10), Plane(Vector3f(0, 1, 0), 10),
                             Plane(Vector3f(0, -1, 0), 10), Plane(Vector3f(0, 0, 1), 10), Plane(Vector3f(0, 0, -1), 10) };
    PlanesSoA packed[2];
    const int padded = PackPlanesSoA(planes, 6, packed);
    ASSERT_EQ(8, padded);
    struct Case { const char* name; Vector3f center; bool visible; };
    // With extent 1 a centre at 11.5 leaves the nearest face at 10.5, half a unit behind; at 11 it
    // lies on 10 and touches. Straddling is no reason to cull, as part of the box is in front of
    // each plane.
    const Case cases[] = {
        { "inside", Vector3f(0, 0, 0), true },
        { "behind plane 0 (first lane)", Vector3f(-11.5f, 0, 0), false },
        { "behind plane 3 (last lane of the first group)", Vector3f(0, 11.5f, 0), false },
        { "behind plane 4 (second group)", Vector3f(0, 0, -11.5f), false },
        { "behind plane 5 (second group, repeated in the padding)", Vector3f(0, 0, 11.5f), false },
        { "touching plane 5", Vector3f(0, 0, 11), true },
        { "straddling two planes", Vector3f(10.5f, -10.5f, 0), true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AABB box(c.center, Vector3f::one);
        EXPECT_EQ(c.visible, BoxPlanesSoAVisible(box, packed, padded));
        EXPECT_EQ(c.visible, BoxPlanesVisible(box, planes, 6));
    }
}

TEST(IntersectionTests, PackPlanesRepeatsTheLastPlane)
{
    Plane planes[6];
    // Each component has its own range (the plane number plus 0, 10, 20 or 30), so a value in the
    // wrong field or lane is visible. The normals are not unit length, which does not matter as
    // packing only copies them.
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(Vector3f(float(i), float(i + 10), float(i + 20)), float(i + 30));
    PlanesSoA packed[2];
    EXPECT_EQ(8, PackPlanesSoA(planes, 6, packed));
    EXPECT_EQ(Vector4f(0, 1, 2, 3), packed[0].nx);
    EXPECT_EQ(Vector4f(30, 31, 32, 33), packed[0].d);
    // Six planes fill eight lanes: lane 4 holds plane 4, lanes 5 to 7 hold plane 5.
    EXPECT_EQ(Vector4f(4, 5, 5, 5), packed[1].nx);
    EXPECT_EQ(Vector4f(14, 15, 15, 15), packed[1].ny);
    EXPECT_EQ(Vector4f(24, 25, 25, 25), packed[1].nz);
    EXPECT_EQ(Vector4f(34, 35, 35, 35), packed[1].d);
    EXPECT_EQ(4, PackPlanesSoA(planes, 4, packed));
}

TEST(IntersectionTests, SphereAgainstPackedPlanesAtMinusRadius)
{
    const Plane plane(Vector3f(0, 0, 1), 0);  // z >= 0
    PlanesSoA packed[1];
    const int padded = PackPlanesSoA(&plane, 1, packed);
    // The centre is exactly one radius behind: -2 < -2 is false, so the sphere stays; 0.0001
    // further culls it.
    EXPECT_TRUE(SpherePlanesSoAVisible(Sphere(Vector3f(0, 0, -2), 2), packed, padded));
    EXPECT_FALSE(SpherePlanesSoAVisible(Sphere(Vector3f(0, 0, -2.0001f), 2), packed, padded));
    EXPECT_TRUE(SpherePlanesSoAVisible(Sphere(Vector3f(0, 0, 5), 0), packed, padded));
}

TEST(IntersectionTests, RayPlaneHitsAsATable)
{
    const Plane floor(Vector3f(0, 1, 0), 0);  // y = 0, facing +y
    struct Case { const char* name; Ray ray; bool facingHit; bool twoSidedHit; float t; };
    // t counts in direction lengths: 4 units down at 2 per step is t = 2. A slope of exactly 1e-6
    // is still parallel, as the epsilon is inclusive, and an origin on the plane gives t = 0,
    // which is no hit.
    const Case cases[] = {
        { "down onto the front", Ray(Vector3f(0, 4, 0), Vector3f(0, -2, 0)), true, true, 2 },
        { "up onto the back", Ray(Vector3f(0, -4, 0), Vector3f(0, 1, 0)), false, true, 4 },
        { "pointing away", Ray(Vector3f(0, 4, 0), Vector3f(0, 1, 0)), false, false, 0 },
        { "parallel within 1e-6", Ray(Vector3f(0, 4, 0), Vector3f(1, -1e-6f, 0)), false, false, 0 },
        { "origin on the plane", Ray(Vector3f(0, 0, 0), Vector3f(0, -1, 0)), false, false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float t = -7;
        EXPECT_EQ(c.facingHit, RayFacingPlaneHit(c.ray, floor, t));
        // After a miss t is not looked at: for the ray pointing away, RayPlaneHit stores -4 before
        // it returns false.
        if (c.facingHit)
        {
            EXPECT_FLOAT_EQ(c.t, t);
        }
        // Reset so that the first call's t can't pass for the second's.
        t = -7;
        EXPECT_EQ(c.twoSidedHit, RayPlaneHit(c.ray, floor, t));
        if (c.twoSidedHit)
        {
            EXPECT_FLOAT_EQ(c.t, t);
        }
    }
}

TEST(IntersectionTests, NearestFacingPlaneTakesTheFirstOfEqualHits)
{
    const Plane planes[] = {
        Plane(Vector3f(0, 1, 0), 0),    // y = 0 facing up: hit at t = 4
        Plane(Vector3f(0, -1, 0), 2),   // y = 2 facing down: the ray hits its back, ignored
        Plane(Vector3f(0, 1, 0), -2),   // y = 2 facing up: t = 2
        Plane(Vector3f(0, 2, 0), -4),   // y = 2 again, scaled normal: t = 2, later
    };
    const Ray ray(Vector3f(0, 4, 0), Vector3f(0, -1, 0));
    int index = 99;
    // Plane 3 has twice the normal, yet -4 / -2 = 2 is the same t as for plane 2, and a tie keeps
    // the earlier index.
    EXPECT_FLOAT_EQ(2.0f, RayNearestFacingPlane(ray, planes, 4, index));
    EXPECT_EQ(2, index);
    // Plane 1 alone shows the ray its back, which leaves nothing to hit and turns the earlier
    // index 2 into -1.
    EXPECT_EQ(-1.0f, RayNearestFacingPlane(ray, planes + 1, 1, index));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(-1.0f, RayNearestFacingPlane(ray, planes, 0, index));
    EXPECT_EQ(-1, index);
}

TEST(IntersectionTests, RayTriangleBordersAreInclusive)
{
    const Vector3f p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    struct Case { const char* name; Ray ray; bool hit; float t; };
    // u + v is 1 on the edge p1-p2 and 1.0001 just outside it. Starting on the triangle gives t =
    // 0, a hit here, while the ray/plane tests refuse t = 0.
    const Case cases[] = {
        { "through the middle", Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, -1)), true, 2 },
        { "from behind", Ray(Vector3f(0.25f, 0.25f, -3), Vector3f(0, 0, 1)), true, 3 },
        { "through vertex p0", Ray(Vector3f(0, 0, 1), Vector3f(0, 0, -1)), true, 1 },
        { "through vertex p2", Ray(Vector3f(0, 1, 1), Vector3f(0, 0, -1)), true, 1 },
        { "through edge p1-p2", Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), true, 1 },
        { "just outside edge p1-p2", Ray(Vector3f(0.5f, 0.5001f, 1), Vector3f(0, 0, -1)), false, 0 },
        { "starting on the triangle", Ray(Vector3f(0.2f, 0.2f, 0), Vector3f(0, 0, -1)), true, 0 },
        { "triangle behind the ray", Ray(Vector3f(0.2f, 0.2f, 1), Vector3f(0, 0, 1)), false, 0 },
        { "parallel", Ray(Vector3f(0.2f, 0.2f, 0), Vector3f(1, 0, 0)), false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float t = -7;
        EXPECT_EQ(c.hit, RayTriangleHit(c.ray, p0, p1, p2, t));
        EXPECT_EQ(c.hit, RayTriangleHit(c.ray, p0, p1, p2));
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(c.t, t);
        }
    }
    EXPECT_FLOAT_EQ(0.5f, TriangleAreaOf(p0, p1, p2));
}

TEST(IntersectionTests, SegmentPlaneIncludesBothEnds)
{
    const Plane plane(Vector3f(1, 0, 0), -1);  // x = 1
    struct Case { const char* name; Vector3f a, b; bool hit; Vector3f point; };
    // The fraction is 0.25 for the crossing and 1 or 0 at the two ends; the short segment would
    // need 1 / 0.9 = 1.11. The parallel one lies in the plane itself and still misses, having no
    // single point to report.
    const Case cases[] = {
        { "crossing", Vector3f(0, 0, 0), Vector3f(4, 4, 0), true, Vector3f(1, 1, 0) },
        { "ending on it", Vector3f(0, 0, 0), Vector3f(1, 2, 0), true, Vector3f(1, 2, 0) },
        { "starting on it", Vector3f(1, 3, 0), Vector3f(5, 0, 0), true, Vector3f(1, 3, 0) },
        { "short of it", Vector3f(0, 0, 0), Vector3f(0.9f, 0, 0), false, Vector3f::zero },
        { "parallel", Vector3f(1, 0, 0), Vector3f(1, 5, 0), false, Vector3f::zero },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f point(-7, -7, -7);
        EXPECT_EQ(c.hit, SegmentPlaneHit(c.a, c.b, plane, point));
        if (c.hit)
        {
            EXPECT_EQ(c.point, point);
        }
    }
}

TEST(IntersectionTests, Segment2DLineLimitsOnlyTheSegment)
{
    // The line x = 1 through c and d; the segment from (0, 0) along +x with length L.
    const Vector2f c(1, 100), d(1, 101);
    struct Case { const char* name; Vector2f b; bool hit; };
    // A segment of length L along +x meets the line at t = 1 / L. L = 0.999999 gives 1.000001,
    // inside the upper limit 1.00001, and L = 0.9 gives 1.11, outside it.
    const Case cases[] = {
        { "crossing", Vector2f(2, 0), true },
        { "ends on the line", Vector2f(1, 0), true },
        { "ends 1e-6 short (t = 1.000001)", Vector2f(0.999999f, 0), true },
        { "ends well short", Vector2f(0.9f, 0), false },
        { "parallel", Vector2f(0, 5), false },
    };
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(cs.name);
        Vector2f point(-7, -7);
        EXPECT_EQ(cs.hit, Segment2DLineHit(Vector2f(0, 0), cs.b, c, d, point));
        if (cs.hit)
        {
            EXPECT_NEAR(1.0f, point.x, 1e-5f);
        }
    }
    // Where the hit lies along c->d is never checked: c and d far above still hit at y = 0.
    Vector2f point;
    ASSERT_TRUE(Segment2DLineHit(Vector2f(0, 0), Vector2f(2, 0), c, d, point));
    EXPECT_EQ(0.0f, point.y);
}

TEST(IntersectionTests, DistanceBehindPlanesIsTheNearestNegativeOne)
{
    const Plane planes[] = { Plane(Vector3f(1, 0, 0), 0), Plane(Vector3f(0, 1, 0), 0), Plane(Vector3f(0, 0, 1), 0) };
    // The distances are -3, -0.5 and 2; of the two negative ones -0.5 is nearer to 0. On the next
    // line x = 0 is on its plane and so not behind it.
    EXPECT_FLOAT_EQ(0.5f, DistanceBehindPlanes(Vector3f(-3, -0.5f, 2), planes, 3));
    EXPECT_EQ(0.0f, DistanceBehindPlanes(Vector3f(0, 1, 2), planes, 3));
    // With no planes to be behind the answer is 0, whatever the point.
    EXPECT_EQ(0.0f, DistanceBehindPlanes(Vector3f(-1, -1, -1), planes, 0));
}

TEST(IntersectionTests, EpsilonBordersSitExactlyWhereStated)
{
    // One unit in the last place past touching stays outside even the inclusive test.
    const AABB b(Vector3f(2 * kNextAfterOne, 0, 0), Vector3f::one);
    // The centres are one float step more than 2 apart, while the extents add up to exactly 2.
    EXPECT_FALSE(BoxesOverlapInclusive(kUnitBox, b));
}
