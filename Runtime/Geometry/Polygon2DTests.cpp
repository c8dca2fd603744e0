#include "Runtime/Geometry/Polygon2D.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    Polygon2D::TPath MakePath(std::initializer_list<Vector2f> points)
    {
        Polygon2D::TPath path(kMemDefault);
        for (const Vector2f& p : points)
            path.push_back(p);
        return path;
    }

    void ExpectPoints(const Polygon2D::TPath& path, std::initializer_list<Vector2f> expected, float tolerance = 0.0f)
    {
        ASSERT_EQ(expected.size(), path.size());
        size_t i = 0;
        for (const Vector2f& e : expected)
        {
            EXPECT_NEAR(e.x, path[i].x, tolerance) << "point " << i;
            EXPECT_NEAR(e.y, path[i].y, tolerance) << "point " << i;
            ++i;
        }
    }
}

TEST(Polygon2DTests, SetPathCreatesPathZeroAndRefusesOtherIndices)
{
    Polygon2D polygon(kMemDynamicGeometry);
    polygon.SetPath(0, MakePath({ {1, 2}, {3, 4} }));
    ASSERT_EQ(1u, polygon.GetPathCount());
    ExpectPoints(polygon.GetPath(0), { {1, 2}, {3, 4} });
    EXPECT_EQ(kMemDynamicGeometry.identifier, polygon.GetPath(0).get_memory_label().identifier);

    for (int index : { 1, -1 })
    {
        SCOPED_TRACE(index);
        TestLogCapture log;
        polygon.SetPath(index, MakePath({ {9, 9} }));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Failed setting path. Index is out of bounds.", log.Messages()[0]);
        ASSERT_EQ(1u, polygon.GetPathCount());
        ExpectPoints(polygon.GetPath(0), { {1, 2}, {3, 4} });
    }

    TestLogCapture empty;
    Polygon2D none;
    none.SetPath(1, MakePath({ {9, 9} }));
    EXPECT_EQ(1u, empty.Count());
    EXPECT_EQ(0u, none.GetPathCount());
}

TEST(Polygon2DTests, SetPathFromItsOwnPathKeepsThePoints)
{
    Polygon2D polygon;
    polygon.SetPath(0, MakePath({ {1, 2}, {3, 4}, {5, 6} }));
    polygon.SetPath(0, polygon.GetPath(0));
    ExpectPoints(polygon.GetPath(0), { {1, 2}, {3, 4}, {5, 6} });
    polygon.SetSinglePath(polygon.GetPath(0).data() + 1, 2);
    ExpectPoints(polygon.GetPath(0), { {3, 4}, {5, 6} });
}

TEST(Polygon2DTests, PathCountAndSinglePath)
{
    Polygon2D polygon(kMemDynamicGeometry);
    const Polygon2D::TPath prototype = MakePath({ {1, 1}, {2, 2} });
    polygon.SetPathCount(3, prototype);
    ASSERT_EQ(3u, polygon.GetPathCount());
    for (size_t i = 0; i < 3; ++i)
    {
        ExpectPoints(polygon.GetPath(i), { {1, 1}, {2, 2} });
        EXPECT_EQ(kMemDynamicGeometry.identifier, polygon.GetPath(i).get_memory_label().identifier);
    }
    polygon.SetPathCount(4);
    EXPECT_TRUE(polygon.GetPath(3).empty());
    EXPECT_EQ(2u, polygon.GetPath(2).size());

    const Vector2f points[] = { {5, 5}, {6, 6}, {7, 7} };
    polygon.SetSinglePath(points, 3);
    ASSERT_EQ(1u, polygon.GetPathCount());
    ExpectPoints(polygon.GetPath(0), { {5, 5}, {6, 6}, {7, 7} });
    EXPECT_EQ(kMemDynamicGeometry.identifier, polygon.GetPath(0).get_memory_label().identifier);
}

TEST(Polygon2DTests, RegularPolygonStartsAboveAndTurnsTowardsMinusX)
{
    Polygon2D polygon;
    polygon.SetPathCount(3);
    polygon.MakeRegularPolygon(4, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(1u, polygon.GetPathCount());
    ExpectPoints(polygon.GetPath(0), { {0, 1}, {-1, 0}, {0, -1}, {1, 0} }, 1e-6f);

    polygon.MakeRegularPolygon(3, Vector2f(2, 1), Vector2f(10, 20));
    // The angle advances by repeated addition of the single-precision step.
    const float step = 6.2831855f / 3;
    const float a1 = step, a2 = step + step;
    ExpectPoints(polygon.GetPath(0), { {10, 21}, {10 - 2 * std::sin(a1), 20 + std::cos(a1)}, {10 - 2 * std::sin(a2), 20 + std::cos(a2)} });
}

TEST(Polygon2DTests, RegularPolygonWithoutPointsIsEmpty)
{
    Polygon2D polygon;
    polygon.MakeRegularPolygon(0, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_TRUE(polygon.GetPath(0).empty());
    polygon.MakeRegularPolygon(-3, Vector2f(1, 1), Vector2f(0, 0));
    EXPECT_TRUE(polygon.GetPath(0).empty());
}

TEST(Polygon2DTests, DefaultSquareAppendsToTheFirstPath)
{
    Polygon2D fresh;
    fresh.MakeDefaultSquare();
    ExpectPoints(fresh.GetPath(0), { {-1, -1}, {1, -1}, {1, 1}, {-1, 1} });
    EXPECT_EQ(4u, fresh.GetPath(0).capacity());

    Polygon2D triangle;
    triangle.SetPath(0, MakePath({ {5, 5}, {6, 5}, {5, 6} }));
    triangle.SetPathCount(2);
    triangle.MakeDefaultSquare();
    ASSERT_EQ(1u, triangle.GetPathCount());
    ExpectPoints(triangle.GetPath(0), { {5, 5}, {6, 5}, {5, 6}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1} });
}

TEST(Polygon2DTests, ScrubReplacesOnlyNonFinitePoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Polygon2D polygon;
    polygon.SetPath(0, MakePath({ {nan, 2}, {3, inf}, {-0.0f, 4}, {-inf, -inf}, {1e38f, -1e-45f} }));
    polygon.ScrubNonFinitePoints();
    const Polygon2D::TPath& path = polygon.GetPath(0);
    ExpectPoints(path, { {0, 0}, {0, 0}, {0, 4}, {0, 0}, {1e38f, -1e-45f} });
    EXPECT_TRUE(std::signbit(path[2].x));
    EXPECT_FALSE(std::signbit(path[0].x));
}
