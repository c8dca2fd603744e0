#include "Runtime/2D/Utility/SpriteUtility.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(SpriteUtilityTests, PixelRectanglesAreFlooredCeiledAndClampedWithinTheAllowance)
{
    struct Case
    {
        Rectf rect;
        bool invalid;
        int32_t x0, x1;
    };
    const Case cases[] =
    {
        { Rectf(10.5f, 0, 20, 8), false, 10, 31 },
        { Rectf(0, 0, 33, 8), false, 0, 32 },  // one pixel over: clamped
        { Rectf(0, 0, 34, 8), true, 0, 0 },    // two over
        { Rectf(33, 0, 0, 8), true, 0, 0 },    // starts on the allowance: nothing left to crop
        { Rectf(32, 0, 1, 8), true, 0, 0 },
        { Rectf(-0.5f, 0, 4, 8), true, 0, 0 },
        { Rectf(0, 0, NAN, 8), true, 0, 0 },
        { Rectf(1e30f, 0, 1, 8), true, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.x << ", " << c.rect.width);
        const SpriteUtility::PixelRect r = SpriteUtility::GetClampedPixelRect(32, 8, c.rect);
        EXPECT_EQ(c.invalid, r.invalid);
        if (!c.invalid)
        {
            EXPECT_EQ(c.x0, r.x0);
            EXPECT_EQ(c.x1, r.x1);
            EXPECT_EQ(0, r.y0);
            EXPECT_EQ(8, r.y1);
        }
    }
    EXPECT_FALSE(SpriteUtility::GetClampedPixelRect(32, 8, Rectf(0, 0, 32, 9)).invalid);
    EXPECT_TRUE(SpriteUtility::GetClampedPixelRect(32, 8, Rectf(0, 9, 32, 0)).invalid);
}

TEST(SpriteUtilityTests, MeshOutlineFollowsTheBoundaryAndDropsSharedEdges)
{
    const float positions[] = { 0, 0, 9, 1, 0, 9, 1, 1, 9, 0, 1, 9 }; // x, y and a third float
    const uint16_t indices[] = { 0, 1, 2, 0, 2, 3 };
    dynamic_array<Vector2f> outline(kMemTempAlloc);
    outline.push_back(Vector2f(5, 5));
    SpriteUtility::GenerateOutlineFromMesh(indices, 6, reinterpret_cast<const uint8_t*>(positions), 3 * sizeof(float), 4, outline);
    ASSERT_EQ(4u, outline.size());
    // One loop: each point is followed by the next corner of the square, counter-clockwise.
    const Vector2f corners[] = { Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1) };
    const Vector2f* first = std::find_if(corners, corners + 4, [&](const Vector2f& c) { return c.x == outline[0].x && c.y == outline[0].y; });
    ASSERT_NE(corners + 4, first);
    for (size_t i = 0; i < 4; ++i)
    {
        const Vector2f& expected = corners[(size_t(first - corners) + i) % 4];
        EXPECT_EQ(expected.x, outline[i].x) << i;
        EXPECT_EQ(expected.y, outline[i].y) << i;
    }

    // A triangle naming a vertex past the positions is skipped, not read.
    const uint16_t damaged[] = { 0, 1, 2, 0, 2, 7 };
    SpriteUtility::GenerateOutlineFromMesh(damaged, 6, reinterpret_cast<const uint8_t*>(positions), 3 * sizeof(float), 4, outline);
    EXPECT_EQ(3u, outline.size());
}

TEST(SpriteUtilityTests, UVsMapPositionsToTexelsAndMirrorByFlipMode)
{
    // 32 x 8 texture, the sprite is the whole texture, pivot at its centre, 100 pixels per unit.
    const Rectf rect(0, 0, 32, 8);
    const Vector4f transform(100, 16, 100, 4);
    SpriteUtility::UVInput input = { 32, 8, Vector2f(0.5f, 0.5f), &rect, &transform, &rect, 1.f, Vector2f(0, 0), 0 };
    const float positions[] = { -0.16f, -0.04f, 0.08f, 0.02f };
    struct Case
    {
        uint32_t flipMode;
        float scale;
        float expected[4];
    };
    const Case cases[] =
    {
        { 0, 1, { 0, 0, 0.75f, 0.75f } },
        { 1, 1, { 1, 0, 0.25f, 0.75f } },
        { 2, 1, { 0, 1, 0.75f, 0.25f } },
        { 3, 2, { 2, 2, 0.5f, 0.5f } },
        { 4, 1, { -9, -9, -9, -9 } }, // nothing written
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flipMode);
        float uvs[4] = { -9, -9, -9, -9 };
        input.flipMode = c.flipMode;
        input.uvScale = c.scale;
        SpriteUtility::GenerateUVs(reinterpret_cast<uint8_t*>(uvs), 2 * sizeof(float), reinterpret_cast<uint8_t*>(uvs + 4),
            reinterpret_cast<const uint8_t*>(positions), 2 * sizeof(float), input);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.expected[i], uvs[i], 1e-5f) << i;
    }
}

TEST(SpriteUtilityTests, MeshRecordKeepsOnlyFloatPositionsAndCoordinates)
{
    SharedMeshData mesh(kMemDefault);
    VertexFormatAndDimension formats[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
        formats[c] = kDefaultVertexChannelFormats[c];
    formats[kShaderChannelVertex] = MakeVertexFormatAndDimension(kVertexFormatFloat16, 4);
    mesh.GetVertexData().Resize(3, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), ChannelOrder::Identity(), formats);

    SpriteUtility::SetMeshVertexCount(mesh, 4);
    const VertexData& data = mesh.GetVertexData();
    EXPECT_EQ(4u, data.GetVertexCount());
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), data.GetChannelMask());
    EXPECT_EQ(kDefaultVertexChannelFormats[kShaderChannelVertex], data.GetChannel(kShaderChannelVertex).GetFormatAndDimension());
    EXPECT_EQ(kDefaultVertexChannelFormats[kShaderChannelTexCoord0], data.GetChannel(kShaderChannelTexCoord0).GetFormatAndDimension());

    SpriteUtility::SetMeshIndexCount(mesh, 6);
    EXPECT_EQ(12u, mesh.indexBuffer.size());
    EXPECT_EQ(2u, mesh.GetIndexSize());
}
