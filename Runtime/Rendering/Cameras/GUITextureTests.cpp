// GUI texture drawing: pixel snapping through the stored GUI matrices, the geometry of plain and
// nine-sliced quads, the default material a null material stands for, and the reduced "_MainTex"
// scale of non-power-of-two images the device cannot sample at their size.
#include "Runtime/Rendering/Cameras/GUITexture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    // GUI points to clip space for a screen of width x height, y down.
    void SetScreen(float width, float height, float pointsPerPixel = 1.0f)
    {
        Matrix4x4f matrix, inverse;
        // Passing the larger value as the bottom edge makes y grow downwards. The extent is pixels
        // times pointsPerPixel, so a 64 x 32 screen at 0.5 spans 32 x 16 points and each point
        // covers two pixels.
        matrix.SetOrtho(0.0f, width * pointsPerPixel, height * pointsPerPixel, 0.0f, -1.0f, 100.0f);
        Matrix4x4f::Invert_Full(matrix, inverse);
        SetGUIMatrices(matrix, inverse);
        SetGUIScreenSize(width, height);
    }

    class GUITextureTests : public ::testing::Test
    {
    protected:
        // The GUI matrices and the screen size are stored outside the fixture and outlive a test,
        // so they are reset here. Without this, the next draw or snap in the same process would
        // still use this test's screen.
        void TearDown() override
        {
            SetGUIMatrices(Matrix4x4f::identity, Matrix4x4f::identity);
            SetGUIScreenSize(0.0f, 0.0f);
        }
    };
}

TEST_F(GUITextureTests, SnappingMovesPointsToPixelCornersAndIsOffWithoutAScreen)
{
    // Set explicitly, so that the check does not depend on what ran earlier in the process.
    SetGUIScreenSize(0.0f, 0.0f);
    Vector2f pixel;
    const Vector2f unchanged = SnapGUIPoint(Vector2f(3.3f, 7.7f), &pixel);
    EXPECT_FLOAT_EQ(3.3f, unchanged.x);
    EXPECT_FLOAT_EQ(7.7f, unchanged.y);
    EXPECT_FLOAT_EQ(3.3f, pixel.x) << "without a screen the point is its own pixel";

    // Two points to a pixel: 10.4 points is 20.8 pixels, which rounds at .48 to 21.
    SetScreen(64.0f, 32.0f, 0.5f);
    struct Case
    {
        float x, y, snappedX, snappedY, pixelX;
    };
    // The first case already lies on a pixel corner and must not move. In the others each axis
    // rounds by itself: y 4.2 is 8.4 pixels, goes to 8 and comes back as 4.0 points; x 10.2 is
    // 20.4, goes to 20 and gives 10.0; y 4.3 is 8.6, goes to 9 and gives 4.5.
    for (const Case& c : {Case{10.0f, 4.0f, 10.0f, 4.0f, 20.0f}, Case{10.4f, 4.2f, 10.5f, 4.0f, 21.0f}, Case{10.2f, 4.3f, 10.0f, 4.5f, 20.0f}})
    {
        const Vector2f snapped = SnapGUIPoint(Vector2f(c.x, c.y), &pixel);
        // Snapped points have been through a matrix and its inverse, so they get a tolerance; the
        // pixel is a whole number and is compared more tightly.
        EXPECT_NEAR(c.snappedX, snapped.x, 1e-4f) << c.x;
        EXPECT_NEAR(c.snappedY, snapped.y, 1e-4f) << c.y;
        EXPECT_FLOAT_EQ(c.pixelX, pixel.x) << c.x;
    }
    Rectf pixelRect;
    // The far corner (15.4, 7.2) is pixel (30.8, 14.4) and snaps to (31, 14), while the near one
    // snaps to (21, 8). The width is therefore 31 - 21 = 10 pixels, or 5 points. It comes from the
    // two snapped corners and not from rounding the width itself.
    const Rectf rect = SnapGUIRect(Rectf(10.4f, 4.2f, 5.0f, 3.0f), &pixelRect);
    EXPECT_NEAR(10.5f, rect.x, 1e-4f);
    EXPECT_NEAR(5.0f, rect.width, 1e-4f);
    EXPECT_FLOAT_EQ(21.0f, pixelRect.x);
    EXPECT_FLOAT_EQ(10.0f, pixelRect.width);
}

