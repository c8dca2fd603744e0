// Rect, Ray and Plane: the edge rules of Contains and Overlaps, the edge setters, both
// equalities and the hash's field order, and the ray-plane intersection's refusals.
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RectInt.h"

#include "Platform/Tarnix/Boxing.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using TrelmEngine::Plane;
using TrelmEngine::Ray;
using TrelmEngine::Rect;
using TrelmEngine::Vector2;
using TrelmEngine::Vector3;

namespace
{
// Compares with Equals rather than ==, so a NaN field would match a NaN. A failure is reported at
// the line in this helper, not in the calling test, so the streamed fields are what tells one
// check from another.
void ExpectRect(Rect expected, Rect actual)
{
    EXPECT_TRUE(expected.Equals(actual)) << actual.x << ", " << actual.y << ", " << actual.width << ", " << actual.height;
}
} // namespace

// Each axis is half-open: with x 0 and width 10, the point 0 is inside, 9.99 is inside and 10 is
// not. Two rectangles that share an edge therefore never both claim a point on it.
TEST(RectTests, ContainsTakesTheMinimumEdgesAndNotTheMaximumEdges)
{
    // Ordered comparisons with NaN are false, so a NaN coordinate must come out as outside, not
    // inside.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Rect rect;
        Vector2 point;
        bool inside;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 0}, true},
        {{0, 0, 10, 10}, {9.99f, 9.99f}, true},
        {{0, 0, 10, 10}, {0, 5}, true},    // left edge
        {{0, 0, 10, 10}, {5, 0}, true},    // bottom edge
        {{0, 0, 10, 10}, {10, 5}, false},  // right edge
        {{0, 0, 10, 10}, {5, 10}, false},  // top edge
        {{0, 0, 10, 10}, {-0.001f, 5}, false},
        {{0, 0, 10, 10}, {nan, 5}, false},
        {{10, 10, -10, -10}, {5, 5}, false},  // a negative extent contains nothing
        {{0, 0, 0, 0}, {0, 0}, false},
    };
    // Both overloads are held to the same expected flag, so the Vector3 form cannot drift from the
    // Vector2 one.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.inside, c.rect.Contains(c.point)) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(c.inside, c.rect.Contains(Vector3{c.point.x, c.point.y, 1e9f})) << "z is ignored";
    }
}

TEST(RectTests, OverlapsIsStrictAndTheFlagMakesExtentsPositive)
{
    struct Case
    {
        Rect a;
        Rect b;
        // The answer for the call without a flag and for the call with false, which must agree.
        bool plain;
        // The answer with the flag set. {10, 10, -10, -10} is then read as (0, 0, 10, 10), which
        // covers (5, 5) to (6, 6), so rows three and four change from false to true whichever side
        // is inverted.
        bool allowInverse;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, false},  // touching along an edge
        {{0, 0, 10, 10}, {9.5f, 0, 5, 5}, true, true},
        {{10, 10, -10, -10}, {5, 5, 1, 1}, false, true},
        {{5, 5, 1, 1}, {10, 10, -10, -10}, false, true},
        {{0, 0, 10, 10}, {20, 20, -5, -5}, false, false},  // (15, 15, 5, 5) once flipped: apart
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.plain, c.a.Overlaps(c.b));
        EXPECT_EQ(c.plain, c.a.Overlaps(c.b, false));
        EXPECT_EQ(c.allowInverse, c.a.Overlaps(c.b, true));
    }
    // A negative extent moves the origin to the opposite corner: 10 + -10 gives 0 and the extent
    // becomes 10. A rectangle that is already positive comes back unchanged.
    ExpectRect({0, 0, 10, 10}, Rect::WithPositiveExtent({10, 10, -10, -10}));
    ExpectRect({1, 2, 3, 4}, Rect::WithPositiveExtent({1, 2, 3, 4}));
}

