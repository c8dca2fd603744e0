// Contours triangulated under the odd and non-zero rules and merged into convex polygons: each
// polygon convex and within the corner limit, together covering exactly the filled area.
#include "Runtime/2D/Outline/PolygonTessellation.h"
#include "Runtime/Logging/LogAssert.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
    struct Contours
    {
        dynamic_array<Vector2f> points { kMemTempAlloc };
        dynamic_array<size_t> sizes { kMemTempAlloc };

        Contours& Add(std::initializer_list<Vector2f> contour)
        {
            for (const Vector2f& p : contour)
                points.push_back(p);
            sizes.push_back(contour.size());
            return *this;
        }
    };

    double SignedArea(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint32_t>& polygon)
    {
        double area = 0.0;
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            const Vector2f& a = vertices[polygon[i]];
            const Vector2f& b = vertices[polygon[(i + 1) % polygon.size()]];
            area += 0.5 * (double(a.x) * b.y - double(b.x) * a.y);
        }
        return area;
    }

    bool Convex(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint32_t>& polygon)
    {
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            const Vector2f& a = vertices[polygon[i]];
            const Vector2f& b = vertices[polygon[(i + 1) % polygon.size()]];
            const Vector2f& c = vertices[polygon[(i + 2) % polygon.size()]];
            if ((double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x) < 0.0)
                return false;
        }
        return true;
    }

    struct Merged
    {
        TessellatedContours triangles;
        dynamic_array<dynamic_array<uint32_t>> polygons { kMemTempAlloc };
        double area = 0.0;
    };

    Merged TessellateAndMerge(const Contours& contours, TessellationWinding winding, size_t maxVertices = 8)
    {
        Merged merged;
        EXPECT_TRUE(TessellateContours(contours.points, contours.sizes, winding, true, merged.triangles));
        MergeIntoConvexPolygons(merged.triangles.vertices, merged.triangles.corners, maxVertices, merged.polygons);
        for (const dynamic_array<uint32_t>& polygon : merged.polygons)
        {
            EXPECT_LE(polygon.size(), maxVertices);
            EXPECT_GE(polygon.size(), 3u);
            EXPECT_TRUE(Convex(merged.triangles.vertices, polygon));
            const double area = SignedArea(merged.triangles.vertices, polygon);
            EXPECT_GT(area, 0.0) << "counter-clockwise";
            merged.area += area;
        }
        return merged;
    }
}

TEST(PolygonTessellation, ConvexShapesBecomeOnePolygonConcaveOnesSeveral)
{
    Contours square;
    square.Add({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
    Merged one = TessellateAndMerge(square, TessellationWinding::kOdd);
    ASSERT_EQ(1u, one.polygons.size());
    EXPECT_EQ(4u, one.polygons[0].size());
    EXPECT_NEAR(1.0, one.area, 1e-6);

    // A clockwise square is the same area under the odd rule.
    Contours clockwise;
    clockwise.Add({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } });
    EXPECT_NEAR(1.0, TessellateAndMerge(clockwise, TessellationWinding::kOdd).area, 1e-6);

    Contours ell;
    ell.Add({ { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 0, 2 } });
    Merged l = TessellateAndMerge(ell, TessellationWinding::kOdd);
    EXPECT_GE(l.polygons.size(), 2u);
    EXPECT_NEAR(3.0, l.area, 1e-6);

    // A regular 12-gon is convex but has more than 8 corners.
    Contours dozen;
    std::vector<Vector2f> ring;
    for (int i = 0; i < 12; ++i)
        ring.push_back(Vector2f(std::cos(i * 3.14159265f / 6.0f), std::sin(i * 3.14159265f / 6.0f)));
    dozen.Add({ ring[0], ring[1], ring[2], ring[3], ring[4], ring[5], ring[6], ring[7], ring[8], ring[9], ring[10], ring[11] });
    Merged twelve = TessellateAndMerge(dozen, TessellationWinding::kOdd);
    EXPECT_EQ(2u, twelve.polygons.size());
    EXPECT_NEAR(3.0, twelve.area, 1e-5) << "12 triangles of area sin(30 deg) / 2";
    EXPECT_LE(4u, TessellateAndMerge(dozen, TessellationWinding::kOdd, 4).polygons.size()) << "at most 4 corners: 10 triangles in 4 or more pieces";
}

TEST(PolygonTessellation, TheWindingRuleDecidesHolesAndOverlaps)
{
    // Two nested squares: a ring under the odd rule, the outer square under non-zero (same turn).
    Contours nested;
    nested.Add({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }).Add({ { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } });
    EXPECT_NEAR(12.0, TessellateAndMerge(nested, TessellationWinding::kOdd).area, 1e-5);
    EXPECT_NEAR(16.0, TessellateAndMerge(nested, TessellationWinding::kNonZero).area, 1e-5);

    // Two overlapping squares: the overlap is empty under the odd rule.
    Contours overlapping;
    overlapping.Add({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }).Add({ { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } });
    EXPECT_NEAR(6.0, TessellateAndMerge(overlapping, TessellationWinding::kOdd).area, 1e-5);
    EXPECT_NEAR(7.0, TessellateAndMerge(overlapping, TessellationWinding::kNonZero).area, 1e-5);
}

// Sizes that do not add up to the points (more, fewer, or so large a sum would wrap) are
// refused with an error, and the output keeps what it held: no point past the array is read.
TEST(PolygonTessellation, ContourSizesThatDoNotAddUpAreRefused)
{
    Contours square;
    square.Add({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
    const std::vector<std::vector<size_t>> cases = { { 5 }, { 3 }, { 4, 1 }, { 2, SIZE_MAX }, { SIZE_MAX, 5 }, {} };
    for (const std::vector<size_t>& sizes : cases)
    {
        dynamic_array<size_t> given(kMemTempAlloc);
        for (size_t size : sizes)
            given.push_back(size);
        TessellatedContours out;
        out.vertices.push_back(Vector2f(7, 7));
        out.corners.push_back(9);
        TestLogCapture log;
        EXPECT_FALSE(TessellateContours(square.points, given, TessellationWinding::kOdd, true, out)) << sizes.size();
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(LogMode::kError, log.Modes()[0]);
        EXPECT_EQ("TessellateContours: the contour sizes do not add up to the 4 points; nothing is tessellated", log.Messages()[0]);
        ASSERT_EQ(1u, out.vertices.size());
        EXPECT_EQ(7.0f, out.vertices[0].x);
        EXPECT_EQ((std::vector<uint32_t>{ 9 }), std::vector<uint32_t>(out.corners.begin(), out.corners.end()));
    }
    // An empty contour among them still adds up.
    square.sizes.push_back(0);
    TessellatedContours out;
    EXPECT_TRUE(TessellateContours(square.points, square.sizes, TessellationWinding::kOdd, true, out));
    EXPECT_EQ(6u, out.corners.size());
}
