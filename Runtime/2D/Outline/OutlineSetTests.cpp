#include "Runtime/2D/Outline/OutlineSet.h"

#include "Runtime/2D/Outline/OutlineTestHelpers.h"
#include "Runtime/Math/Rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    // One RGBA pixel per character: '#' alpha 255, '.' alpha 0, a digit d alpha 0x10 * d; the
    // strings are pixel rows 0, 1, ...
    struct Image
    {
        explicit Image(const std::vector<std::string>& rows) : width(int(rows[0].size())), height(int(rows.size()))
        {
            for (const std::string& row : rows)
                for (char c : row)
                {
                    const uint8_t alpha = c == '#' ? 255 : c == '.' ? 0 : uint8_t((c - '0') * 0x10);
                    pixels.insert(pixels.end(), { 200, 100, 50, alpha });
                }
        }
        std::vector<uint8_t> pixels;
        int width, height;
    };

    const int kSplit = 0;
    const int kRemoval = 1;

    // A 12 x 12 opaque ring, two pixels thick, around an 8 x 8 hole.
    Image Ring()
    {
        std::vector<std::string> rows(12, std::string(12, '#'));
        for (int y = 2; y < 10; ++y)
            rows[y].replace(2, 8, 8, '.');
        return Image(rows);
    }

    bool IsOctagonCorner(const OutlineVertex& v)
    {
        const float corners[8][2] = { {1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}, {0, 1} };
        for (const auto& c : corners)
            if (v.x == c[0] && v.y == c[1])
                return true;
        return false;
    }
}

TEST(OutlineSetTests, TransparentPixelsGiveNoContours)
{
    // Alpha equal to the tolerance counts as transparent.
    const Image faint({ "555", "555" });
    Rectf bounds(7, 7, 7, 7);
    for (int extrude : { 0, 2 })
    {
        OutlineSet set;
        set.Generate(faint.pixels.data(), faint.width, faint.height, 0x50, 1, extrude, kRemoval, -1.0f, 1.0f);
        EXPECT_TRUE(set.GetContours().empty());
        EXPECT_FALSE(set.GetBounds(bounds));
        EXPECT_EQ(7.0f, bounds.x);
    }
    OutlineSet opaque;
    opaque.Generate(faint.pixels.data(), faint.width, faint.height, 0x4F, 1, 0, kRemoval, -1.0f, 1.0f);
    EXPECT_EQ(1u, opaque.GetContours().size());

    OutlineSet empty;
    empty.Generate(nullptr, 0, 0, 0, 1, 3, kRemoval, -1.0f, 1.0f);
    EXPECT_TRUE(empty.GetContours().empty());
}

TEST(OutlineSetTests, OnePixelAloneIsASpeck)
{
    // Its corners trace as (0,0), (1,0), (1,1), (0,1): area 1, under the minimum of 4.
    const Image dot({ "#" });
    OutlineSet set;
    set.Generate(dot.pixels.data(), 1, 1, 0, 1, 0, kRemoval, -1.0f, 1.0f);
    EXPECT_TRUE(set.GetContours().empty());
}

TEST(OutlineSetTests, ExtrudedCentrePixelIsThePlusOctagon)
{
    // Extrude 1 grows the centre pixel into a plus of five pixels, whose corner outline is the
    // octagon (1,0), (2,0), (3,1), (3,2), (2,3), (1,3), (0,2), (0,1) of area 7.
    const Image centre({ "...", ".#.", "..." });
    OutlineSet set;
    set.Generate(centre.pixels.data(), 3, 3, 0, 0, 1, kSplit, 0.0f, 0.0f);
    ASSERT_EQ(1u, set.GetContours().size());
    const OutlineContour& contour = set.GetContours()[0];
    EXPECT_EQ(OutlineContour::kOuter, contour.m_Type);
    EXPECT_EQ(7.0f, contour.m_Area);
    // The reduction keeps a subset of the corners, counter-clockwise.
    ASSERT_GE(contour.m_ReferencePoints.size(), 4u);
    for (const OutlineVertex& v : contour.m_ReferencePoints)
        EXPECT_TRUE(IsOctagonCorner(v)) << v.x << ", " << v.y;
    EXPECT_GT(SignedArea(contour.m_ReferencePoints), 0.0);
}

TEST(OutlineSetTests, OpaqueBlockKeepsFourCornersPushedAlongTheBisectors)
{
    const Image block({ "###", "###", "###" });
    OutlineSet set;
    set.Generate(block.pixels.data(), 3, 3, 0, 0, 0, kRemoval, 0.0f, 1.0f);
    ASSERT_EQ(1u, set.GetContours().size());
    const OutlineContour& contour = set.GetContours()[0];
    EXPECT_EQ(9.0f, contour.m_Area);
    ASSERT_EQ(4u, contour.m_ReferencePoints.size());
    const float h = std::sqrt(0.5f);
    for (const OutlineVertex& v : contour.m_ReferencePoints)
    {
        EXPECT_NEAR(v.x < 1.5f ? -h : 3 + h, v.x, 1e-6f);
        EXPECT_NEAR(v.y < 1.5f ? -h : 3 + h, v.y, 1e-6f);
    }
    // The snapped points round the pushed corners; the bounds stay inside the rectangle.
    for (const OutlineVertex& v : contour.m_Points)
        EXPECT_TRUE((v.x == -1 || v.x == 4) && (v.y == -1 || v.y == 4)) << v.x << ", " << v.y;
    Rectf bounds;
    ASSERT_TRUE(set.GetBounds(bounds));
    EXPECT_EQ(0.0f, bounds.x);
    EXPECT_EQ(0.0f, bounds.y);
    EXPECT_EQ(3.0f, bounds.width);
    EXPECT_EQ(3.0f, bounds.height);
}

