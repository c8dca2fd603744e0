#include "Runtime/2D/Utility/SpriteUtility.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Math/Vector4.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    const char* const kUnreadable = "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?";

    // An 8 x 4 texture whose columns 2 to 5 are opaque.
    class SpriteOutlineGenerationTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            SetGfxDevice(&m_Device);
            m_Texture = CreateObjectFromCode<Texture2D>();
            ASSERT_TRUE(m_Texture->InitTexture(8, 4, kTexFormatRGBA8, 0, 1, 1, nullptr));
            ColorRGBA32 pixels[32];
            for (int i = 0; i < 32; ++i)
                pixels[i] = ColorRGBA32(255, 255, 255, (i % 8 >= 2 && i % 8 <= 5) ? 255 : 0);
            SetPixels32(*m_Texture, 0, pixels, 32);
        }
        void TearDown() override
        {
            Object::DestroyObject(m_Texture);
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Caps;
        }
        SpriteUtility::OutlineRequest Request(const Rectf& rect) const
        {
            return SpriteUtility::OutlineRequest{ m_Texture->GetInstanceID(), rect, Vector2f(0, 0), 0, true, 1, 1, true, 100.f, 1.f };
        }
        static bool Logged(const TestLogCapture& log, const std::string& text)
        {
            for (const std::string& message : log.Messages())
                if (message.find(text) != std::string::npos)
                    return true;
            return false;
        }

        RecordingGfxDevice m_Device;
        GraphicsCaps m_Caps;
        Texture2D* m_Texture = nullptr;
    };

    TEST_F(SpriteOutlineGenerationTests, TracedOutlineGivesAPivotRelativeMeshBoundsAndUVTransform)
    {
        dynamic_array<dynamic_array<Vector2f> > outlines(kMemTempAlloc);
        SharedMeshData mesh(kMemDefault);
        Rectf bounds(-1, -1, -1, -1);
        Vector4f transform(0, 0, 0, 0);
        SpriteUtility::GenerateOutline(Request(Rectf(0, 0, 8, 4)), outlines, &mesh, &bounds, &transform);

        EXPECT_EQ(100.f, transform.x);
        EXPECT_EQ(4.f, transform.y); // the pivot: the rectangle's centre
        EXPECT_EQ(2.f, transform.w);
        ASSERT_EQ(1u, outlines.size());
        for (const Vector2f& p : outlines[0])
        {
            EXPECT_GE(p.x, -4.f); // extruded, within the crop
            EXPECT_LE(p.x, 4.f);
        }
        EXPECT_GE(bounds.x, 0.f);
        EXPECT_LE(bounds.x, 2.f);
        EXPECT_GE(bounds.width, 4.f);
        EXPECT_LE(bounds.x + bounds.width, 8.f);

        ASSERT_EQ(1u, mesh.subMeshes.size());
        const SubMesh& subMesh = mesh.subMeshes[0];
        EXPECT_EQ(mesh.indexBuffer.size(), subMesh.indexCount * 2u);
        EXPECT_EQ(0u, subMesh.indexCount % 3);
        EXPECT_EQ(mesh.GetVertexData().GetVertexCount(), subMesh.vertexCount);
        const uint8_t* position = mesh.GetVertexData().GetChannelDataPtr(kShaderChannelVertex);
        const uint32_t stride = mesh.GetVertexData().GetChannelStride(kShaderChannelVertex);
        for (uint32_t v = 0; v < subMesh.vertexCount; ++v, position += stride)
        {
            const float* xyz = reinterpret_cast<const float*>(position);
            EXPECT_LE(xyz[0], 0.04f) << v; // half the texture at 100 pixels per unit
            EXPECT_GE(xyz[0], -0.04f) << v;
            EXPECT_EQ(0.f, xyz[2]) << v;
        }
        // Triangles face the viewer (counter-clockwise, y up) once reversed.
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh.indexBuffer.data());
        const uint8_t* base = mesh.GetVertexData().GetChannelDataPtr(kShaderChannelVertex);
        for (uint32_t t = 0; t < subMesh.indexCount; t += 3)
        {
            const float* a = reinterpret_cast<const float*>(base + indices[t] * stride);
            const float* b = reinterpret_cast<const float*>(base + indices[t + 1] * stride);
            const float* c = reinterpret_cast<const float*>(base + indices[t + 2] * stride);
            const float cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
            EXPECT_LE(cross, 0.f) << t;
        }
    }

    TEST_F(SpriteOutlineGenerationTests, UnreadableTextureLogsAndLeavesEverythingButGivenOutlinesStillMesh)
    {
        m_Texture->Apply(false, true); // drops the CPU copy
        dynamic_array<dynamic_array<Vector2f> > outlines(kMemTempAlloc);
        SharedMeshData mesh(kMemDefault);
        Rectf bounds(-1, -1, -1, -1);
        {
            TestLogCapture log;
            SpriteUtility::GenerateOutline(Request(Rectf(0, 0, 8, 4)), outlines, &mesh, &bounds, nullptr);
            EXPECT_TRUE(Logged(log, kUnreadable));
        }
        EXPECT_TRUE(outlines.empty());
        EXPECT_TRUE(mesh.subMeshes.empty());
        EXPECT_EQ(-1.f, bounds.width);

        // Given outlines read no pixels.
        dynamic_array<Vector2f> square(kMemTempAlloc);
        const Vector2f corners[] = { Vector2f(-2, -2), Vector2f(2, -2), Vector2f(2, 2), Vector2f(-2, 2) };
        for (const Vector2f& c : corners)
            square.push_back(c);
        outlines.push_back(square);
        TestLogCapture log;
        SpriteUtility::GenerateOutline(Request(Rectf(0, 0, 8, 4)), outlines, &mesh, &bounds, nullptr);
        EXPECT_EQ(0u, log.Count());
        ASSERT_EQ(1u, mesh.subMeshes.size());
        EXPECT_EQ(6u, mesh.subMeshes[0].indexCount);
    }

    TEST_F(SpriteOutlineGenerationTests, MissingTextureOrRectangleBeyondItGivesNothingSilently)
    {
        struct Case
        {
            const char* name;
            bool missing;
            Rectf rect;
        };
        const Case cases[] =
        {
            { "destroyed texture", true, Rectf(0, 0, 8, 4) },
            { "two pixels over", false, Rectf(0, 0, 10, 4) },
            { "starts on the allowance", false, Rectf(9, 0, 0, 4) },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            SpriteUtility::OutlineRequest request = Request(c.rect);
            if (c.missing)
                request.textureInstanceID = -123456;
            dynamic_array<dynamic_array<Vector2f> > outlines(kMemTempAlloc);
            SharedMeshData mesh(kMemDefault);
            Vector4f transform(-1, -1, -1, -1);
            TestLogCapture log;
            SpriteUtility::GenerateOutline(request, outlines, &mesh, nullptr, &transform);
            EXPECT_EQ(0u, log.Count());
            EXPECT_TRUE(outlines.empty());
            EXPECT_TRUE(mesh.subMeshes.empty());
            EXPECT_EQ(-1.f, transform.x);
        }
    }
}
