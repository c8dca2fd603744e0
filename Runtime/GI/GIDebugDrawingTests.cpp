/*
 * Checks the arithmetic behind the GI debug views, and that the drawing functions give up quietly
 * without shaders. The first three tests call functions that depend on their arguments alone, so
 * expected values can be written out as numbers. The last one relies on running in a program with
 * neither script mapper nor graphics device.
 */
#include "Runtime/GI/GIDebugDrawing.h"

#include "Runtime/Geometry/AABB.h"

#include <gtest/gtest.h>

TEST(GIDebugDrawingTests, TextureViewParametersAndUVSetOfEachKind)
{
    // The baked vector has four distinct values unlike any built-in decode, so a match shows that
    // it was passed through unchanged.
    const Vector4f plain(-1, 1, 0, 0), baked(2, 3, 4, 5);
    struct Case { int kind; bool rgb9e5, gamma; Vector4f decode; float linear, staticUV1; int uvSet; };
    // Rows follow the member order of Case. Kinds 8 and 14 are the ends of the static UV range,
    // with 7 and 15 just outside it; the two rows for kind 3 cover both irradiance storage forms.
    const Case cases[] = {
        {3, false, true, Vector4f(5, 1, 0, 0), 1, 0, 1},
        {3, true, false, plain, 0, 0, 1},
        {2, true, true, plain, 1, 0, 1},
        {5, true, true, baked, 0, 1, 0},
        {6, true, true, plain, 0, 1, 0},
        {8, true, false, plain, 0, 1, 0},
        {14, true, false, plain, 0, 1, 0},
        {0, true, true, plain, 0, 0, 1},
        {7, true, true, plain, 0, 0, 1},
        {15, true, true, plain, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        const GITextureViewParameters p = GetGITextureViewParameters(c.kind, c.rgb9e5, c.gamma, baked);
        EXPECT_EQ(c.decode, p.decodeHDR) << c.kind;
        EXPECT_EQ(c.linear, p.convertToLinearSpace) << c.kind;
        EXPECT_EQ(c.staticUV1, p.staticUV1) << c.kind;
        EXPECT_EQ(c.uvSet, GetGITextureUVSet(c.kind)) << c.kind;
    }
}

TEST(GIDebugDrawingTests, OverlayKeepsTheTextureSizeOrFitsTheScreenByTheScale)
{
    int w, h;
    // Scale 0 means no fitting, so the screen size plays no part.
    ComputeGITextureOverlaySize(64, 32, 0.0f, 1136, 640, w, h);
    EXPECT_EQ(64, w);
    EXPECT_EQ(32, h);
    // h' = min(trunc((640 - 10 + 0.5) × 0.5), trunc(0.5 × trunc((1136 - 10 + 0.5) × 0.5))) = min(315, 281)
    ComputeGITextureOverlaySize(64, 32, 0.5f, 1136, 640, w, h);
    EXPECT_EQ(281, h);
    EXPECT_EQ(562, w);
    // Here the height is the limit: aspect 2 gives min(630, 2 × 1126) = 630, and the width is half
    // of that.
    ComputeGITextureOverlaySize(32, 64, 1.0f, 1136, 640, w, h);
    EXPECT_EQ(630, h);
    EXPECT_EQ(315, w);
}

TEST(GIDebugDrawingTests, TheBoxOutlineIsTwelveEdgesOfTheGrownBox)
{
    Vector3f v[24];
    // Centre (1, 2, 3) with extents (1, 2, 4), which grow to (1.01, 2.02, 4.04).
    BuildGIBoundsOutline(AABB(Vector3f(1, 2, 3), Vector3f(1, 2, 4)), v);
    // Bottom face first (lowest y), then the top, then the verticals.
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(2.0f - 2.02f, v[i].y);
    for (int i = 8; i < 16; ++i)
        EXPECT_FLOAT_EQ(2.0f + 2.02f, v[i].y);
    for (int i = 16; i < 24; i += 2)
    {
        // Exact comparison works because both ends of a vertical edge get x and z from the same
        // sums.
        EXPECT_EQ(v[i].x, v[i + 1].x);
        EXPECT_EQ(v[i].z, v[i + 1].z);
        EXPECT_LT(v[i].y, v[i + 1].y);
    }
    EXPECT_FLOAT_EQ(1.0f - 1.01f, v[0].x);
    EXPECT_FLOAT_EQ(3.0f - 4.04f, v[0].z);
    // Each bottom edge ends where the next begins, the last back at the first.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[2 * i + 1], v[(2 * i + 2) % 8]);
}

TEST(GIDebugDrawingTests, WithoutTheDebugShadersNothingIsDrawn)
{
    // No script mapper: every pass answers -1 and the drawing functions leave the device alone
    // (there is none in this program, so touching it would crash).
    EXPECT_EQ(-1, SetColorPass(kGIOutlineColor));
    EXPECT_EQ(-1, SetUVLayoutPass(kGIOutlineColor, Vector4f(1, 1, 0, 0), 1));
    EXPECT_EQ(-1, SetUVLayoutPass(kGIOutlineColor, Vector4f(1, 1, 0, 0), -1));
    // The null texture is not reached, since the material lookup fails first.
    EXPECT_EQ(-1, SetTextureViewPass(nullptr, 3, Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0), 0.0f));
    DrawGITextureOverlay(nullptr, 3, nullptr, 1.0f);
    DrawBoundsOutline(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
}
