#include "Runtime/2D/Outline/OutlineContour.h"

#include "Runtime/2D/Outline/OutlineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    std::string Describe(const dynamic_array<OutlineVertex>& points)
    {
        std::string s;
        for (const OutlineVertex& v : points)
            s += "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ") ";
        return s;
    }

    // A regular polygon, counter-clockwise.
    dynamic_array<OutlineVertex> Circle(int count, float radius, float cx, float cy)
    {
        dynamic_array<OutlineVertex> points(kMemGeometry);
        for (int i = 0; i < count; ++i)
        {
            const double angle = 2.0 * 3.14159265358979 * i / count;
            points.push_back(MakeVertex(float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle))));
        }
        return points;
    }

    // A star with alternating radii: reflex and cutting vertices both.
    dynamic_array<OutlineVertex> Star(int tips, float outer, float inner, float cx, float cy)
    {
        dynamic_array<OutlineVertex> points(kMemGeometry);
        for (int i = 0; i < 2 * tips; ++i)
        {
            const double angle = 3.14159265358979 * i / tips;
            const float r = i % 2 == 0 ? outer : inner;
            points.push_back(MakeVertex(float(cx + r * std::cos(angle)), float(cy + r * std::sin(angle))));
        }
        return points;
    }
}

TEST(OutlineContourTests, RemoveRedundantPointsAsATable)
{
    struct Case { const char* name; dynamic_array<OutlineVertex> in; dynamic_array<OutlineVertex> out; };
    const Case cases[] = {
        { "collinear middle point", MakePoints({ {0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2} }), MakePoints({ {0, 0}, {2, 0}, {2, 2}, {0, 2} }) },
        // The closing pass finds the first point on the segment from its duplicate.
        { "repeated first point at the end", MakePoints({ {0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0} }), MakePoints({ {2, 0}, {2, 2}, {0, 2}, {0, 0} }) },
        { "duplicate inside", MakePoints({ {0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2} }), MakePoints({ {0, 0}, {2, 0}, {2, 2}, {0, 2} }) },
        { "first point mid-edge", MakePoints({ {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0} }), MakePoints({ {2, 0}, {2, 2}, {0, 2}, {0, 0} }) },
        { "run of collinear points", MakePoints({ {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3} }), MakePoints({ {0, 0}, {3, 0}, {3, 3} }) },
        { "middle point within 1e-4", MakePoints({ {0, 0}, {1, 0.00009f}, {2, 0} }), MakePoints({ {0, 0}, {2, 0} }) },
        { "middle point 2e-4 off", MakePoints({ {0, 0}, {1, 0.0002f}, {2, 0} }), MakePoints({ {0, 0}, {1, 0.0002f}, {2, 0} }) },
        { "two points", MakePoints({ {0, 0}, {0, 0} }), MakePoints({ {0, 0}, {0, 0} }) },
        { "empty", MakePoints({}), MakePoints({}) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<OutlineVertex> points = c.in;
        OutlineContour::RemoveRedundantPoints(points);
        EXPECT_EQ(Describe(c.out), Describe(points));
    }
}

TEST(OutlineContourTests, BoundsClampToTheRectangle)
{
    OutlineContour contour = MakeContour(MakePoints({ {-2, 1}, {5, -3}, {12, 4}, {3, 20} }), 10, 8);
    EXPECT_EQ(0.0f, contour.m_MinX);
    EXPECT_EQ(0.0f, contour.m_MinY);
    EXPECT_EQ(10.0f, contour.m_MaxX);
    EXPECT_EQ(8.0f, contour.m_MaxY);

    // Without points the maxima stay at the smallest normal float, and the minima clamp to the size.
    OutlineContour empty = MakeContour(MakePoints({}), 10, 8);
    EXPECT_EQ(10.0f, empty.m_MinX);
    EXPECT_EQ(8.0f, empty.m_MinY);
    EXPECT_EQ(1.1754944e-38f, empty.m_MaxX);
    EXPECT_EQ(1.1754944e-38f, empty.m_MaxY);
}

TEST(OutlineContourTests, NormalsPointOutOfACounterClockwiseSquareAndConvexityMarksCuts)
{
    // Counter-clockwise with one notch: (2, 1) is a reflex corner.
    OutlineContour contour = MakeContour(MakePoints({ {0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4} }), 4, 4);
    for (int i = 0; i < 5; ++i)
    {
        contour.ComputeNormal(i);
        contour.ComputeConvexity(i);
    }
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(-h, contour.m_Points[0].normalX, 1e-6f);
    EXPECT_NEAR(-h, contour.m_Points[0].normalY, 1e-6f);
    EXPECT_NEAR(h, contour.m_Points[1].normalX, 1e-6f);
    EXPECT_NEAR(-h, contour.m_Points[1].normalY, 1e-6f);
    // Removing a convex corner cuts into the shape; removing the notch's corner adds area.
    EXPECT_EQ(-1, contour.m_Points[0].convexity);
    EXPECT_EQ(-1, contour.m_Points[1].convexity);
    EXPECT_EQ(1, contour.m_Points[3].convexity);

    // Collinear neighbours: the tie rule looks at the direction of the chord.
    OutlineContour line = MakeContour(MakePoints({ {0, 0}, {1, 0}, {2, 0}, {1, 5} }), 4, 4);
    line.ComputeConvexity(1);
    EXPECT_EQ(-1, line.m_Points[1].convexity);  // chord towards +x
    OutlineContour back = MakeContour(MakePoints({ {2, 0}, {1, 0}, {0, 0}, {1, 5} }), 4, 4);
    back.ComputeConvexity(1);
    EXPECT_EQ(1, back.m_Points[1].convexity);   // chord towards -x
}

TEST(OutlineContourTests, InitialReduceKeepsTheCornersOfATracedSquarePushedOutward)
{
    // The corner trace of a 3x3 opaque block: 12 points on the square (0,0)-(3,3).
    OutlineContour contour = MakeContour(MakePoints({ {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1} }), 3, 3);
    contour.InitialReduce(1.0f);
    const float h = std::sqrt(0.5f);
    // Index 0 is always a key: the result starts after it and ends with it.
    const dynamic_array<OutlineVertex> expected = MakePoints({ {3 + h, -h}, {3 + h, 3 + h}, {-h, 3 + h}, {-h, -h} });
    ASSERT_EQ(4u, contour.m_Points.size()) << Describe(contour.m_Points);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(expected[i].x, contour.m_Points[i].x, 1e-6f) << i;
        EXPECT_NEAR(expected[i].y, contour.m_Points[i].y, 1e-6f) << i;
    }
}