TEST(OutlineSetTests, RingHasAnOuterContourAndOptionallyAClockwiseHole)
{
    const Image ring = Ring();
    OutlineSet withoutHoles;
    withoutHoles.Generate(ring.pixels.data(), ring.width, ring.height, 0, 0, 0, kRemoval, 0.5f, 0.0f);
    ASSERT_EQ(1u, withoutHoles.GetContours().size());
    EXPECT_EQ(OutlineContour::kOuter, withoutHoles.GetContours()[0].m_Type);

    OutlineSet withHoles;
    withHoles.Generate(ring.pixels.data(), ring.width, ring.height, 0, 1, 0, kRemoval, 0.5f, 0.0f);
    ASSERT_EQ(2u, withHoles.GetContours().size());
    const OutlineContour& outer = withHoles.GetContours()[0];
    const OutlineContour& hole = withHoles.GetContours()[1];
    EXPECT_EQ(OutlineContour::kOuter, outer.m_Type);
    EXPECT_EQ(OutlineContour::kHole, hole.m_Type);
    EXPECT_EQ(144.0f, outer.m_Area);
    // The hole is traced through the transparent pixels' inner corners (3..9): one pixel in
    // from the opaque edge on every side.
    EXPECT_EQ(36.0f, hole.m_Area);
    EXPECT_GT(SignedArea(outer.m_Points), 0.0);
    EXPECT_LT(SignedArea(hole.m_Points), 0.0);
    EXPECT_NEAR(-36.0, SignedArea(hole.m_ReferencePoints), 1e-4);
}

TEST(OutlineSetTests, AutomaticDetailDropsHolesUnderAQuarterOfTheRectangle)
{
    // The ring's hole contour has area 36, a quarter of 144 is 36: kept.
    const Image ring = Ring();
    OutlineSet kept;
    kept.Generate(ring.pixels.data(), ring.width, ring.height, 0, 1, 0, kRemoval, -1.0f, 1.0f);
    EXPECT_EQ(2u, kept.GetContours().size());

    // The same ring inside a wider transparent margin: 36 < 16 * 16 / 4.
    std::vector<std::string> rows(16, std::string(16, '.'));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            rows[y + 2][x + 2] = (x < 2 || x >= 10 || y < 2 || y >= 10) ? '#' : '.';
    const Image padded(rows);
    OutlineSet dropped;
    dropped.Generate(padded.pixels.data(), padded.width, padded.height, 0, 1, 0, kRemoval, -1.0f, 1.0f);
    ASSERT_EQ(1u, dropped.GetContours().size());
    EXPECT_EQ(OutlineContour::kOuter, dropped.GetContours()[0].m_Type);
    // A fixed detail keeps it.
    OutlineSet fixed;
    fixed.Generate(padded.pixels.data(), padded.width, padded.height, 0, 1, 0, kRemoval, 0.25f, 1.0f);
    EXPECT_EQ(2u, fixed.GetContours().size());
}

TEST(OutlineSetTests, SeparateShapesAreTracedInScanOrder)
{
    // Apart by more than a corner: diagonal corner neighbours would join into one trace.
    const Image two({
        "##.....",
        "##.....",
        ".......",
        "....###",
        "....###",
    });
    OutlineSet set;
    set.Generate(two.pixels.data(), two.width, two.height, 0, 1, 0, kRemoval, 0.0f, 0.0f);
    ASSERT_EQ(2u, set.GetContours().size());
    EXPECT_EQ(4.0f, set.GetContours()[0].m_Area);
    EXPECT_EQ(6.0f, set.GetContours()[1].m_Area);
    Rectf bounds;
    ASSERT_TRUE(set.GetBounds(bounds));
    EXPECT_EQ(0.0f, bounds.x);
    EXPECT_EQ(0.0f, bounds.y);
    EXPECT_EQ(7.0f, bounds.width);
    EXPECT_EQ(5.0f, bounds.height);

    // A copied contour loses its redundant points only in the copy.
    const OutlineContour copy = set.CopyContour(1);
    EXPECT_EQ(6.0f, copy.m_Area);
    EXPECT_LE(copy.m_Points.size(), set.GetContours()[1].m_Points.size());
}

TEST(OutlineSetTests, SimplifiedOutlineOfABlobStaysInsideItsBoundsAndSimple)
{
    // A disc of radius 10 in a 24 x 24 rectangle.
    std::vector<std::string> rows(24, std::string(24, '.'));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x - 11.5f) * (x - 11.5f) + (y - 11.5f) * (y - 11.5f) <= 100.0f)
                rows[y][x] = '#';
    const Image disc(rows);
    for (float detail : { -1.0f, 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE(detail);
        OutlineSet set;
        set.Generate(disc.pixels.data(), disc.width, disc.height, 0, 1, 1, kRemoval, detail, 1.0f);
        ASSERT_EQ(1u, set.GetContours().size());
        const OutlineContour& contour = set.GetContours()[0];
        EXPECT_GE(contour.m_Points.size(), 4u);
        // Clipping to the bounds may add points back at detail 0.
        if (detail >= 0.5f)
        {
            EXPECT_LT(contour.m_Points.size(), contour.m_ReferencePoints.size());
        }
        EXPECT_FALSE(HasCrossingEdges(contour.m_Points));
        for (const OutlineVertex& v : contour.m_Points)
        {
            EXPECT_GE(v.x, 0.0f);
            EXPECT_LE(v.x, 24.0f);
            EXPECT_GE(v.y, 0.0f);
            EXPECT_LE(v.y, 24.0f);
            EXPECT_EQ(std::floor(v.x), v.x);
        }
    }
}
