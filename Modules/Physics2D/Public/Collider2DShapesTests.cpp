// The polygon validity test against what Box2D 2.4.1's b2PolygonShape::Set accepts (its weld
// distance 0.5 * b2_linearSlop = 0.0025, its hull by gift wrapping, b2_epsilon for edges and
// area), and the edge-radius clamp.
#include "Modules/Physics2D/Public/Collider2DShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// Each row goes through the test with the polygon weld distance, and the rows between them reach
// the count, weld, hull and area checks. The sliver has an area of 5e-8 and fails, the thin
// triangle has 0.0015 and passes.
TEST(Collider2DShapes, TheValidityTestAcceptsWhatThePolygonSetUpAccepts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A vector for each row, since the number of points is itself under test.
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        bool valid;
    } cases[] = {
        { "square", { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }, true },
        { "clockwise square", { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }, true },
        { "triangle", { { 0, 0 }, { 1, 0 }, { 0, 1 } }, true },
        { "two points", { { 0, 0 }, { 1, 0 } }, false },
        { "nine points", { { 0, 0 }, { 1, 0 }, { 2, 0.1f }, { 3, 0.3f }, { 4, 1 }, { 3, 2 }, { 2, 2.5f }, { 1, 2.6f }, { 0, 2 } }, false },
        { "welded to two", { { 0, 0 }, { 1, 0 }, { 1.001f, 0.001f } }, false },
        { "collinear", { { 0, 0 }, { 1, 0 }, { 2, 0 } }, false },
        { "sliver below 1.19e-7", { { 0, 0 }, { 1, 0 }, { 0.5f, 1e-7f } }, false },
        { "thin but above", { { 0, 0 }, { 1, 0 }, { 0.5f, 0.003f } }, true },
        { "not finite", { { 0, 0 }, { 1, 0 }, { nan, 1 } }, false },
        { "concave corners hulled", { { 0, 0 }, { 2, 0 }, { 1, 0.5f }, { 2, 2 }, { 0, 2 } }, true },
    };
    // The row's name is streamed so that a failure tells which polygon it was.
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, IsValidCollider2DPolygon(c.points.data(), int(c.points.size()), kPolygonWeldDistanceSquared)) << c.name;
}

TEST(Collider2DShapes, EdgeRadiiAreClamped)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Input first, expected result second. Exact comparison works because each result is either
    // the input itself or one of the two bounds.
    const float cases[][2] = { { -1.0f, 0.0f }, { 0.5f, 0.5f }, { 2e6f, 1e6f }, { inf, 0.0f }, { -inf, 0.0f }, { std::nanf(""), 0.0f } };
    // The input is printed on failure, as the rows have no names.
    for (const auto& c : cases)
        EXPECT_EQ(c[1], ClampCollider2DEdgeRadius(c[0])) << c[0];
}