// With every border 0 a quad is 4 corners and 2 triangles; with any border a 4 x 4 grid whose
// inner lines sit a border in from the edges, in texels on the texture, 9 cells of 2 triangles.
TEST_F(GUITextureTests, QuadsAreFourCornersOrSixteenSlicePoints)
{
    SetScreen(200.0f, 100.0f);
    const uint8_t color[4] = {1, 2, 3, 4};
    GUITextureVertex vertices[16];
    uint16_t indices[54];
    int indexCount = 0;
    EXPECT_EQ(4, BuildGUITextureGeometry(Rectf(0, 0, 100, 40), Rectf(0, 0, 1, 1), GUITextureBorders(), 0.125f, 0.125f, color, vertices, indices,
                                         &indexCount));
    EXPECT_EQ(6, indexCount);
    // y runs down and v runs up, so the vertex with the larger y gets v 0.
    EXPECT_FLOAT_EQ(40.0f, vertices[0].y) << "the first corner is the lower left, at v 0";
    EXPECT_FLOAT_EQ(0.0f, vertices[0].v);
    EXPECT_FLOAT_EQ(1.0f, vertices[3].u);

    GUITextureBorders borders;
    borders.left = borders.right = borders.top = borders.bottom = 10;
    // A texel size of 0.0625 stands for a 16-texel image. The 10-unit borders are measured in
    // points on the quad and in texels on the image.
    EXPECT_EQ(16, BuildGUITextureGeometry(Rectf(0, 0, 100, 40), Rectf(0, 0, 1, 1), borders, 0.0625f, 0.0625f, color, vertices, indices, &indexCount));
    EXPECT_EQ(54, indexCount);
    const float columns[4] = {0, 10, 90, 100};
    // The left line is at 10 * 0.0625 = 0.625 and the right one at 1 - 0.625 = 0.375. The two
    // borders together exceed 16 texels, so the inner lines cross; the expected values show that
    // the borders are used as given and not clamped to the image.
    const float us[4] = {0, 0.625f, 0.375f, 1};
    // Rows start at the bottom edge: 40, then 40 - 10 = 30, then the top border's 10, then 0.
    const float rows[4] = {40, 30, 10, 0};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const GUITextureVertex& vertex = vertices[row * 4 + column];
            EXPECT_FLOAT_EQ(columns[column], vertex.x) << row << ", " << column;
            EXPECT_FLOAT_EQ(rows[row], vertex.y) << row << ", " << column;
            EXPECT_FLOAT_EQ(us[column], vertex.u) << row << ", " << column;
            EXPECT_EQ(4, vertex.color[3]);
        }
    // Vertices are numbered row * 4 + column, so the first cell has corners 0 and 1 below and 4
    // and 5 above. Its triangles 0-4-1 and 1-4-5 share the diagonal from 1 to 4.
    const uint16_t firstCell[6] = {0, 4, 1, 1, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(firstCell[i], indices[i]);
    // Row 3, column 3 is vertex 3 * 4 + 3 = 15, so the final index also shows that all 9 cells
    // were written.
    EXPECT_EQ(15, indices[53]) << "the last cell ends at the upper right corner";
}

namespace
{
    // The default material and the reduced "_MainTex" scale, in the render tests' world (a
    // recording device without dynamic geometry, so a draw sets up its material and stops).
    class GUITextureMaterialTests : public RenderTestFixture
    {
    protected:
        GUITextureMaterialTests()
        {
            // The caps and the texture limit are shared by the whole process and the tests change
            // both, so the values found here are put back by the destructor.
            m_Caps = GetGraphicsCaps();
            m_Limit = Texture::GetMasterTextureLimit();
            // A new mapper starts without the GUI shader, so a test decides for itself when the
            // default material becomes available.
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            m_ObjectIDs.push_back(m_Mapper->GetInstanceID());
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
        }
        ~GUITextureMaterialTests() override
        {
            // The default material is kept between calls, so a later test that expects null would
            // otherwise find this one. The getter returns null when none exists and no shader is
            // mapped, in which case there is nothing to destroy.
            if (Material* material = GetDefaultGUITextureMaterial())
                Object::DestroyObject(material);
            SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
            Texture::SetMasterTextureLimit(m_Limit, false);
            GetGraphicsCaps() = m_Caps;
        }

