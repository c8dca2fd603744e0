#include "Runtime/2D/Outline/OutlineSet.h"

#include "Runtime/2D/Outline/OutlineTestHelpers.h"
#include "Runtime/Math/Vector2.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
    // The tessellator's vertex and triangle order is its own: compare triangles as sets of
    // corner positions, and areas.
    typedef std::array<std::pair<float, float>, 3> Triangle;

    std::set<Triangle> TriangleSet(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint16_t>& indices)
    {
        std::set<Triangle> triangles;
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            Triangle t;
            for (int k = 0; k < 3; ++k)
                t[k] = { vertices[indices[i + k]].x, vertices[indices[i + k]].y };
            std::sort(t.begin(), t.end());
            triangles.insert(t);
        }
        return triangles;
    }

    double TriangleArea(const Vector2f& a, const Vector2f& b, const Vector2f& c)
    {
        return 0.5 * std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y));
    }

    double MeshArea(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint16_t>& indices)
    {
        double area = 0;
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
            area += TriangleArea(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
        return area;
    }

    bool MeshCovers(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint16_t>& indices, const Vector2f& p)
    {
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            const Vector2f& a = vertices[indices[i]];
            const Vector2f& b = vertices[indices[i + 1]];
            const Vector2f& c = vertices[indices[i + 2]];
            const double whole = TriangleArea(a, b, c);
            if (whole > 0 && std::fabs(TriangleArea(p, b, c) + TriangleArea(a, p, c) + TriangleArea(a, b, p) - whole) < 1e-6 * (1 + whole))
                return true;
        }
        return false;
    }

    void AddContour(OutlineSet& set, const dynamic_array<OutlineVertex>& points, int32_t type = OutlineContour::kOuter)
    {
        set.GetContours().push_back(MakeContour(points, 64, 64, type));
    }

    // Rows of '#' (alpha 255) and '.' (alpha 0) as RGBA pixels.
    std::vector<uint8_t> Pixels(const std::vector<std::string>& rows)
    {
        std::vector<uint8_t> pixels;
        for (const std::string& row : rows)
            for (char c : row)
                pixels.insert(pixels.end(), { 255, 255, 255, uint8_t(c == '#' ? 255 : 0) });
        return pixels;
    }
}