TEST(OutlineContourTests, InitialReduceRefinesAStaircaseToAboutHalfAPixel)
{
    // A staircase edge from (0,0) to (6,3) closed by straight edges back: the chord lies within
    // half a pixel of the steps, so they go.
    OutlineContour contour = MakeContour(MakePoints({ {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {6, 6}, {0, 6} }), 8, 8);
    contour.InitialReduce(0.0f);
    EXPECT_LE(contour.m_Points.size(), 5u) << Describe(contour.m_Points);
    for (const OutlineVertex& v : contour.m_Points)
        EXPECT_TRUE((v.x == 0 && v.y == 0) || v.y >= 0) << Describe(contour.m_Points);
}

TEST(OutlineContourTests, SmallContoursAreNeverSimplified)
{
    const dynamic_array<OutlineVertex> square = MakePoints({ {0, 0}, {4, 0}, {4, 4}, {0, 4} });
    OutlineContour contour = MakeContour(square, 8, 8);
    contour.m_Points.clear();
    // The points come back from the reference points and stay as they are.
    for (int method : { 1, 2 })
    {
        contour.Simplify(method, 1.0f);
        EXPECT_EQ(Describe(square), Describe(contour.m_Points));
    }
}

TEST(OutlineContourTests, RemovalNeverGoesBelowFourPointsNorCrossesItself)
{
    struct Case { const char* name; dynamic_array<OutlineVertex> points; };
    const Case cases[] = {
        { "circle", Circle(40, 10, 16, 16) },
        { "star", Star(8, 12, 5, 16, 16) },
    };
    for (const Case& c : cases)
    {
        for (float detail : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE(testing::Message() << c.name << ", detail " << detail);
            OutlineContour contour = MakeContour(c.points, 32, 32);
            contour.Simplify(1, detail);
            const size_t n = c.points.size();
            const size_t target = std::max<size_t>(size_t(float(n) * (1.0f - detail)), 5);
            // At least one vertex goes; a run that never fails ends one below the target.
            EXPECT_LT(contour.m_Points.size(), n);
            EXPECT_GE(contour.m_Points.size(), std::min(target - 1, n - 1));
            EXPECT_GE(contour.m_Points.size(), 4u);
            EXPECT_FALSE(HasCrossingEdges(contour.m_Points)) << Describe(contour.m_Points);
            for (const OutlineVertex& v : contour.m_Points)
            {
                EXPECT_GE(v.x, contour.m_MinX);
                EXPECT_LE(v.x, contour.m_MaxX);
                EXPECT_GE(v.y, contour.m_MinY);
                EXPECT_LE(v.y, contour.m_MaxY);
            }
            // The simplification restarts from the reference points every time.
            EXPECT_EQ(n, contour.m_ReferencePoints.size());
        }
    }
}

TEST(OutlineContourTests, RemovalOfACircleGrowsItOutward)
{
    // Removing cutting vertices slides the neighbours outward: the area never shrinks below the
    // original polygon's by more than rounding, so the opaque shape stays covered.
    const dynamic_array<OutlineVertex> circle = Circle(48, 10, 16, 16);
    OutlineContour contour = MakeContour(circle, 32, 32);
    contour.Simplify(1, 0.75f);
    // Target 12; a removal whose new chord grazes the contour is refused, so it may stop early.
    EXPECT_LT(contour.m_Points.size(), 24u);
    EXPECT_GE(contour.m_Points.size(), 11u);
    EXPECT_GE(SignedArea(contour.m_Points), SignedArea(circle) - 1e-3);
}

TEST(OutlineContourTests, SplittingKeepsTheTargetCount)
{
    const dynamic_array<OutlineVertex> circle = Circle(40, 10, 16, 16);
    struct Case { float detail; size_t count; };
    // Target = max(int(40 (1 - detail)), 4); the farthest points of the longest spans are kept.
    const Case cases[] = { { 1.0f, 4 }, { 0.5f, 20 }, { 0.9f, 4 }, { -1.0f, 40 }, { 0.0f, 40 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.detail);
        OutlineContour contour = MakeContour(circle, 32, 32);
        contour.Simplify(2, c.detail);
        EXPECT_EQ(c.count, contour.m_Points.size());
        EXPECT_FALSE(HasCrossingEdges(contour.m_Points));
        EXPECT_GT(SignedArea(contour.m_Points), 0.0);
    }
    // Detail 1 keeps four points that span the circle: two opposite ones and two between.
    OutlineContour four = MakeContour(circle, 32, 32);
    four.Simplify(2, 1.0f);
    EXPECT_NEAR(2 * 10 * 10, SignedArea(four.m_Points), 2.0);
}

TEST(OutlineContourTests, ClipToBoundsCutsAtTheRectangle)
{
    // A diamond poking out of its 4 x 4 bounds on all four sides; the corners of the bounds
    // lie outside it.
    OutlineContour contour = MakeContour(MakePoints({ {2, -1}, {5, 2}, {2, 5}, {-1, 2} }), 4, 4);
    contour.ClipToBounds();
    ASSERT_EQ(8u, contour.m_Points.size()) << Describe(contour.m_Points);
    for (const OutlineVertex& v : contour.m_Points)
    {
        EXPECT_GE(v.x, 0.0f);
        EXPECT_LE(v.x, 4.0f);
        EXPECT_GE(v.y, 0.0f);
        EXPECT_LE(v.y, 4.0f);
        EXPECT_EQ(0.0f, v.normalX);
    }
    // The square minus four corner triangles of legs 1.
    EXPECT_NEAR(16.0 - 4 * 0.5, SignedArea(contour.m_Points), 1e-5);
}
