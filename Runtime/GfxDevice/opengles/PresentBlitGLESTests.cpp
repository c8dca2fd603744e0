#include "Runtime/GfxDevice/opengles/PresentBlitGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/TestSupport/GfxDevice/GLESContextFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    constexpr int kTargetSize = 4;
    constexpr uint32_t kSourceID = 1;

    // A current ES 3 context, a device over it, a 2 x 2 source texture of one colour registered
    // under kSourceID and a 4 x 4 RGBA8 target bound for drawing.
    class PresentBlitTests : public GLESContextFixture
    {
    protected:
        void SetUp() override
        {
            GLESContextFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
            ASSERT_NE(nullptr, m_Device);

            const unsigned char texel[] = { 64, 128, 191, 255 };
            const unsigned char texels[] = { texel[0], texel[1], texel[2], texel[3], texel[0], texel[1], texel[2], texel[3],
                                             texel[0], texel[1], texel[2], texel[3], texel[0], texel[1], texel[2], texel[3] };
            glGenTextures(1, &m_Source);
            glBindTexture(GL_TEXTURE_2D, m_Source);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
            glBindTexture(GL_TEXTURE_2D, 0);
            m_Device->GetTextureIdMap().SetResource(kSourceID, TextureGLES{ m_Source });

            glGenRenderbuffers(1, &m_Color);
            glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kTargetSize, kTargetSize);
            glGenFramebuffers(1, &m_Target);
            glBindFramebuffer(GL_FRAMEBUFFER, m_Target);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
            ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
            BindTarget();
        }

        // After an invalidation (GL back in the device's known state) the target is bound again.
        void BindTarget()
        {
            m_Device->InvalidateState(); // the set-up bound outside the device's cache
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Target);
            glViewport(0, 0, kTargetSize, kTargetSize);
        }

        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                GLESPresentBlitRelease(m_Blit);
                glDeleteFramebuffers(1, &m_Target);
                glDeleteRenderbuffers(1, &m_Color);
                glDeleteTextures(1, &m_Source);
                TRELM_DELETE(m_Device, kMemGfxDevice);
            }
            GLESContextFixture::TearDown();
        }

        // Clears the target, draws the source over it and reads its centre pixel.
        void DrawAndRead(unsigned char pixel[4])
        {
            ApplyStateGLES(*m_Device, false);
            ClearGLES(*m_Device);
            DrawPresentBlitGLES(m_Blit, *m_Device, kSourceID);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(kTargetSize / 2, kTargetSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        }

        // What GL holds for a binding query, e.g. GL_CURRENT_PROGRAM.
        static GLuint Bound(GLenum binding)
        {
            GLint name = 0;
            glGetIntegerv(binding, &name);
            return GLuint(name);
        }

        static void ExpectPixel(const unsigned char pixel[4], int r, int g, int b, int a)
        {
            // mediump arithmetic: a step of rounding either way.
            EXPECT_LE(std::abs(pixel[0] - r), 2) << int(pixel[0]);
            EXPECT_LE(std::abs(pixel[1] - g), 2) << int(pixel[1]);
            EXPECT_LE(std::abs(pixel[2] - b), 2) << int(pixel[2]);
            EXPECT_EQ(a, pixel[3]);
        }

        GfxDeviceGLES* m_Device = nullptr;
        GLESPresentBlit m_Blit = {};
        GLuint m_Source = 0, m_Color = 0, m_Target = 0;
    };
}

// The conversion follows the flag of each call: a colour-space change after the first present
// must not keep the old program. The sRGB values are the standard's encoding (IEC 61966-2-1)
// of 64/255, 128/255 and 191/255: 0.537, 0.737 and 0.881.
TEST_F(PresentBlitTests, TheConversionFollowsEachCallsColourSpace)
{
    struct Step
    {
        bool linearToSRGB;
        int r, g, b;
    };
    const Step steps[] = { { false, 64, 128, 191 }, { true, 137, 188, 225 }, { true, 137, 188, 225 }, { false, 64, 128, 191 } };
    uint32_t vertexBuffer = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.linearToSRGB ? "linear to sRGB" : "as stored");
        ASSERT_TRUE(GLESPresentBlitEnsure(m_Blit, GL_RGBA8, step.linearToSRGB));
        ASSERT_NE(0u, m_Blit.program);
        if (vertexBuffer == 0)
            vertexBuffer = m_Blit.vertexBuffer;
        EXPECT_EQ(vertexBuffer, m_Blit.vertexBuffer); // the quad is made once
        unsigned char pixel[4] = {};
        DrawAndRead(pixel);
        ExpectPixel(pixel, step.r, step.g, step.b, 255);
    }
}