TEST(RectTests, EdgeSettersKeepTheOppositeEdge)
{
    // The steps build on one another, so their order matters. Minimum x 2 with the maximum held at
    // 10 leaves width 8; maximum x 4 then leaves width 2. Minimum y -5 with the maximum held at 10
    // gives height 15; maximum y 0 then gives height 5.
    Rect rect{0, 0, 10, 10};
    rect.SetXMin(2);
    ExpectRect({2, 0, 8, 10}, rect);
    rect.SetXMax(4);
    ExpectRect({2, 0, 2, 10}, rect);
    rect.SetYMin(-5);
    ExpectRect({2, -5, 2, 15}, rect);
    rect.SetYMax(0);
    ExpectRect({2, -5, 2, 5}, rect);
    // Derived from (2, -5, 2, 5): the maximum x is 2 + 2, and the centre is 2 + 1 and -5 + 2.5.
    EXPECT_EQ(4.0f, rect.GetXMax());
    EXPECT_EQ(3.0f, rect.GetCenter().x);
    EXPECT_EQ(-2.5f, rect.GetCenter().y);

    // The arguments are two corners, not an origin and a size: the width is 5 - 1 and the height 8
    // - 2.
    ExpectRect({1, 2, 4, 6}, Rect::MinMaxRect(1, 2, 5, 8));
    // x is 10 + 0.25 * 100 = 35. The y fraction 2.0 counts as 1, which gives 20 + 50 = 70 instead
    // of 120.
    const Vector2 point = Rect::NormalizedToPoint({10, 20, 100, 50}, {0.25f, 2.0f});
    EXPECT_EQ(35.0f, point.x);
    EXPECT_EQ(70.0f, point.y) << "coordinates are clamped to the rectangle";
}

TEST(RectTests, TwoEqualitiesAndTheHashOrder)
{
    // Equals treats two NaN fields as equal, while the operators follow floating-point rules and
    // call them different. Code that swaps one for the other changes its answer on NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Rect a{nan, 0, 1, 1};
    const Rect b{nan, 0, 1, 1};
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE((Rect{0.0f, 0, 1, 1}.Equals(Rect{-0.0f, 0, 1, 1})));
    EXPECT_TRUE((Rect{1, 2, 3, 4}.Equals(Tarnix::Box(Rect{1, 2, 3, 4}))));
    // A boxed value of another type is unequal and raises nothing.
    EXPECT_FALSE((Rect{1, 2, 3, 4}.Equals(Tarnix::Box(Vector2{1, 2}))));

    // 1.0f is 0x3F800000: x alone is the bits; width shifts left 2; y right 2; height right 1.
    EXPECT_EQ(0x3F800000, (Rect{1, 0, 0, 0}.GetHashCode()));
    // 0x3F800000 shifted left by 2 is 0xFE000000, which is above the largest int32_t, hence the
    // cast.
    EXPECT_EQ(static_cast<int32_t>(0xFE000000u), (Rect{0, 0, 1, 0}.GetHashCode()));
    EXPECT_EQ(0x0FE00000, (Rect{0, 1, 0, 0}.GetHashCode()));
    EXPECT_EQ(0x1FC00000, (Rect{0, 0, 0, 1}.GetHashCode()));
    // The two zeros differ in their sign bit but are equal under Equals, so they have to hash
    // alike or a hashed lookup could miss an equal key.
    EXPECT_EQ((Rect{0.0f, 0, 0, 0}.GetHashCode()), (Rect{-0.0f, 0, 0, 0}.GetHashCode()));
    EXPECT_EQ("(x:1.00, y:2.50, width:-3.00, height:4.00)", ScriptingTest::Utf8((Rect{1, 2.5f, -3, 4}.ToString())));
}

TEST(RectTests, IntegerRectanglesContainTheirMinimumEdgesOnly)
{
    using TrelmEngine::RectInt;
    using TrelmEngine::Vector2Int;
    // The maxima are 2 + 4 = 6 and 3 + 5 = 8 and are excluded, so (5, 7) is the last cell inside.
    const RectInt rect{2, 3, 4, 5};
    EXPECT_EQ(6, rect.GetXMax());
    EXPECT_EQ(8, rect.GetYMax());
    EXPECT_TRUE(rect.Contains({2, 3}));
    EXPECT_TRUE(rect.Contains({5, 7}));
    EXPECT_FALSE(rect.Contains({6, 7}));
    EXPECT_FALSE(rect.Contains({5, 8}));
    EXPECT_FALSE(rect.Contains({1, 3}));
    // 2147483647 + 1 becomes the smallest int32_t. The expected value is written as a subtraction
    // because 2147483648 does not fit an int literal.
    EXPECT_EQ(-2147483647 - 1, (RectInt{2147483647, 0, 1, 0}.GetXMax())) << "the sum wraps";
    EXPECT_TRUE(rect.Equals(Tarnix::Box(RectInt{2, 3, 4, 5})));
    EXPECT_FALSE(rect.Equals(RectInt{2, 3, 4, 6}));
}

