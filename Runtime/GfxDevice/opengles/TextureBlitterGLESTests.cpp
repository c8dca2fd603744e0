// The texture blitter on the host's driver: its sources by context level, exact copies at
// ES 2.0 and ES 3.0, the region transform, the sRGB paths (a sampler that skips decoding, or
// the converting program) and an identifier past the texture map.

#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace TextureBlitterTest
{
    constexpr int kSize = 4;
    // An arbitrary small identifier within the texture map's range.
    constexpr uint32_t kSourceID = 1;

    // The variant is fixed because the vertex source depends on the context level alone; the
    // fragment text is discarded.
    std::string Vertex(uint32_t level, bool srgb = false)
    {
        char vertex[1024];
        char fragment[1024];
        TextureBlitterGLES::BuildSources(level, TextureBlitterGLES::kVariantKeepAlpha, srgb, vertex, sizeof(vertex), fragment, sizeof(fragment));
        return vertex;
    }
    std::string Fragment(uint32_t level, int variant, bool srgb)
    {
        // The same 1024-byte limit that Create uses. The output expression sits near the end of
        // the text, so the searches for it would also reveal a truncated source.
        char vertex[1024];
        char fragment[1024];
        TextureBlitterGLES::BuildSources(level, variant, srgb, vertex, sizeof(vertex), fragment, sizeof(fragment));
        return fragment;
    }

    // Finding the text at position 0 proves that nothing precedes the version line.
    TEST(TextureBlitterSourceTests, VersionLinesAndDefinesFollowTheContextLevel)
    {
        // ES 2.0 has an empty version line, so the source starts with the newline that follows
        // that slot.
        EXPECT_EQ(0u, Vertex(kContextLevelES20).find("\n#define ATTRIBUTE_IN attribute\n"));
        EXPECT_EQ(0u, Vertex(kContextLevelES30).find("#version 300 es\n#define ATTRIBUTE_IN in\n"));
        // The highest desktop level still gets the one version line shared by the whole desktop
        // range.
        EXPECT_EQ(0u, Vertex(kContextLevelGL45).find("#version 150\n"));
        EXPECT_NE(std::string::npos, Fragment(kContextLevelES30, TextureBlitterGLES::kVariantOpaque, false).find("FRAG_COLOR = vec4(c.rgb, 1.0);"));
        EXPECT_NE(std::string::npos, Fragment(kContextLevelES30, TextureBlitterGLES::kVariantKeepAlpha, false).find("FRAG_COLOR = c;"));
        // The helper's definition and the call to it are chosen separately in BuildSources, so
        // both are checked.
        const std::string converting = Fragment(kContextLevelES30, TextureBlitterGLES::kVariantKeepAlpha, true);
        EXPECT_NE(std::string::npos, converting.find("vec3 LinearToSRGB(vec3 c)"));
        EXPECT_NE(std::string::npos, converting.find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"));
    }

    // A device over the current context, a 4 x 4 source of distinct texels under kSourceID and
    // a 4 x 4 RGBA8 target bound for drawing. Parameter: the platform's rendering API (ES 2, ES 3).
    class TextureBlitterTests : public GLESContextFixture, public ::testing::WithParamInterface<GfxRenderingAPI>
    {
    protected:
        void SetUp() override
        {
            // Set before the base class runs, so that its set-up already sees the API under test.
            s_RenderingAPI = GetParam();
            GLESContextFixture::SetUp();
            // A skip or fatal failure in the base SetUp does not end this function. Returning here
            // leaves m_Device null, which TearDown checks.
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Device = GfxDeviceCreateGLES(GetParam() == GfxRenderingAPI::kOpenGLES2 ? GfxDeviceRenderer::kOpenGLES20 : GfxDeviceRenderer::kOpenGLES3x);
            ASSERT_NE(nullptr, m_Device);
            // The bytes wrap modulo 256 (i = 19 gives 254, i = 20 gives 11). Since 13 is odd, all
            // 64 differ, so a swapped channel or a misplaced texel shows up in the comparison.
            for (int i = 0; i < kSize * kSize * 4; ++i)
                m_Texels[i] = (unsigned char)(i * 13 + 7);
            glGenTextures(1, &m_Source);
            glBindTexture(GL_TEXTURE_2D, m_Source);
            // The default minifying filter needs mip levels. With only level 0 uploaded, the
            // texture would be incomplete and could not be sampled properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_Texels);
            glBindTexture(GL_TEXTURE_2D, 0);
            // Only the name is given. The other fields keep their defaults, among them the 2D
            // target that the blitter reads along with the name.
            m_Device->GetTextureIdMap().SetResource(kSourceID, TextureGLES{ m_Source });

            ASSERT_TRUE(m_Target.Create(kSize, kSize));
            // The raw GL calls above changed bindings without the device knowing, so its cached
            // state is discarded before it binds anything.
            m_Device->InvalidateState();
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Target.framebuffer);
            // The device passes viewports on through a context's frame buffer, which this
            // bare context has not: GL gets its own.
            m_Device->SetViewport(RectInt{ 0, 0, kSize, kSize });
            glViewport(0, 0, kSize, kSize);
        }
        // The blitter needs the device for its release, and the GL deletions need the context, so
        // both come before the device and the base fixture are torn down.
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                m_Blitter.Release(*m_Device);
                m_Target.Destroy();
                glDeleteTextures(1, &m_Source);
                TRELM_DELETE(m_Device, kMemGfxDevice);
            }
            GLESContextFixture::TearDown();
            // The API is global, so it is set to a fixed value rather than left at this test's
            // parameter.
            s_RenderingAPI = GfxRenderingAPI::kOpenGLES3;
        }
        // Reads whatever framebuffer is bound for reading; SetUp binds the target for both drawing
        // and reading. The result is 4 rows of 16 bytes, 64 in all.
        void ReadTarget(unsigned char* pixels)
        {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        }

        GfxDeviceGLES* m_Device = nullptr;
        TextureBlitterGLES m_Blitter;
        unsigned char m_Texels[kSize * kSize * 4] = {};
        GLuint m_Source = 0;
        GLESColorTarget m_Target;
    };

    TEST_P(TextureBlitterTests, ACopyIsPixelExact)
    {
        ASSERT_TRUE(m_Blitter.Create(*m_Device, TextureBlitterGLES::kVariantKeepAlpha, false));
        const uint32_t program = m_Blitter.GetProgram();
        // This call asks for a different variant and sRGB mode, yet must return the existing
        // program. The exact comparison below also confirms that alpha is still kept.
        ASSERT_TRUE(m_Blitter.Create(*m_Device, TextureBlitterGLES::kVariantOpaque, true));
        EXPECT_EQ(program, m_Blitter.GetProgram()); // made once
        m_Blitter.Blit(*m_Device, kSourceID);
        unsigned char pixels[kSize * kSize * 4] = {};
        ReadTarget(pixels);
        EXPECT_EQ(0, std::memcmp(m_Texels, pixels, sizeof(pixels)));
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }

    TEST_P(TextureBlitterTests, ARegionBlitSetsItsTransformAndPutsTheViewportBack)
    {
        ASSERT_TRUE(m_Blitter.Create(*m_Device, TextureBlitterGLES::kVariantKeepAlpha, false));
        // An enabled scissor that differs from the destination makes its restoration visible at
        // the end.
        m_Device->SetScissorRect(RectInt{ 1, 1, 2, 2 });
        // The source rectangle divided by the texture size gives 64/256 and 32/128 for the offset,
        // 128/256 and 64/128 for the scale. These are exact in binary, so equality can be tested.
        // The stated size need not match the real 4 x 4 texture, as only the uniform is examined.
        m_Blitter.BlitRegion(*m_Device, 256, 128, kSourceID, 64, 32, 128, 64, RectInt{ 0, 0, 2, 2 });
        GLfloat transform[4] = {};
        glGetUniformfv(m_Blitter.GetProgram(), glGetUniformLocation(m_Blitter.GetProgram(), "uvOffsetAndScale"), transform);
        EXPECT_EQ(0.25f, transform[0]);
        EXPECT_EQ(0.25f, transform[1]);
        EXPECT_EQ(0.5f, transform[2]);
        EXPECT_EQ(0.5f, transform[3]);
        // The destination was 2 wide, so a width of 4 shows that the earlier viewport returned.
        const RectInt viewport = m_Device->GetViewport();
        EXPECT_EQ(kSize, viewport.width);
        EXPECT_TRUE(m_Device->IsScissorEnabled());
        EXPECT_EQ(1, m_Device->GetScissorRect().x);
    }

    TEST_P(TextureBlitterTests, SRGBWithDecodeControlBindsASamplerOnlyDuringTheDraw)
    {
        if (!GetGraphicsCaps().gles.hasSRGBDecode)
            GTEST_SKIP() << "no sRGB decode control on this driver";
        // With decode control, Create makes a sampler and keeps the plain program. A converting
        // program would change the bytes compared below.
        ASSERT_TRUE(m_Blitter.Create(*m_Device, TextureBlitterGLES::kVariantKeepAlpha, true));
        ASSERT_NE(0u, m_Blitter.GetSampler());
        m_Blitter.Blit(*m_Device, kSourceID);
        // Starting from -1 keeps a query that writes nothing from passing as an unbound sampler.
        GLint bound = -1;
        glGetIntegerv(GL_SAMPLER_BINDING, &bound);
        EXPECT_EQ(0, bound);
        unsigned char pixels[kSize * kSize * 4] = {};
        ReadTarget(pixels);
        EXPECT_EQ(0, std::memcmp(m_Texels, pixels, sizeof(pixels)));
    }

    // Without decode control the program converts: the sRGB encoding (IEC 61966-2-1) of 64/255,
    // 128/255 and 191/255 is 0.537, 0.737 and 0.881 (137, 188, 225).
    TEST_P(TextureBlitterTests, SRGBWithoutDecodeControlConvertsInTheProgram)
    {
        // Create reads this flag when it chooses between sampler and conversion, so it is cleared
        // beforehand to force the program path on every driver.
        GetGraphicsCaps().gles.hasSRGBDecode = false;
        for (int i = 0; i < kSize * kSize * 4; i += 4)
        {
            m_Texels[i] = 64;
            m_Texels[i + 1] = 128;
            m_Texels[i + 2] = 191;
            // Alpha differs from the colours and must come through unconverted.
            m_Texels[i + 3] = 200;
        }
        glBindTexture(GL_TEXTURE_2D, m_Source);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, m_Texels);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The texture upload above bypassed the device again, so its cached state is dropped and
        // the target rebound.
        m_Device->InvalidateState();
        m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Target.framebuffer);
        ASSERT_TRUE(m_Blitter.Create(*m_Device, TextureBlitterGLES::kVariantKeepAlpha, true));
        EXPECT_EQ(0u, m_Blitter.GetSampler());
        m_Blitter.Blit(*m_Device, kSourceID);
        unsigned char pixels[kSize * kSize * 4] = {};
        ReadTarget(pixels);
        // The margin of 2 allows for mediump arithmetic and the rounded constants in the shader.
        // Alpha is passed straight through and is compared exactly.
        EXPECT_NEAR(137, pixels[0], 2);
        EXPECT_NEAR(188, pixels[1], 2);
        EXPECT_NEAR(225, pixels[2], 2);
        EXPECT_EQ(200, pixels[3]);
    }

    TEST_P(TextureBlitterTests, AnIdentifierPastTheMapIsLoggedAndNotDrawn)
    {
        ASSERT_TRUE(m_Blitter.Create(*m_Device, TextureBlitterGLES::kVariantKeepAlpha, false));
        // The target starts at zero, so any drawn texel would stand out.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Capturing starts after Create, so the count covers the blit's messages alone.
        TestLogCapture log;
        // 1 << 20 is 1048576, the first identifier beyond the range.
        m_Blitter.Blit(*m_Device, 1u << 20);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Resource ID out of range in GetResource: 1048576 (max is 1048575)", log.Messages()[0]);
        unsigned char pixels[kSize * kSize * 4] = {};
        ReadTarget(pixels);
        // A copy would have left 7, 72 and 58 in these bytes, so a combined value of zero means
        // that none of the three was drawn.
        EXPECT_EQ(0, pixels[0] | pixels[5] | pixels[63]);
    }

    // Runs each parameterised test once per API, with a readable suffix in place of an index.
    INSTANTIATE_TEST_SUITE_P(Levels, TextureBlitterTests, ::testing::Values(GfxRenderingAPI::kOpenGLES2, GfxRenderingAPI::kOpenGLES3),
        [](const ::testing::TestParamInfo<GfxRenderingAPI>& info) {
        return info.param == GfxRenderingAPI::kOpenGLES2 ? std::string("ES20") : std::string("ES30");
    });
}