        // A mipCount above 1 gives the texture a mip chain, which decides under restricted support
        // whether a 100 x 60 image needs a larger allocation.
        Texture2D& MakeTexture(int width, int height, int mipCount)
        {
            Texture2D& texture = *CreateObjectFromCode<Texture2D>();
            m_ObjectIDs.push_back(texture.GetInstanceID());
            EXPECT_TRUE(texture.InitTexture(width, height, kTexFormatRGBA8, 0, 1, mipCount, nullptr));
            return texture;
        }

        GraphicsCaps m_Caps;
        int m_Limit = 0;
        ScriptMapper* m_Mapper = nullptr;
    };
}

TEST(GUITextureScaleTests, TheReducedScaleIsImageOverAllocatedSizeAfterTheReduction)
{
    // The reduction shifts each integer size right before dividing. While no set bits are lost the
    // ratio stays the same: 100/128, 50/64 and 25/32 are all 0.78125. Once bits drop out it jumps:
    // 5 >> 3 is 0 over 8 >> 3, which is 1, so y is 0, while 4 >> 3 is 0 and makes x 1.
    const struct
    {
        int imageWidth, imageHeight, allocatedWidth, allocatedHeight, reduction;
        float x, y;
    } rows[] = {
        {100, 60, 128, 64, 0, 100.0f / 128.0f, 60.0f / 64.0f},
        {100, 60, 128, 64, 1, 50.0f / 64.0f, 30.0f / 32.0f},
        {100, 60, 128, 64, 2, 25.0f / 32.0f, 15.0f / 16.0f},
        // 64 >> 7 is 0: that component is 1; 128 >> 7 is 1 and 100 >> 7 is 0.
        {100, 60, 128, 64, 7, 0.0f, 1.0f},
        {3, 5, 4, 8, 3, 1.0f, 0.0f},
    };
    for (const auto& row : rows)
    {
        const Vector2f scale = ReducedImageScale(row.imageWidth, row.imageHeight, row.allocatedWidth, row.allocatedHeight, row.reduction);
        EXPECT_FLOAT_EQ(row.x, scale.x) << row.imageWidth << " " << row.reduction;
        EXPECT_FLOAT_EQ(row.y, scale.y) << row.imageHeight << " " << row.reduction;
    }
}

TEST_F(GUITextureMaterialTests, OnlyANonPowerOfTwoImageTheDeviceCannotSampleIsScaledDown)
{
    // Non-power-of-two sizes without mip maps only: a mip-mapped 100 x 60 image fills part of
    // a 128 x 64 allocation.
    GetGraphicsCaps().npotSupport = NPOTSupport::kRestricted;
    Texture2D& mipped = MakeTexture(100, 60, 3);
    // Each side is rounded up to a power of two, 100 to 128 and 60 to 64. The scales below are
    // computed from these sizes, so the test stops here if they differ.
    ASSERT_EQ(128, mipped.GetGPUWidth());
    ASSERT_EQ(64, mipped.GetGPUHeight());
    // No real scale is negative, so a call that returned true without writing the result would
    // fail the next checks.
    Vector2f scale(-1.0f, -1.0f);
    ASSERT_TRUE(GetReducedMainTextureScale(mipped, scale));
    EXPECT_FLOAT_EQ(100.0f / 128.0f, scale.x);
    EXPECT_FLOAT_EQ(60.0f / 64.0f, scale.y);
    // The texture quality's reduction counts for mip-mapped textures.
    Texture::SetMasterTextureLimit(1, false);
    ASSERT_TRUE(GetReducedMainTextureScale(mipped, scale));
    EXPECT_FLOAT_EQ(50.0f / 64.0f, scale.x);
    EXPECT_FLOAT_EQ(30.0f / 32.0f, scale.y);
    // Back to no reduction, so the refusals below do not depend on it.
    Texture::SetMasterTextureLimit(0, false);

    EXPECT_FALSE(GetReducedMainTextureScale(MakeTexture(100, 60, 1), scale)) << "no mip maps: sampled at its size";
    EXPECT_FALSE(GetReducedMainTextureScale(MakeTexture(128, 64, 3), scale)) << "powers of two";
    mipped.SetLightmapFormat(6);
    EXPECT_FALSE(GetReducedMainTextureScale(mipped, scale)) << "kind 6";
    // Kind 0 again, so that the next refusal can come only from the device's support.
    mipped.SetLightmapFormat(0);
    GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
    EXPECT_FALSE(GetReducedMainTextureScale(mipped, scale)) << "a device that samples any size";
}

