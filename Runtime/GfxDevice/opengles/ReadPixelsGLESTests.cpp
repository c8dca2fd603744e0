// Pixel read-back and grabs of the OpenGL ES device on the host's driver: a drawn pattern read
// back exactly (also from a multisampled target) and grabbed by every copy method, a rectangle placed inside a larger image of another format, a half-float target
// into a float image through the conversion path (an ES level), and the refusals that write
// nothing.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatConversion.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ReadPixelsGLESTest
{
    // Side of the square targets in pixels; at four bytes a pixel the pattern is 4 * 4 * 4 = 64
    // bytes.
    constexpr int kReadbackSize = 4;

    // A device whose active target is a 4 x 4 renderbuffer of the given GL and graphics format:
    // the back buffer for RGBA8 (which takes the capability record's default format), a
    // render target of its own otherwise.
    class ReadPixelsGLESTests : public GLESContextFixture
    {
    protected:
        // Called first by each test, since the target's format differs between them. A failed
        // ASSERT only returns from this method, so the tests check HasFatalFailure right after it.
        void Start(GLenum internalFormat, uint32_t graphicsFormat)
        {
            m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
            ASSERT_NE(nullptr, m_Device);
            ApiGLES& api = m_Device->GetApi();
            api.glGenRenderbuffers(1, &m_Renderbuffer);
            api.glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
            api.glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, kReadbackSize, kReadbackSize);
            api.glGenFramebuffers(1, &m_Framebuffer);
            // Bound through the device rather than the raw API, so that its cache knows the
            // binding.
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
            api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
            ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), api.glCheckFramebufferStatus(GL_FRAMEBUFFER));
            m_Color.width = m_Color.height = m_Depth.width = m_Depth.height = kReadbackSize;
            m_Color.graphicsFormat = graphicsFormat;
            m_Depth.colorSurface = false;
            // The framebuffer above has a colour attachment only, so the depth surface is marked
            // as having no storage behind it.
            m_Depth.flags = kSurfaceNoNativeStorage;
            m_Device->MakeFramebuffer(&m_Color, &m_Depth, m_Framebuffer);
            if (graphicsFormat == kFormatRGBA8_UNorm)
                m_Device->SetBackBufferSurfaces(&m_Color, &m_Depth);
            m_Device->BeginFrame();
            // ReadPixels takes a back buffer's format from the capability record; only an ordinary
            // target is read by its own graphicsFormat, which the half-float tests depend on.
            if (graphicsFormat != kFormatRGBA8_UNorm)
            {
                RenderTargetSetup setup;
                setup.color[0] = &m_Color;
                setup.colorCount = 1;
                setup.depth = &m_Depth;
                setup.flags = kRenderTargetFlagApplyNow;
                m_Device->SetRenderTargets(setup);
            }
        }
        // The device is null when its creation failed or Start never ran. The GL objects go while
        // the device and its context still exist, the device next, and the fixture's own tear-down
        // comes last.
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                m_Device->EndFrame();
                m_Blitter.Release(*m_Device);
                ApiGLES& api = m_Device->GetApi();
                // Tests that only clear the target never make the pattern texture, so its name and
                // identifier may still be 0.
                if (m_Texture != 0)
                    api.glDeleteTextures(1, &m_Texture);
                api.glDeleteFramebuffers(1, &m_Framebuffer);
                api.glDeleteRenderbuffers(1, &m_Renderbuffer);
                if (m_PatternID != 0)
                    m_Device->FreeTextureIDValue(m_PatternID);
                TRELM_DELETE(m_Device, kMemGfxDevice);
            }
            GLESContextFixture::TearDown();
        }

        // A pattern of distinct bytes drawn 1:1 over the active target by the blitter.
        void DrawPattern()
        {
            // 29 is odd, so the products stay distinct modulo 256 and no two of the 64 bytes are
            // equal: index 0 gives 5, index 8 gives 237 and index 9 wraps from 266 to 10. A
            // shifted or swapped pixel therefore shows in a comparison.
            for (int i = 0; i < int(sizeof(m_Pattern)); ++i)
                m_Pattern[i] = uint8_t(i * 29 + 5);
            // The grab test draws the pattern once per case; the texture is made by the first call
            // and reused.
            if (m_Texture == 0)
            {
                ApiGLES& api = m_Device->GetApi();
                api.glGenTextures(1, &m_Texture);
                api.glBindTexture(GL_TEXTURE_2D, m_Texture);
                // The default minification filter expects mipmaps, and this texture has level 0
                // only; nearest sampling also keeps the bytes exact.
                api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kReadbackSize, kReadbackSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_Pattern);
                // The raw bind above went past the device's cache; this brings GL and the cache
                // back into agreement before the blitter draws.
                m_Device->InvalidateState();
                // An identifier of its own: surfaces made later must not find this texture.
                m_PatternID = m_Device->AllocateTextureIDValue();
                m_Device->GetTextureIdMap().SetResource(m_PatternID, TextureGLES{ m_Texture });
            }
            m_Device->SetViewport(RectInt{ 0, 0, kReadbackSize, kReadbackSize });
            m_Device->Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
            // The comparisons cover the alpha bytes too, so the blitter has to write alpha as it
            // is in the texture.
            ASSERT_TRUE(m_Blitter.Create(*m_Device, TextureBlitterGLES::kVariantKeepAlpha, false));
            m_Blitter.Blit(*m_Device, m_PatternID);
        }

        GfxDeviceGLES* m_Device = nullptr;
        // The bytes as uploaded, lowest row first: pixel (x, y) starts at (y * 4 + x) * 4.
        // ReadPixels fills images in the same row order, so the tests compare without a flip.
        uint8_t m_Pattern[kReadbackSize * kReadbackSize * 4] = {};
        TextureBlitterGLES m_Blitter;
        RenderSurfaceGLES m_Color;
        RenderSurfaceGLES m_Depth;
        GLuint m_Renderbuffer = 0, m_Framebuffer = 0, m_Texture = 0;
        TextureID m_PatternID = 0;
    };

    TEST_F(ReadPixelsGLESTests, ADrawnPatternReadsBackExactly)
    {
        Start(GL_RGBA8, kFormatRGBA8_UNorm);
        if (HasFatalFailure() || IsSkipped())
            return;
        DrawPattern();
        Image image(kReadbackSize, kReadbackSize, kTexFormatRGBA8);
        ASSERT_TRUE(m_Device->ReadPixels(&image, 0, 0, kReadbackSize, kReadbackSize, 0, 0));
        // Compares all 64 bytes at once, so channel order, row order and alpha are covered
        // together.
        EXPECT_EQ(0, std::memcmp(m_Pattern, image.GetImageData(), sizeof(m_Pattern)));
    }

    // Every pixel of the pattern covers its pixel whole, so the resolve of its samples is exact.
    TEST_F(ReadPixelsGLESTests, AMultisampledTargetReadsBackThroughAResolvedTemporary)
    {
        Start(GL_RGBA8, kFormatRGBA8_UNorm);
        if (HasFatalFailure() || IsSkipped())
            return;
        RenderSurfaceBase* color = m_Device->CreateRenderSurfaceColor(0, kReadbackSize, kReadbackSize, 4, 1, 2, kFormatRGBA8_UNorm, 0);
        RenderSurfaceBase* depth = m_Device->CreateRenderSurfaceDepth(0, kReadbackSize, kReadbackSize, 4, 1, 2, 0, kSurfaceNoNativeStorage | kSurfaceNoDepthScaling);
        // With fewer samples granted the resolve would not be exercised as intended.
        ASSERT_EQ(4, color->samples);
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        setup.flags = kRenderTargetFlagApplyNow;
        m_Device->SetRenderTargets(setup);
        // Makes sure the read goes through the resolved temporary; otherwise the test could pass
        // on a plain read.
        ASSERT_TRUE(m_Device->GetFrameBuffer()->NeedsResolve(color, color));
        DrawPattern();
        // ReadPixels points the read binding at the draw framebuffer and then at the temporary's,
        // and has to put this one back.
        const GLuint readBefore = m_Device->GetApi().GetFramebufferBinding(kFramebufferRead).name;

        // Two pixels wider than the target: the rectangle lands at column 2, and the first 2 * 4 =
        // 8 bytes of each row must keep their fill of 0x44.
        Image image(kReadbackSize + 2, kReadbackSize, kTexFormatRGBA8);
        std::memset(image.GetImageData(), 0x44, size_t(image.GetRowBytes()) * kReadbackSize);
        ASSERT_TRUE(m_Device->ReadPixels(&image, 0, 0, kReadbackSize, kReadbackSize, 2, 0));
        for (int row = 0; row < kReadbackSize; ++row)
        {
            EXPECT_EQ(0, std::memcmp(m_Pattern + row * kReadbackSize * 4, image.GetRowPtr(row) + 8, kReadbackSize * 4)) << row;
            // Byte 7 is the last one before the rectangle, where a copy starting too early would
            // show first.
            EXPECT_EQ(0x44, image.GetRowPtr(row)[7]) << row;
        }
        EXPECT_EQ(readBefore, m_Device->GetApi().GetFramebufferBinding(kFramebufferRead).name);
        EXPECT_EQ(GLenum(GL_NO_ERROR), m_Device->GetApi().glGetError());

        // The default set becomes active first, so that the surfaces are no longer the current
        // targets when they are destroyed.
        m_Device->SetRenderTargets(m_Device->GetFrameBuffer()->GetDefaultSet());
        m_Device->DestroyRenderSurface(&color);
        m_Device->DestroyRenderSurface(&depth);
    }

    // Each source takes another copy method: the back buffer's renderbuffer glCopyTexSubImage2D,
    // a render texture the blitter's draw, a whole 4-sample target a straight resolve, part of
    // one a resolved temporary drawn by the blitter. Every method lands the rectangle at (0, 0).
    TEST_F(ReadPixelsGLESTests, AGrabCopiesTheRectangleOfEveryKindOfSource)
    {
        Start(GL_RGBA8, kFormatRGBA8_UNorm);
        if (HasFatalFailure() || IsSkipped())
            return;
        struct Case
        {
            const char* name;
            int samples;
            bool texture;
            bool backBuffer;
            // The rectangle in source pixels; it stays inside the 4 x 4 target in each case.
            int x, y, width, height;
        };
        const Case cases[] = {
            {"back buffer", 1, false, true, 1, 1, 2, 3},
            {"render texture", 1, true, false, 1, 0, 3, 2},
            {"4 samples, whole", 4, false, false, 0, 0, 4, 4},
            {"4 samples, part", 4, false, false, 2, 1, 2, 2},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            RenderSurfaceBase* source = nullptr;
            RenderSurfaceBase* depth = nullptr;
            // 0 asks for a surface without a texture identifier, which also tells the clean-up
            // below that there is nothing to free.
            const TextureID sourceID = c.texture ? m_Device->AllocateTextureIDValue() : 0;
            // For the back buffer both pointers stay null and the default set, active since Start
            // or the end of the previous case, is the source.
            if (!c.backBuffer)
            {
                source = m_Device->CreateRenderSurfaceColor(sourceID, kReadbackSize, kReadbackSize, c.samples, 1, 2, kFormatRGBA8_UNorm, 0);
                depth = m_Device->CreateRenderSurfaceDepth(0, kReadbackSize, kReadbackSize, c.samples, 1, 2, 0, kSurfaceNoNativeStorage | kSurfaceNoDepthScaling);
                RenderTargetSetup setup;
                setup.color[0] = source;
                setup.colorCount = 1;
                setup.depth = depth;
                setup.flags = kRenderTargetFlagApplyNow;
                m_Device->SetRenderTargets(setup);
            }
            // A copy, because the active set changes when the destination is cleared and this one
            // has to come back for the grab.
            const RenderTargetSetup sourceSet = m_Device->GetFrameBuffer()->GetActiveSet();
            // The destination starts grey, so that only the grab can give it the pattern.
            const TextureID grabbedID = m_Device->AllocateTextureIDValue();
            RenderSurfaceBase* grabbed = m_Device->CreateRenderSurfaceColor(grabbedID, kReadbackSize, kReadbackSize, 1, 1, 2, kFormatRGBA8_UNorm, 0);
            RenderTargetSetup readSet;
            readSet.color[0] = grabbed;
            readSet.colorCount = 1;
            readSet.flags = kRenderTargetFlagApplyNow;
            m_Device->SetRenderTargets(readSet);
            m_Device->SetViewport(RectInt{ 0, 0, kReadbackSize, kReadbackSize });
            // 0.5 is stored as 127 or 128, and neither value occurs among the pattern's 64 bytes,
            // so a pixel the grab missed cannot pass for a copied one.
            m_Device->Clear(1, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), 1.0f, 0);
            // The pattern must go into the source, so its set is active again before the draw and
            // stays so for the grab.
            m_Device->SetRenderTargets(sourceSet);
            DrawPattern();
            m_Device->GrabIntoRenderTexture(grabbed, c.x, c.y, c.width, c.height);
            EXPECT_EQ(GLenum(GL_NO_ERROR), m_Device->GetApi().glGetError());

            // The grabbed texture becomes the active target, because ReadPixels reads from the
            // active colour target.
            m_Device->SetRenderTargets(readSet);
            Image image(kReadbackSize, kReadbackSize, kTexFormatRGBA8);
            ASSERT_TRUE(m_Device->ReadPixels(&image, 0, 0, kReadbackSize, kReadbackSize, 0, 0));
            // Pixel (column, row) of the copy must be source pixel (x + column, y + row). In the
            // back buffer case column 1, row 2 is source pixel (2, 3), index 3 * 4 + 2 = 14, so
            // byte 56 of the pattern. Pixels outside the rectangle are not checked.
            for (int row = 0; row < c.height; ++row)
                for (int column = 0; column < c.width; ++column)
                    EXPECT_EQ(0, std::memcmp(image.GetRowPtr(row) + column * 4, m_Pattern + ((c.y + row) * kReadbackSize + c.x + column) * 4, 4))
                        << column << ", " << row;

            m_Device->SetRenderTargets(m_Device->GetFrameBuffer()->GetDefaultSet());
            // The loop variable is a copy, so source, depth and grabbed keep their old values and
            // must not be used after this. Surfaces go before the identifiers they were made with
            // are freed.
            for (RenderSurfaceBase* surface : {source, depth, grabbed})
                m_Device->DestroyRenderSurface(&surface);
            for (TextureID id : {sourceID, grabbedID})
                if (id != 0)
                    m_Device->FreeTextureIDValue(id);
        }
    }

    // Without framebuffer blits a float target reaches an RGBA8 texture only through the CPU:
    // read as RGBA8 (GL rounds 0.25 * 255 to 64) and uploaded at (0, 0).
    TEST_F(ReadPixelsGLESTests, AGrabOfAFloatTargetWithoutBlitsGoesThroughTheCPU)
    {
        Start(GL_RGBA16F, GetGraphicsFormat(kTexFormatRGBA16Float, false));
        if (HasFatalFailure() || IsSkipped())
            return;
        m_Device->Clear(1, ColorRGBAf(0.25f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
        const TextureID grabbedID = m_Device->AllocateTextureIDValue();
        RenderSurfaceBase* grabbed = m_Device->CreateRenderSurfaceColor(grabbedID, kReadbackSize, kReadbackSize, 1, 1, 2, kFormatRGBA8_UNorm, 0);
        // A reference to the shared capability record, not a copy: the change below is seen by the
        // device and would outlast this test if it were not undone.
        GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
        const bool hadBlits = caps.hasBlitFramebuffer;
        caps.hasBlitFramebuffer = false;
        m_Device->GrabIntoRenderTexture(grabbed, 1, 1, 2, 2);
        // Restored before the first check, so that a failing ASSERT cannot leave the flag off for
        // later tests.
        caps.hasBlitFramebuffer = hadBlits;
        EXPECT_EQ(GLenum(GL_NO_ERROR), m_Device->GetApi().glGetError());

        RenderTargetSetup readSet;
        readSet.color[0] = grabbed;
        readSet.colorCount = 1;
        readSet.flags = kRenderTargetFlagApplyNow;
        m_Device->SetRenderTargets(readSet);
        // The 2 x 2 rectangle taken from (1, 1) is expected at (0, 0). The source is one flat
        // colour, so this checks the converted values, not which pixels were taken.
        Image image(2, 2, kTexFormatRGBA8);
        ASSERT_TRUE(m_Device->ReadPixels(&image, 0, 0, 2, 2, 0, 0));
        // 0.5 * 255 = 127.5 is expected as 128, and 1.0 as 255.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((std::vector<int>{64, 128, 255, 255}), (std::vector<int>(image.GetImageData() + i * 4, image.GetImageData() + i * 4 + 4))) << i;
        m_Device->SetRenderTargets(m_Device->GetFrameBuffer()->GetDefaultSet());
        m_Device->DestroyRenderSurface(&grabbed);
        m_Device->FreeTextureIDValue(grabbedID);
    }

    TEST_F(ReadPixelsGLESTests, ARectangleLandsAtItsPlaceInAnImageOfAnotherFormat)
    {
        Start(GL_RGBA8, kFormatRGBA8_UNorm);
        if (HasFatalFailure() || IsSkipped())
            return;
        m_Device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        // Three components are never read directly, on ES or desktop levels, so ReadPixels goes
        // through a temporary image and converts into this one.
        Image image(6, 6, kTexFormatRGB8);
        std::memset(image.GetImageData(), 0x11, 6 * 6 * 3);
        // Takes 2 x 3 pixels from (1, 1) and puts them at (3, 2), which fills columns 3 and 4 of
        // rows 2 to 4.
        ASSERT_TRUE(m_Device->ReadPixels(&image, 1, 1, 2, 3, 3, 2));
        for (int row = 0; row < 6; ++row)
            for (int x = 0; x < 6; ++x)
            {
                const uint8_t* pixel = image.GetRowPtr(row) + x * 3;
                const bool inside = x >= 3 && x < 5 && row >= 2 && row < 5;
                // The fill of 0x11 differs from both 0 and 255, so a pixel wrongly written and one
                // wrongly left out both fail here.
                EXPECT_EQ(inside ? 0 : 0x11, pixel[0]) << x << "," << row;
                EXPECT_EQ(inside ? 255 : 0x11, pixel[1]) << x << "," << row;
            }
    }

    TEST_F(ReadPixelsGLESTests, ARectanglePastTheImageOrAnUnconvertibleFormatWritesNothing)
    {
        Start(GL_RGBA8, kFormatRGBA8_UNorm);
        if (HasFatalFailure() || IsSkipped())
            return;
        // White differs from the 0x22 fill in every byte, so that any stray write would show.
        m_Device->Clear(1, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
        Image image(4, 4, kTexFormatRGBA8);
        std::memset(image.GetImageData(), 0x22, 64);
        // Column 1 plus width 4 makes 5, past the image's width of 4; the next call fails on its
        // negative column. ReadPixels checks both before it begins a pass or touches a binding.
        EXPECT_FALSE(m_Device->ReadPixels(&image, 0, 0, 4, 4, 1, 0));
        EXPECT_FALSE(m_Device->ReadPixels(&image, 0, 0, 2, 2, -1, 0));
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(0x22, image.GetImageData()[i]) << i;
        std::vector<uint8_t> blocks(64, 0x33);
        // The image refers to the vector's memory. Its block-compressed format has no separate
        // pixels to convert into, so HasPixelLayout turns it down; only the return value is
        // checked here.
        ImageReference compressed(4, 4, 16, kTexFormatDXT1, blocks.data());
        EXPECT_FALSE(m_Device->ReadPixels(&compressed, 0, 0, 4, 4, 0, 0));
    }

    TEST_F(ReadPixelsGLESTests, AHalfFloatTargetReadsIntoAFloatImageThroughTheConversion)
    {
        Start(GL_RGBA16F, GetGraphicsFormat(kTexFormatRGBA16Float, false));
        if (HasFatalFailure() || IsSkipped())
            return;
        // The four values are exact in a half float, so the checks need no tolerance. 1.5 lies
        // above 1 and would come back clamped from a read as RGBA8.
        m_Device->Clear(1, ColorRGBAf(0.25f, 0.5f, 1.5f, 1.0f), 1.0f, 0);
        // CanReadDirectly accepts a four-component image of 32-bit floats for a half-float target,
        // and ReadPixels then asks GL for GL_FLOAT.
        Image image(kReadbackSize, kReadbackSize, kTexFormatRGBA32Float);
        ASSERT_TRUE(m_Device->ReadPixels(&image, 0, 0, kReadbackSize, kReadbackSize, 0, 0));
        const float* floats = reinterpret_cast<const float*>(image.GetImageData());
        EXPECT_EQ(0.25f, floats[0]);
        EXPECT_EQ(0.5f, floats[1]);
        EXPECT_EQ(1.5f, floats[2]);
        // Index 63 is 4 * 4 * 4 - 1, the alpha of the last pixel, which shows that the read
        // reached the end of the image.
        EXPECT_EQ(1.0f, floats[63]);
    }
}