TEST(OutlineTessellationTests, SquareIsTwoTrianglesOverItsCorners)
{
    OutlineSet set;
    // The mid-edge point is cleaned away before tessellation.
    AddContour(set, MakePoints({ {0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4} }));
    dynamic_array<Vector2f> vertices(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    ASSERT_TRUE(set.Tessellate(vertices, indices, false));
    EXPECT_EQ(4u, vertices.size());
    ASSERT_EQ(6u, indices.size());
    EXPECT_DOUBLE_EQ(16.0, MeshArea(vertices, indices));
    const std::set<Triangle> triangles = TriangleSet(vertices, indices);
    const std::set<Triangle> split1 = { Triangle{ { {0, 0}, {0, 4}, {4, 4} } }, Triangle{ { {0, 0}, {4, 0}, {4, 4} } } };
    const std::set<Triangle> split2 = { Triangle{ { {0, 0}, {0, 4}, {4, 0} } }, Triangle{ { {0, 4}, {4, 0}, {4, 4} } } };
    EXPECT_TRUE(triangles == split1 || triangles == split2);
}

TEST(OutlineTessellationTests, HolesAreLeftOpenAndOverlapsCountOnce)
{
    OutlineSet ring;
    AddContour(ring, MakePoints({ {0, 0}, {10, 0}, {10, 10}, {0, 10} }));
    AddContour(ring, MakePoints({ {3, 3}, {3, 7}, {7, 7}, {7, 3} }), OutlineContour::kHole);
    dynamic_array<Vector2f> vertices(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    ASSERT_TRUE(ring.Tessellate(vertices, indices, false));
    EXPECT_EQ(8u, vertices.size());
    EXPECT_DOUBLE_EQ(100.0 - 16.0, MeshArea(vertices, indices));
    EXPECT_FALSE(MeshCovers(vertices, indices, Vector2f(5, 5)));
    EXPECT_TRUE(MeshCovers(vertices, indices, Vector2f(1, 5)));

    // Non-zero winding: two overlapping outer squares make their union.
    OutlineSet overlap;
    AddContour(overlap, MakePoints({ {0, 0}, {4, 0}, {4, 4}, {0, 4} }));
    AddContour(overlap, MakePoints({ {2, 2}, {6, 2}, {6, 6}, {2, 6} }));
    ASSERT_TRUE(overlap.Tessellate(vertices, indices, false));
    EXPECT_NEAR(16.0 + 16.0 - 4.0, MeshArea(vertices, indices), 1e-9);
    // The crossing points are new vertices the tessellator made.
    EXPECT_EQ(10u, vertices.size());
}

TEST(OutlineTessellationTests, ContoursSharingACornerShareTheVertex)
{
    OutlineSet set;
    AddContour(set, MakePoints({ {0, 0}, {2, 0}, {2, 2}, {0, 2} }));
    AddContour(set, MakePoints({ {2, 2}, {4, 2}, {4, 4}, {2, 4} }));
    dynamic_array<Vector2f> vertices(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    ASSERT_TRUE(set.Tessellate(vertices, indices, false));
    EXPECT_EQ(7u, vertices.size());
    EXPECT_EQ(1, std::count_if(vertices.begin(), vertices.end(), [](const Vector2f& v) { return v == Vector2f(2, 2); }));
    EXPECT_DOUBLE_EQ(8.0, MeshArea(vertices, indices));
    EXPECT_EQ(12u, indices.size());
}

TEST(OutlineTessellationTests, NearDuplicateVerticesAreWeldedToTheFirst)
{
    // Two triangles whose touching corners differ by less than 1e-5 on each axis.
    OutlineSet set;
    AddContour(set, MakePoints({ {0, 0}, {2, 0}, {1, 1} }));
    AddContour(set, MakePoints({ {1.000005f, 1.000005f}, {2, 2}, {0, 2} }));
    dynamic_array<Vector2f> vertices(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    ASSERT_TRUE(set.Tessellate(vertices, indices, false));
    EXPECT_EQ(5u, vertices.size());
    ASSERT_EQ(6u, indices.size());
    EXPECT_EQ(1, std::count_if(vertices.begin(), vertices.end(), [](const Vector2f& v) { return std::fabs(v.x - 1) < 1e-4f && std::fabs(v.y - 1) < 1e-4f; }));
}

TEST(OutlineTessellationTests, SnapRoundsHalfUp)
{
    OutlineSet set;
    AddContour(set, MakePoints({ {2.5f, -2.5f}, {10.2f, 0.4f}, {0.49f, 9.5f} }));
    dynamic_array<Vector2f> vertices(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    ASSERT_TRUE(set.Tessellate(vertices, indices, true));
    ASSERT_EQ(3u, vertices.size());
    std::set<std::pair<float, float>> snapped;
    for (const Vector2f& v : vertices)
        snapped.insert({ v.x, v.y });
    EXPECT_EQ((std::set<std::pair<float, float>>{ {3, -2}, {10, 0}, {0, 10} }), snapped);
}

TEST(OutlineTessellationTests, OutputsAreKeptWithoutContoursAndReplacedWithThem)
{
    dynamic_array<Vector2f> vertices(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    vertices.push_back(Vector2f(7, 7));
    indices.push_back(9);
    OutlineSet empty;
    EXPECT_TRUE(empty.Tessellate(vertices, indices, false));
    EXPECT_EQ(1u, vertices.size());
    EXPECT_EQ(1u, indices.size());

    // A triangle whose middle point lies within 1e-4 of the chord collapses to a line: no
    // triangles, and the old contents are gone.
    OutlineSet degenerate;
    AddContour(degenerate, MakePoints({ {0, 0}, {1, 0.00005f}, {2, 0} }));
    EXPECT_TRUE(degenerate.Tessellate(vertices, indices, false));
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());
}

TEST(OutlineTessellationTests, TracedAlphaImageTessellatesToItsArea)
{
    // An L of 15 opaque pixels and a separate 2 x 2 block.
    const std::vector<std::string> rows = {
        "#.......",
        "#.....##",
        "#.....##",
        "#.......",
        "#.......",
        "#####...",
        "#####...",
        "........",
    };
    const std::vector<uint8_t> pixels = Pixels(rows);
    // No growing and no offset: the outlines are the pixel edges; the split method with detail
    // 0 keeps every corner.
    OutlineSet exact;
    exact.Generate(pixels.data(), 8, 8, 0, 1, 0, 0, 0.0f, 0.0f);
    ASSERT_EQ(2u, exact.GetContours().size());
    dynamic_array<Vector2f> vertices(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    ASSERT_TRUE(exact.Tessellate(vertices, indices, true));
    // The eight-neighbour trace steps diagonally across the L's inner corner: half a pixel more.
    EXPECT_DOUBLE_EQ(15.0 + 0.5 + 4.0, MeshArea(vertices, indices));

    // With the sprite mesh builder's settings (growing by 1, offset 1, automatic detail) the
    // mesh is coarser and covers every opaque pixel.
    OutlineSet sprite;
    sprite.Generate(pixels.data(), 8, 8, 0, 1, 1, 1, -1.0f, 1.0f);
    ASSERT_TRUE(sprite.Tessellate(vertices, indices, true));
    EXPECT_GE(MeshArea(vertices, indices), 19.0);
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            if (rows[y][x] == '#')
            {
                EXPECT_TRUE(MeshCovers(vertices, indices, Vector2f(x + 0.5f, y + 0.5f))) << x << ", " << y;
            }
        }
    }
}

TEST(OutlineTessellationTests, MoreVerticesThan16BitIndicesAddressAreRefused)
{
    // A comb: a zigzag top edge over a flat bottom, every top point a pixel off its neighbours'
    // chord so none is cleaned away. Monotone along x, which keeps the tessellator's sweep
    // linear. 65,534 teeth and two bottom corners need exactly 65,536 vertices and fit; one
    // more tooth does not.
    struct Case { int teeth; bool fits; size_t vertexCount; };
    const Case cases[] = { { 65534, true, 65536 }, { 65535, false, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.teeth);
        dynamic_array<OutlineVertex> comb(kMemGeometry);
        comb.push_back(MakeVertex(0, -10));
        comb.push_back(MakeVertex(float(c.teeth - 1), -10));
        for (int i = c.teeth - 1; i >= 0; --i)
            comb.push_back(MakeVertex(float(i), float(i % 2)));
        OutlineSet set;
        AddContour(set, comb);
        dynamic_array<Vector2f> vertices(kMemGeometry);
        dynamic_array<uint16_t> indices(kMemGeometry);
        vertices.push_back(Vector2f(1, 1));
        TestLogCapture log;
        EXPECT_EQ(c.fits, set.Tessellate(vertices, indices, false));
        EXPECT_EQ(c.vertexCount, vertices.size());
        if (c.fits)
        {
            EXPECT_EQ(0u, log.Count());
            EXPECT_EQ(65535, *std::max_element(indices.begin(), indices.end()));
            EXPECT_EQ(3u * (65536 - 2), indices.size());
            // 10 x (teeth - 1) of body plus the teeth's triangles of height 1: half of it.
            EXPECT_NEAR(10.0 * (c.teeth - 1) + 0.5 * (c.teeth - 1), MeshArea(vertices, indices), 1e-3);
        }
        else
        {
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ("Outline tessellation needs more than 65536 vertices, more than 16-bit indices address; no triangles were produced", log.Messages()[0]);
            EXPECT_TRUE(indices.empty());
        }
    }
}
