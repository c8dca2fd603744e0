// Collider outlines and boxes mapped through a sliced or tiled sprite's sections and tiles, on
// the job system: the identity at the sprite's own size, one copy per tile, the cut of a partial
// tile, the pieces on each side of a slice line, the tolerance merge and the point minimum, and
// the boxes' one-box and per-tile forms.

#include "Runtime/2D/Tiling/TilingShapeGenerator.h"

#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    typedef std::vector<Vector2f> Points;

    // A 1 x 1 sprite, pivot in the middle.
    SpriteTilingInfo Info(int32_t drawMode, const Vector2f& drawSize, float border = 0.0f)
    {
        SpriteTilingInfo info;
        info.border = Vector4f(border, border, border, border);
        info.pivot = Vector2f(0.5f, 0.5f);
        info.spriteSize = Vector2f(1, 1);
        info.drawSize = drawSize;
        info.drawMode = drawMode;
        return info;
    }

    std::vector<Points> Polygons(const SpriteTilingInfo& info, std::initializer_list<Points> outline, int32_t minimumPoints = 3)
    {
        // The output is filled on a worker: not under the main thread's temporary label.
        Polygon2D source(kMemTempAlloc), output(kMemTempJobAlloc);
        source.SetPathCount(outline.size());
        size_t k = 0;
        for (const Points& path : outline)
        {
            for (const Vector2f& p : path)
                source.GetPath(k).push_back(p);
            ++k;
        }
        JobFence fence;
        EXPECT_TRUE(TilingShapeGenerator::GeneratePolygonPaths(fence, info, minimumPoints, source, output, 0.0025f));
        SyncFence(fence);
        std::vector<Points> result;
        for (size_t p = 0; p < output.GetPathCount(); ++p)
            result.push_back(Points(output.GetPath(p).begin(), output.GetPath(p).end()));
        return result;
    }

    std::vector<Points> Boxes(const SpriteTilingInfo& info, const Vector2f& low, const Vector2f& high)
    {
        Polygon2D output(kMemTempJobAlloc);
        JobFence fence;
        EXPECT_TRUE(TilingShapeGenerator::GenerateBoxes(fence, info, low, high, output, 0.0025f));
        SyncFence(fence);
        std::vector<Points> result;
        for (size_t p = 0; p < output.GetPathCount(); ++p)
            result.push_back(Points(output.GetPath(p).begin(), output.GetPath(p).end()));
        return result;
    }

    double Area(const Points& path)
    {
        double twice = 0;
        for (size_t i = 0; i < path.size(); ++i)
        {
            const Vector2f& a = path[i];
            const Vector2f& b = path[(i + 1) % path.size()];
            twice += double(a.x) * b.y - double(b.x) * a.y;
        }
        return 0.5 * twice;
    }

    ::testing::AssertionResult SamePath(const Points& expected, const Points& actual)
    {
        if (expected.size() != actual.size())
            return ::testing::AssertionFailure() << actual.size() << " points, not " << expected.size();
        for (size_t i = 0; i < expected.size(); ++i)
            if (std::fabs(expected[i].x - actual[i].x) > 1e-5f || std::fabs(expected[i].y - actual[i].y) > 1e-5f)
                return ::testing::AssertionFailure() << "point " << i << " is (" << actual[i].x << ", " << actual[i].y << "), not (" << expected[i].x << ", "
                                                     << expected[i].y << ")";
        return ::testing::AssertionSuccess();
    }

    const Points kSquare = { { -0.4f, -0.4f }, { 0.4f, -0.4f }, { 0.4f, 0.4f }, { -0.4f, 0.4f } };
}

TEST(TilingShapeGeneratorTests, SlicedAtTheSpritesOwnSizeMapsEveryPointOntoItself)
{
    // Borders of 0.25: the square crosses all four slice lines; its nine pieces tile it.
    const std::vector<Points> pieces = Polygons(Info(1, Vector2f(1, 1), 0.25f), { kSquare });
    ASSERT_EQ(9u, pieces.size());
    double area = 0;
    for (const Points& piece : pieces)
    {
        area += Area(piece);
        for (const Vector2f& p : piece)
            EXPECT_TRUE(std::fabs(p.x) <= 0.40001f && std::fabs(p.y) <= 0.40001f) << p.x << ", " << p.y;
    }
    EXPECT_NEAR(0.64, area, 1e-5);
    // The corner piece is the square's corner cell: a crossing first (the pieces start with the
    // closing edge), the corner, the other crossing and the cell's inner corner.
    EXPECT_TRUE(SamePath({ { -0.4f, -0.25f }, { -0.4f, -0.4f }, { -0.25f, -0.4f }, { -0.25f, -0.25f } }, pieces[0]));
}