TEST_F(GUITextureMaterialTests, ANullMaterialTakesTheDefaultMaterialOnceItsShaderIsMapped)
{
    Texture2D& texture = MakeTexture(8, 8, 1);
    const uint8_t white[4] = {255, 255, 255, 255};
    {
        // Capture starts before the getter runs, so the single expected message also shows that
        // the getter itself logs nothing when no shader is mapped.
        TestLogCapture log;
        EXPECT_EQ(nullptr, GetDefaultGUITextureMaterial());
        DrawGUITextureSimple(Rectf(0, 0, 8, 8), &texture, white, nullptr, -1);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("DrawGUITexture: material is null", log.Messages()[0]);
    }
    Shader& shader = MakeShader({""});
    m_Mapper->AddShader(shader.GetInstanceID(), core::string("Hidden/Internal-GUITexture"));
    Material* material = GetDefaultGUITextureMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(&shader, material->GetShader());
    EXPECT_EQ(61u, material->GetHideFlags());
    EXPECT_EQ(material, GetDefaultGUITextureMaterial()) << "kept";
    {
        // The same call as before now finds a material, so it passes the null check without a
        // message.
        TestLogCapture log;
        DrawGUITextureSimple(Rectf(0, 0, 8, 8), &texture, white, nullptr, -1);
        EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");
    }
    // The ID is read while the material is alive. IDs are compared instead of pointers because a
    // new object may be given the freed address.
    const int32_t id = material->GetInstanceID();
    Object::DestroyObject(material);
    Material* again = GetDefaultGUITextureMaterial();
    ASSERT_NE(nullptr, again);
    EXPECT_NE(id, again->GetInstanceID()) << "made again once destroyed";
}

// The shape's values as the material receives them: radii within half the snapped rect's
// smaller side, border widths within what the radii leave, the rect itself when none is given.
TEST_F(GUITextureMaterialTests, CornerRadiiAndBorderWidthsAreClampedToTheRect)
{
    InstallDynamicVBO();
    ResetDynamicBufferModeForTests();
    Texture2D& texture = MakeTexture(8, 8, 1);
    Material& material = MakeMaterial(MakeShader({""}));
    const uint8_t white[4] = {255, 255, 255, 255};
    const int32_t radii = GetPropertyId("_CornerRadiuses"), widths = GetPropertyId("_BorderWidths"), rect = GetPropertyId("_Rect");
    GUITextureShape shape;
    // Half the smaller side is 40 / 2 = 20, so 50 and 100 become 20, 5 stays and -3 is raised to
    // 0.
    const float given[4] = {50.0f, 5.0f, -3.0f, 100.0f};
    std::copy(given, given + 4, shape.cornerRadii);
    DrawGUITexture(Rectf(0, 0, 100, 40), &texture, Rectf(0, 0, 1, 1), GUITextureBorders(), white, shape, &material, 0);
    EXPECT_EQ(Vector4f(20.0f, 5.0f, 0.0f, 20.0f), material.GetVectorProperty(radii));
    // All border widths are still 0, which stands for a filled shape: entries 0 and 2 take the
    // rect's width, entries 1 and 3 its height.
    EXPECT_EQ(Vector4f(100.0f, 40.0f, 100.0f, 40.0f), material.GetVectorProperty(widths));
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 100.0f, 40.0f), material.GetVectorProperty(rect));
    // The radii from the first draw still apply. 90 is cut to 80, the width 100 less a radius of
    // 20; 39 is cut to 20, the height 40 less 20; 1 fits and -2 becomes 0.
    const float borders[4] = {90.0f, 1.0f, -2.0f, 39.0f};
    std::copy(borders, borders + 4, shape.borderWidths);
    DrawGUITexture(Rectf(0, 0, 100, 40), &texture, Rectf(0, 0, 1, 1), GUITextureBorders(), white, shape, &material, 0);
    EXPECT_EQ(Vector4f(80.0f, 1.0f, 0.0f, 20.0f), material.GetVectorProperty(widths));
    // This needs the fixture's device, so it has to run before the fixture is torn down.
    ReleaseAllDynamicBuffers(m_Device);
    ResetDynamicBufferModeForTests();
}