// A rebuild for the other conversion leaves one program behind: the old one is deleted.
TEST_F(PresentBlitTests, ARebuildLeavesOneProgram)
{
    auto livePrograms = [] {
        int live = 0;
        for (GLuint name = 1; name < 256; ++name)
            live += glIsProgram(name) == GL_TRUE ? 1 : 0;
        return live;
    };
    ASSERT_TRUE(GLESPresentBlitEnsure(m_Blit, GL_RGBA8, false));
    const uint32_t first = m_Blit.program;
    ASSERT_TRUE(GLESPresentBlitEnsure(m_Blit, GL_RGBA8, false));
    EXPECT_EQ(first, m_Blit.program);
    ASSERT_TRUE(GLESPresentBlitEnsure(m_Blit, GL_RGBA8, true));
    EXPECT_EQ(GLboolean(GL_TRUE), glIsProgram(m_Blit.program));
    EXPECT_EQ(1, livePrograms());
}

// The draw puts back the program and buffers the device's cache holds, without reading GL
// (a read stalls the pipeline every frame). A binding made behind the cache's back shows which
// one it put back: the cache's.
TEST_F(PresentBlitTests, TheDrawPutsBackTheCachedBindings)
{
    ASSERT_TRUE(GLESPresentBlitEnsure(m_Blit, GL_RGBA8, false));
    GLESPresentBlit other = {};
    ASSERT_TRUE(GLESPresentBlitEnsure(other, GL_RGBA8, true)); // a second linked program
    const GLuint program = other.program;
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    m_Device->UseProgram(program);
    m_Device->BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    m_Device->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    unsigned char pixel[4] = {};
    DrawAndRead(pixel);
    ExpectPixel(pixel, 64, 128, 191, 255);
    EXPECT_EQ(program, Bound(GL_CURRENT_PROGRAM));
    EXPECT_EQ(buffers[0], Bound(GL_ARRAY_BUFFER_BINDING));
    EXPECT_EQ(buffers[1], Bound(GL_ELEMENT_ARRAY_BUFFER_BINDING));

    m_Device->UseProgram(0);
    GLESPresentBlitRelease(other);
    glDeleteBuffers(2, buffers);
}

// After GL use outside the cache, InvalidateState puts GL and the caches into one known state
// (program and buffers 0): the draw puts that state back, not what was bound behind the cache.
TEST_F(PresentBlitTests, AfterAnInvalidationTheResetBindingsArePutBack)
{
    ASSERT_TRUE(GLESPresentBlitEnsure(m_Blit, GL_RGBA8, false));
    GLESPresentBlit other = {};
    ASSERT_TRUE(GLESPresentBlitEnsure(other, GL_RGBA8, true));
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glUseProgram(other.program);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    BindTarget();
    EXPECT_EQ(0u, Bound(GL_CURRENT_PROGRAM));
    EXPECT_EQ(0u, Bound(GL_ARRAY_BUFFER_BINDING));

    unsigned char pixel[4] = {};
    DrawAndRead(pixel);
    ExpectPixel(pixel, 64, 128, 191, 255);
    EXPECT_EQ(0u, Bound(GL_CURRENT_PROGRAM));
    EXPECT_EQ(0u, Bound(GL_ARRAY_BUFFER_BINDING));
    EXPECT_EQ(0u, m_Device->GetUsedProgram());
    EXPECT_EQ(0u, m_Device->GetBoundBuffer(GL_ARRAY_BUFFER));
    EXPECT_EQ(0u, m_Device->GetBoundBuffer(GL_ELEMENT_ARRAY_BUFFER));

    GLESPresentBlitRelease(other);
    glDeleteBuffers(1, &buffer);
}