TEST(TilingShapeGeneratorTests, ContinuousTilesCopyOrCutTheOutline)
{
    // A small square inside the only section, 2 x 2 tiles of the sprite's size: four copies.
    const Points small = { { -0.2f, -0.2f }, { 0.2f, -0.2f }, { 0.2f, 0.2f }, { -0.2f, 0.2f } };
    const std::vector<Points> copies = Polygons(Info(2, Vector2f(2, 2)), { small });
    ASSERT_EQ(4u, copies.size());
    const Vector2f centres[4] = { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { -0.5f, 0.5f }, { 0.5f, 0.5f } };
    for (int t = 0; t < 4; ++t)
    {
        // Each piece starts with the outline's last point (its closing edge comes first).
        Points moved = { small.back() + centres[t] };
        for (size_t i = 0; i + 1 < small.size(); ++i)
            moved.push_back(small[i] + centres[t]);
        EXPECT_TRUE(SamePath(moved, copies[t])) << "tile " << t;
    }

    // 2.5 tiles across: the third copy is cut at half a tile, with new points on the cut.
    const Points band = { { -0.5f, -0.3f }, { 0.5f, -0.3f }, { 0.5f, 0.3f }, { -0.5f, 0.3f } };
    const std::vector<Points> cut = Polygons(Info(2, Vector2f(2.5f, 1)), { band });
    ASSERT_EQ(3u, cut.size());
    EXPECT_NEAR(0.6, std::fabs(Area(cut[0])), 1e-5);
    EXPECT_NEAR(0.6, std::fabs(Area(cut[1])), 1e-5);
    EXPECT_TRUE(SamePath({ { 1.25f, 0.3f }, { 0.75f, 0.3f }, { 0.75f, -0.3f }, { 1.25f, -0.3f } }, cut[2]));
}

TEST(TilingShapeGeneratorTests, AnOutlineCrossingASliceLineGainsPointsOnItInTheSectionsItEnters)
{
    // Across the right slice line (x = 0.25) in the middle row only.
    const Points across = { { 0.1f, -0.1f }, { 0.4f, -0.1f }, { 0.4f, 0.1f }, { 0.1f, 0.1f } };
    const std::vector<Points> pieces = Polygons(Info(1, Vector2f(1, 1), 0.25f), { across });
    ASSERT_EQ(2u, pieces.size()) << "the centre and the middle right sections only";
    for (const Points& piece : pieces)
    {
        int onLine = 0;
        for (const Vector2f& p : piece)
            onLine += std::fabs(p.x - 0.25f) < 1e-6f ? 1 : 0;
        EXPECT_EQ(2, onLine);
    }
    EXPECT_NEAR(0.06, std::fabs(Area(pieces[0])) + std::fabs(Area(pieces[1])), 1e-6);
}

TEST(TilingShapeGeneratorTests, NearPointsMergeAndShortPathsAreDropped)
{
    const SpriteTilingInfo identity = Info(1, Vector2f(1, 1));
    // A point 0.001 from the first is merged into it.
    const std::vector<Points> merged = Polygons(identity, { { { 0, 0 }, { 0.001f, 0 }, { 0.3f, 0 }, { 0, 0.3f } } });
    ASSERT_EQ(1u, merged.size());
    EXPECT_EQ(3u, merged[0].size());
    // A triangle smaller than the tolerance keeps one point: no path for polygons, one for a
    // minimum of 1.
    const Points tiny = { { 0, 0 }, { 0.001f, 0 }, { 0, 0.001f } };
    EXPECT_TRUE(Polygons(identity, { tiny }).empty());
    EXPECT_EQ(1u, Polygons(identity, { tiny }, 1).size());
}

TEST(TilingShapeGeneratorTests, BoxesGiveOneBoxOrOnePerTileOfTheirInset)
{
    // Sliced: one box over the drawn size.
    std::vector<Points> boxes = Boxes(Info(1, Vector2f(3, 1), 0.25f), Vector2f(-0.5f, -0.5f), Vector2f(0.5f, 0.5f));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(SamePath({ { -1.5f, -0.5f }, { -1.5f, 0.5f }, { 1.5f, 0.5f }, { 1.5f, -0.5f } }, boxes[0]));
    // The whole sprite, tiled 2.5 across: still one box.
    boxes = Boxes(Info(2, Vector2f(2.5f, 1)), Vector2f(-0.5f, -0.5f), Vector2f(0.5f, 0.5f));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(SamePath({ { -1.25f, -0.5f }, { -1.25f, 0.5f }, { 1.25f, 0.5f }, { 1.25f, -0.5f } }, boxes[0]));
    // A box inset into the centre, tiled twice across: one copy per tile.
    boxes = Boxes(Info(2, Vector2f(2, 1)), Vector2f(-0.25f, -0.25f), Vector2f(0.25f, 0.25f));
    ASSERT_EQ(2u, boxes.size());
    EXPECT_TRUE(SamePath({ { -0.75f, -0.25f }, { -0.75f, 0.25f }, { -0.25f, 0.25f }, { -0.25f, -0.25f } }, boxes[0]));
    EXPECT_TRUE(SamePath({ { 0.25f, -0.25f }, { 0.25f, 0.25f }, { 0.75f, 0.25f }, { 0.75f, -0.25f } }, boxes[1]));
}

TEST(TilingShapeGeneratorTests, UnusableTilingGeneratesNothing)
{
    Polygon2D source(kMemTempAlloc), output(kMemTempJobAlloc);
    source.SetSinglePath(kSquare.data(), kSquare.size());
    JobFence fence;
    SpriteTilingInfo many = Info(2, Vector2f(1000, 1000));
    EXPECT_FALSE(TilingShapeGenerator::GeneratePolygonPaths(fence, many, 3, source, output, 0.0025f)) << "a million tiles";
    SpriteTilingInfo broken = Info(1, Vector2f(NAN, 1));
    EXPECT_FALSE(TilingShapeGenerator::GenerateBoxes(fence, broken, Vector2f(0, 0), Vector2f(1, 1), output, 0.0025f));
    EXPECT_FALSE(TilingShapeGenerator::GenerateBoxes(fence, Info(1, Vector2f(0, 0)), Vector2f(0, 0), Vector2f(1, 1), output, 0.0025f));
    EXPECT_EQ(0u, output.GetPathCount());
}
