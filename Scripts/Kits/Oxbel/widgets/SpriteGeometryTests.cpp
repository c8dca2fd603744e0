// The sprite fills against vertex tables worked out by hand from the fill rules: the sliced
// grid's nine cells (column by column, bottom to top) with and without flips and centre, the
// tiled fill's tile size limit and cut last tile, the radial and linear fills, the gradient
// rows, and the vertex cap of a run of tiles.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/widgets/SpriteGeometry.h"

#include <cmath>
#include <string>
#include <vector>

namespace SpriteGeometryTest
{
using namespace Oxbel;
namespace TE = TrelmEngine;

// One quad as the fill writes it: x0..x1, y0..y1, s0..s1, t0..t1 (vertices bottom-left,
// top-left, top-right, bottom-right).
struct Quad
{
    float x0, x1, y0, y1, s0, s1, t0, t1;
};

struct Filled
{
    std::vector<TE::Vector3> verts;
    std::vector<TE::Vector2> uvs;
    std::vector<TE::Color> cols;
};

class SpriteGeometryTests : public OxbelTest::OxbelFixture
{
protected:
    Filled Fill(const SpriteShape& shape, TE::Vector4 v, TE::Vector4 u, TE::Color c = {1, 1, 1, 1})
    {
        auto* verts = Tarnix::List<TE::Vector3>::New();
        auto* uvs = Tarnix::List<TE::Vector2>::New();
        auto* cols = Tarnix::List<TE::Color>::New();
        TE::Vector2 positions[4], texcoords[4];
        FillSprite(shape, v, u, c, SpriteBuffers{verts, uvs, cols}, positions, texcoords);
        Filled out;
        for (int32_t i = 0; i < verts->Count(); ++i)
            out.verts.push_back((*verts)[i]);
        for (int32_t i = 0; i < uvs->Count(); ++i)
            out.uvs.push_back((*uvs)[i]);
        for (int32_t i = 0; i < cols->Count(); ++i)
            out.cols.push_back((*cols)[i]);
        return out;
    }
};

// Each quad of the table matches four vertices and texture points exactly.
void ExpectQuads(const Filled& out, const std::vector<Quad>& quads, const std::string& what)
{
    ASSERT_EQ(out.verts.size(), quads.size() * 4) << what;
    ASSERT_EQ(out.uvs.size(), out.verts.size()) << what;
    ASSERT_EQ(out.cols.size(), out.verts.size()) << what;
    for (size_t q = 0; q < quads.size(); ++q)
    {
        const Quad& e = quads[q];
        const float xs[4] = {e.x0, e.x0, e.x1, e.x1}, ys[4] = {e.y0, e.y1, e.y1, e.y0};
        const float ss[4] = {e.s0, e.s0, e.s1, e.s1}, ts[4] = {e.t0, e.t1, e.t1, e.t0};
        for (int i = 0; i < 4; ++i)
        {
            const size_t k = q * 4 + size_t(i);
            EXPECT_EQ(out.verts[k].x, xs[i]) << what << ": quad " << q << " vertex " << i;
            EXPECT_EQ(out.verts[k].y, ys[i]) << what << ": quad " << q << " vertex " << i;
            EXPECT_EQ(out.verts[k].z, 0.0f) << what;
            EXPECT_EQ(out.uvs[k].x, ss[i]) << what << ": quad " << q << " texture point " << i;
            EXPECT_EQ(out.uvs[k].y, ts[i]) << what << ": quad " << q << " texture point " << i;
        }
    }
}

// A sliced shape: outer (0, 0, 1, 1), inner 0.125..0.75 across and 0.25..0.625 up, borders left 4,
// bottom 2, right 6, top 8.
SpriteShape Sliced(int32_t flip = 0, int32_t centre = int32_t(AdvancedType::Sliced))
{
    SpriteShape shape;
    shape.type = int32_t(SpriteType::Sliced);
    shape.flip = flip;
    shape.centerType = centre;
    shape.border = {4, 2, 6, 8};
    shape.outerUV = {0, 0, 1, 1};
    shape.innerUV = TE::Rect::MinMaxRect(0.125f, 0.25f, 0.75f, 0.625f);
    return shape;
}

constexpr TE::Vector4 kRect{0, 0, 100, 60};
constexpr TE::Vector4 kWholePage{0, 0, 1, 1};

TEST_F(SpriteGeometryTests, SlicedCellsComeColumnByColumnWithTheFlipsSwappingTheBorders)
{
    // Columns 0, 4, 94, 100 over 0, 0.125, 0.75, 1; rows 0, 2, 52, 60 over 0, 0.25, 0.625, 1.
    ExpectQuads(Fill(Sliced(), kRect, kWholePage),
                {
                    {0, 4, 0, 2, 0, 0.125f, 0, 0.25f}, {0, 4, 2, 52, 0, 0.125f, 0.25f, 0.625f}, {0, 4, 52, 60, 0, 0.125f, 0.625f, 1},
                    {4, 94, 0, 2, 0.125f, 0.75f, 0, 0.25f}, {4, 94, 2, 52, 0.125f, 0.75f, 0.25f, 0.625f}, {4, 94, 52, 60, 0.125f, 0.75f, 0.625f, 1},
                    {94, 100, 0, 2, 0.75f, 1, 0, 0.25f}, {94, 100, 2, 52, 0.75f, 1, 0.25f, 0.625f}, {94, 100, 52, 60, 0.75f, 1, 0.625f, 1},
                },
                "sliced");
    // Flipped horizontally the right border comes first, its texture from the right.
    ExpectQuads(Fill(Sliced(int32_t(SpriteFlip::Horizontally)), kRect, kWholePage),
                {
                    {0, 6, 0, 2, 1, 0.75f, 0, 0.25f}, {0, 6, 2, 52, 1, 0.75f, 0.25f, 0.625f}, {0, 6, 52, 60, 1, 0.75f, 0.625f, 1},
                    {6, 96, 0, 2, 0.75f, 0.125f, 0, 0.25f}, {6, 96, 2, 52, 0.75f, 0.125f, 0.25f, 0.625f}, {6, 96, 52, 60, 0.75f, 0.125f, 0.625f, 1},
                    {96, 100, 0, 2, 0.125f, 0, 0, 0.25f}, {96, 100, 2, 52, 0.125f, 0, 0.25f, 0.625f}, {96, 100, 52, 60, 0.125f, 0, 0.625f, 1},
                },
                "flipped horizontally");
    // Flipped both ways, and without the centre: eight cells.
    ExpectQuads(Fill(Sliced(int32_t(SpriteFlip::Both), int32_t(AdvancedType::Invisible)), kRect, kWholePage),
                {
                    {0, 6, 0, 8, 1, 0.75f, 1, 0.625f}, {0, 6, 8, 58, 1, 0.75f, 0.625f, 0.25f}, {0, 6, 58, 60, 1, 0.75f, 0.25f, 0},
                    {6, 96, 0, 8, 0.75f, 0.125f, 1, 0.625f}, {6, 96, 58, 60, 0.75f, 0.125f, 0.25f, 0},
                    {96, 100, 0, 8, 0.125f, 0, 1, 0.625f}, {96, 100, 8, 58, 0.125f, 0, 0.625f, 0.25f}, {96, 100, 58, 60, 0.125f, 0, 0.25f, 0},
                },
                "flipped both ways, no centre");
    // Any centre but Invisible draws nine; a tiled centre too (the sliced fill stretches it).
    EXPECT_EQ(Fill(Sliced(0, int32_t(AdvancedType::Tiled)), kRect, kWholePage).verts.size(), 36u);
    EXPECT_EQ(Fill(Sliced(0, int32_t(AdvancedType::Invisible)), kRect, kWholePage).verts.size(), 32u);
}

TEST_F(SpriteGeometryTests, AZeroBorderDrawsTheSimpleQuadWithTheSimpleGradient)
{
    for (int32_t type : {int32_t(SpriteType::Sliced), int32_t(SpriteType::Advanced)})
    {
        SpriteShape shape = Sliced();
        shape.type = type;
        shape.border = {0, 0, 0, 0};
        shape.hasTexture = true;
        shape.textureWidth = shape.textureHeight = 16;
        shape.applyGradient = true;
        const TE::Color c{1, 0.5f, 0.25f, 1};
        const Filled out = Fill(shape, kRect, {0.25f, 0, 0.75f, 1}, c);
        ExpectQuads(out, {{0, 100, 0, 60, 0.25f, 0.75f, 0, 1}}, "type " + std::to_string(type));
        // Bottom vertices (0 and 3) take the bottom colour, the top ones the top.
        for (int i : {0, 3})
            EXPECT_EQ(out.cols[size_t(i)].g, 0.5f * 0.7f) << "type " << type;
        for (int i : {1, 2})
            EXPECT_EQ(out.cols[size_t(i)].g, 0.5f) << "type " << type;
    }
    // Without a texture the advanced fill draws nothing, a zero border or not.
    SpriteShape shape = Sliced();
    shape.type = int32_t(SpriteType::Advanced);
    EXPECT_TRUE(Fill(shape, kRect, kWholePage).verts.empty());
}

TEST_F(SpriteGeometryTests, ASlicedGradientLerpsTheBorderRowsByTheWidgetHeight)
{
    SpriteShape shape = Sliced();
    shape.applyGradient = true;
    shape.height = 60;
    shape.gradientBottom = {0, 0, 0, 1};
    shape.gradientTop = {1, 1, 1, 1};
    const Filled out = Fill(shape, kRect, kWholePage);
    // The first cell's rows 0 and 1: bottom, then bottom lerped towards top by 2 / 60; the last
    // cell's rows 2 and 3: top lerped towards bottom by 8 / 60, then top.
    EXPECT_EQ(out.cols[0].r, 0.0f);
    EXPECT_EQ(out.cols[1].r, TE::Mathf::Lerp(0, 1, 2.0f / 60.0f));
    EXPECT_EQ(out.cols[8 * 4 + 0].r, TE::Mathf::Lerp(1, 0, 8.0f / 60.0f));
    EXPECT_EQ(out.cols[8 * 4 + 1].r, 1.0f);
}

SpriteShape Tiled(float innerSize, int32_t textureSize)
{
    SpriteShape shape;
    shape.type = int32_t(SpriteType::Tiled);
    shape.hasTexture = true;
    shape.textureWidth = shape.textureHeight = textureSize;
    shape.innerUV = {0, 0, innerSize, innerSize};
    shape.outerUV = shape.innerUV;
    return shape;
}

TEST_F(SpriteGeometryTests, TilesOfTwoUnitsDrawAndTheLastOfARowIsCutAtItsFarEdge)
{
    // 0.2 of 10 texels is a tile of 2 units: drawn; 0.19 (1.9 units) draws nothing.
    EXPECT_EQ(Fill(Tiled(0.2f, 10), {0, 0, 2, 2}, kWholePage).verts.size(), 4u);
    EXPECT_TRUE(Fill(Tiled(0.19f, 10), {0, 0, 2, 2}, kWholePage).verts.empty());
    // 30-unit tiles over 100 units start at 0, 30, 60 and 90; the last is 10 wide and ends a
    // third of the way from s0 to s1.
    // (A quarter of 120 texels.)
    const float third = TE::Mathf::Lerp(0.0f, 0.25f, 10.0f / 30.0f);
    ExpectQuads(Fill(Tiled(0.25f, 120), {0, 0, 100, 30}, kWholePage),
                {{0, 30, 0, 30, 0, 0.25f, 0, 0.25f}, {30, 60, 0, 30, 0, 0.25f, 0, 0.25f}, {60, 90, 0, 30, 0, 0.25f, 0, 0.25f},
                 {90, 100, 0, 30, 0, third, 0, 0.25f}},
                "a row of tiles");
    // No texture: nothing.
    SpriteShape none = Tiled(0.25f, 120);
    none.hasTexture = false;
    EXPECT_TRUE(Fill(none, {0, 0, 100, 30}, kWholePage).verts.empty());
}

TEST_F(SpriteGeometryTests, ARunOfTilesStopsAtTheDrawCallsVertexLimit)
{
    // 2-unit tiles over 1000 x 1000 units would be 250,000 quads.
    const Filled out = Fill(Tiled(0.2f, 10), {0, 0, 1000, 1000}, kWholePage);
    EXPECT_EQ(out.verts.size(), 65000u);
    EXPECT_EQ(out.uvs.size(), out.verts.size());
    EXPECT_EQ(out.cols.size(), out.verts.size());
}

SpriteShape FilledShape(int32_t direction, float amount, bool invert)
{
    SpriteShape shape;
    shape.type = int32_t(SpriteType::Filled);
    shape.fillDirection = direction;
    shape.fillAmount = amount;
    shape.invert = invert;
    return shape;
}

TEST_F(SpriteGeometryTests, RadialAndLinearFillsDrawTheirPartsOfTheRectangle)
{
    constexpr int32_t kRadial360 = int32_t(FillDirection::Radial360), kHorizontal = int32_t(FillDirection::Horizontal);
    const TE::Vector4 square{0, 0, 100, 100};
    // A quarter sweeps the top-left quarter (from the top centre, counter-clockwise); half the
    // left half (its bottom quarter drawn first); inverted, a quarter is the top-right one.
    ExpectQuads(Fill(FilledShape(kRadial360, 0.25f, false), square, kWholePage), {{0, 50, 50, 100, 0, 0.5f, 0.5f, 1}}, "a quarter");
    ExpectQuads(Fill(FilledShape(kRadial360, 0.5f, false), square, kWholePage),
                {{0, 50, 0, 50, 0, 0.5f, 0, 0.5f}, {0, 50, 50, 100, 0, 0.5f, 0.5f, 1}}, "a half");
    ExpectQuads(Fill(FilledShape(kRadial360, 0.25f, true), square, kWholePage), {{50, 100, 50, 100, 0.5f, 1, 0.5f, 1}}, "an inverted quarter");
    // Horizontal: the left half, inverted the right half, texture alike.
    ExpectQuads(Fill(FilledShape(kHorizontal, 0.5f, false), {0, 0, 100, 50}, kWholePage), {{0, 50, 0, 50, 0, 0.5f, 0, 1}}, "horizontal");
    ExpectQuads(Fill(FilledShape(kHorizontal, 0.5f, true), {0, 0, 100, 50}, kWholePage), {{50, 100, 0, 50, 0.5f, 1, 0, 1}}, "inverted");
    // Vertical, inverted: the top 30 of 50.
    ExpectQuads(Fill(FilledShape(int32_t(FillDirection::Vertical), 0.6f, true), {0, 0, 100, 50}, kWholePage),
                {{0, 100, 50 - 0.6f * 50, 50, 0, 1, 1 - 0.6f * 1, 1}}, "vertical, inverted");
    // Below 0.001 nothing, in every direction.
    for (int32_t direction = 0; direction < 5; ++direction)
        EXPECT_TRUE(Fill(FilledShape(direction, 0.0005f, false), square, kWholePage).verts.empty()) << "direction " << direction;
    // Radial90 by a third: the triangle from the x axis up to the 30 degree line through the
    // bottom-left corner (the top-left and top-right vertices meet on it).
    const Filled third = Fill(FilledShape(int32_t(FillDirection::Radial90), 1.0f / 3.0f, false), square, kWholePage);
    ASSERT_EQ(third.verts.size(), 4u);
    EXPECT_EQ(third.verts[0].x, 0.0f);
    EXPECT_EQ(third.verts[0].y, 0.0f);
    EXPECT_EQ(third.verts[1].x, 100.0f);
    EXPECT_NEAR(third.verts[1].y, 100.0f * std::tan(3.14159265 / 6), 1e-3);
    EXPECT_EQ(third.verts[2].x, third.verts[1].x);
    EXPECT_EQ(third.verts[2].y, third.verts[1].y);
    EXPECT_EQ(third.verts[3].x, 100.0f);
    EXPECT_EQ(third.verts[3].y, 0.0f);
    // Radial180 by a half: the left half whole (pivot the bottom centre), nothing of the right.
    ExpectQuads(Fill(FilledShape(int32_t(FillDirection::Radial180), 0.5f, false), square, kWholePage), {{0, 50, 0, 100, 0, 0.5f, 0, 1}},
                "radial 180");
}

TEST_F(SpriteGeometryTests, FlipsSwapTheTextureEdgesAndAnUnknownTypeDrawsNothing)
{
    const TE::Rect outer{0.25f, 0.5f, 0.5f, 0.25f};
    const TE::Vector4 expected[] = {{0.25f, 0.5f, 0.75f, 0.75f}, {0.75f, 0.5f, 0.25f, 0.75f}, {0.25f, 0.75f, 0.75f, 0.5f}, {0.75f, 0.75f, 0.25f, 0.5f},
                                    {0.25f, 0.5f, 0.75f, 0.75f}};
    for (int32_t flip = 0; flip < 5; ++flip)
    {
        const TE::Vector4 u = DrawingUVs(outer, flip);
        EXPECT_EQ(u.x, expected[flip].x) << "flip " << flip;
        EXPECT_EQ(u.y, expected[flip].y) << "flip " << flip;
        EXPECT_EQ(u.z, expected[flip].z) << "flip " << flip;
        EXPECT_EQ(u.w, expected[flip].w) << "flip " << flip;
    }
    SpriteShape shape;
    shape.type = 5;
    EXPECT_TRUE(Fill(shape, kRect, kWholePage).verts.empty());
}
} // namespace SpriteGeometryTest