TEST(PlaneTests, RaycastHitsInFrontAndRefusesParallelAndBehind)
{
    // The plane y = 0, facing up. The normal is given with length 2 on purpose.
    const Plane ground = Plane::FromNormalAndDistance({0, 2, 0}, 0);
    EXPECT_EQ(1.0f, ground.m_Normal.y) << "the normal is normalised";
    struct Case
    {
        Ray ray;
        bool hit;
        // Checked on refusals too: 0 for a parallel ray, and the signed distance -1 when the plane
        // lies behind. An origin on the plane gives 0 and is no hit. In the last row the unit
        // direction falls 1/sqrt(2) per unit of length, so a height of 2 takes 2 * sqrt(2).
        float enter;
    } cases[] = {
        {Ray::Make({0, 1, 0}, {0, -3, 0}), true, 1.0f},
        {Ray::Make({0, 1, 0}, {1, 0, 0}), false, 0.0f},   // parallel
        {Ray::Make({0, 1, 0}, {0, 1, 0}), false, -1.0f},  // the plane is behind
        {Ray::Make({5, 0, 5}, {0, -1, 0}), false, 0.0f},  // the origin on the plane
        {Ray::Make({0, 2, 0}, {0, -1, 1}), true, 2.0f * std::sqrt(2.0f)},
    };
    for (const Case& c : cases)
    {
        // A value that no row expects, so a Raycast that left enter unwritten would show up.
        float enter = 99.0f;
        EXPECT_EQ(c.hit, ground.Raycast(c.ray, enter));
        EXPECT_NEAR(c.enter, enter, 1e-5f);
    }
    EXPECT_EQ(2.5f, Ray::Make({0, 1, 0}, {0, 0, 4}).GetPoint(2.5f).z) << "the direction is normalised";
}

TEST(PlaneTests, ConstructorsAndFlipping)
{
    // The distance is minus the dot product of the unit normal and the point: -(1 * 5) = -5.
    const Plane fromPoint = Plane::FromNormalAndPoint({0, 0, 3}, {1, 2, 5});
    EXPECT_EQ(1.0f, fromPoint.m_Normal.z);
    EXPECT_EQ(-5.0f, fromPoint.m_Distance);
    // Flipping negates both the normal and the distance, so the same points stay on the plane and
    // only its sides swap. GetFlipped leaves fromPoint as it was; Flip changes its own object.
    const Plane flipped = fromPoint.GetFlipped();
    EXPECT_EQ(-1.0f, flipped.m_Normal.z);
    EXPECT_EQ(5.0f, flipped.m_Distance);
    Plane inPlace = fromPoint;
    inPlace.Flip();
    EXPECT_TRUE(inPlace.m_Normal.Equals(flipped.m_Normal));
    EXPECT_EQ(flipped.m_Distance, inPlace.m_Distance);

    // Counter-clockwise seen from +y: the normal points up, through the points at y = 2.
    // The side and the closest point of (3, 7, -1) to the plane z = 5 (normal +z, distance -5).
    EXPECT_FALSE(fromPoint.GetSide({3, 7, -1}));
    EXPECT_TRUE(fromPoint.GetSide({3, 7, 6}));
    EXPECT_FALSE(fromPoint.GetSide({3, 7, 5})) << "on the plane: on neither side";
    // The signed distance is -1 - 5 = -6, and moving against the normal by that amount takes z
    // from -1 to 5.
    EXPECT_TRUE(fromPoint.ClosestPointOnPlane({3, 7, -1}).Equals(Vector3{3, 7, 5}));
    EXPECT_EQ(-6.0f, fromPoint.GetDistanceToPoint({3, 7, -1}));

    // The order of the points sets the facing: (0, 0, 1) cross (1, 0, 0) is (0, 1, 0). Swapping
    // the last two would turn the normal down and make the distance +2.
    const Plane fromPoints = Plane::FromPoints({0, 2, 0}, {0, 2, 1}, {1, 2, 0});
    EXPECT_TRUE(fromPoints.m_Normal.Equals(Vector3{0, 1, 0}));
    EXPECT_EQ(-2.0f, fromPoints.m_Distance);
}
