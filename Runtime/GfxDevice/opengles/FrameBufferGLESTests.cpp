// The framebuffer cache of the OpenGL ES device over the recording GL table: keys, attachments
// by dimension, range errors, deletion with the surface, the completeness check and resolves.

#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGLES.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // The device's API initialisation calls a free function that can't see the fixture, so the
    // recorder reaches it through this pointer. It must be set before the device is created.
    RecordingGLES* s_FramebufferGL = nullptr;
    // Capabilities the next device starts from. FramebufferRecordingInit copies them and then
    // overwrites the level, the version and several flags, so values set here for those fields
    // have no effect.
    GraphicsCapsGLES s_FramebufferCaps;

    void FramebufferRecordingInit(ApiGLES& api, ContextLevelGLES level)
    {
        s_FramebufferGL->Install(api);
        GraphicsCaps& caps = GetGraphicsCaps();
        // The capability record is global, so it is emptied before anything is filled in.
        // Otherwise one test's values would carry over into the next.
        caps = GraphicsCaps();
        caps.gles = s_FramebufferCaps;
        caps.gles.level = level;
        caps.gles.glMajor = 3;
        caps.gles.isNotES2 = true;
        caps.gles.isESLevel = true;
        caps.gles.hasDrawBuffers = true;
        caps.gles.hasRenderToMipLevel = true;
        caps.gles.hasReadDrawFramebuffers = true;
        caps.maxTextureUnits = 8;
        // Index 8 is the format Color() creates its surfaces with.
        caps.formatCaps[8] = caps.formatCaps[90] = caps.formatCaps[92] = kFormatUsageRender;
        // Comes last because it takes the finished capabilities.
        api.InitTranslation(caps, level);
    }

    class FrameBufferGLESTests : public ::testing::Test
    {
    protected:
        // The recorder, the capabilities, the init override and the platform hooks all have to be
        // in place before GfxDeviceCreateGLES, since the device is initialised through them.
        void SetUp() override
        {
            s_FramebufferGL = &m_GL;
            s_FramebufferCaps = GraphicsCapsGLES();
            // Matches the 4 samples that the resolve test asks Color() for.
            s_FramebufferCaps.maxAASamples = 4;
            s_FramebufferCaps.hasMultisampleRenderbuffer = true;
            s_FramebufferCaps.hasBlitFramebuffer = true;
            SetApiGLESInitOverrideForTesting(&FramebufferRecordingInit);
            GfxDevicePlatformHooks calls;
            calls.renderingAPI = [] { return GfxRenderingAPI::kOpenGLES3; };
            // The device starts in context 0xC0. The context test later activates the same handle
            // again and expects to get m_FrameBuffer back.
            calls.currentContext = [] { return reinterpret_cast<void*>(uintptr_t(0xC0)); };
            SetGfxDevicePlatformHooks(calls);
            m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
            ASSERT_NE(nullptr, m_Device);
            m_FrameBuffer = m_Device->GetFrameBuffer();
            ASSERT_NE(nullptr, m_FrameBuffer);
        }
        // The device is deleted first, while the recorder and hooks it was made with still exist.
        // The rest puts global state back for other tests.
        void TearDown() override
        {
            TRELM_DELETE(m_Device, kMemGfxDevice);
            SetApiGLESInitOverrideForTesting(nullptr);
            SetGfxDevicePlatformHooks(GfxDevicePlatformHooks());
            GetGraphicsCaps() = GraphicsCaps();
            s_FramebufferGL = nullptr;
        }

        // Makes a 16 x 8 surface, a size that reappears in the expected blit rectangles. With
        // textured false the texture ID is 0 and the surface has only a renderbuffer. The caller
        // hands the result to Release.
        RenderSurfaceGLES* Color(int samples = 1, int dimension = 2, bool textured = true, uint32_t flags = 0)
        {
            const TextureID texture = textured ? m_Device->AllocateTextureIDValue() : 0;
            return static_cast<RenderSurfaceGLES*>(m_Device->CreateRenderSurfaceColor(texture, 16, 8, samples, 1, dimension, 8, flags));
        }
        RenderSurfaceGLES* Depth()
        {
            return static_cast<RenderSurfaceGLES*>(m_Device->CreateRenderSurfaceDepth(0, 16, 8, 1, 1, 2, 2, 0));
        }
        // The device takes the address of a base pointer, so a local copy is passed. The caller's
        // own pointer is left unchanged and must not be used afterwards.
        void Release(RenderSurfaceGLES* surface)
        {
            RenderSurfaceBase* base = surface;
            m_Device->ReleaseRenderSurfaceData(&base);
        }
        // The colour count is 1 even when color is null, as in the depth test that passes only a
        // depth surface. A face of -1 selects no cube face.
        static RenderTargetSetup Set(RenderSurfaceBase* color, RenderSurfaceBase* depth, int mip = 0, int face = -1, int slice = 0)
        {
            RenderTargetSetup set;
            set.color[0] = color;
            set.colorCount = 1;
            set.depth = depth;
            set.mipLevel = mip;
            set.cubeFace = face;
            set.slice = slice;
            return set;
        }

        RecordingGLES m_GL;
        GfxDeviceGLES* m_Device = nullptr;
        FrameBufferGLES* m_FrameBuffer = nullptr;
    };

    TEST_F(FrameBufferGLESTests, KeysTellMipLevelsApartAndCountAPlaceholderColourAsNone)
    {
        RenderSurfaceGLES* color = Color();
        RenderSurfaceGLES* depth = Depth();
        // The cache may already hold entries from device creation, so the test counts from here
        // instead of from zero.
        const size_t before = m_FrameBuffer->GetCacheSize();
        const GLObjectRef mip0 = m_FrameBuffer->GetOrCreate(Set(color, depth, 0));
        const GLObjectRef mip1 = m_FrameBuffer->GetOrCreate(Set(color, depth, 1));
        EXPECT_NE(mip0.name, mip1.name);
        // The third request repeats the first set and must find its framebuffer, so three calls
        // add two entries.
        EXPECT_EQ(mip0.name, m_FrameBuffer->GetOrCreate(Set(color, depth, 0)).name);
        EXPECT_EQ(before + 2, m_FrameBuffer->GetCacheSize());

        RenderSurfaceGLES placeholderA;
        RenderSurfaceGLES placeholderB;
        placeholderA.flags = placeholderB.flags = kSurfaceNoNativeStorage;
        // Only this placeholder gets a texture ID, so the comparisons below show that the ID stays
        // out of the key.
        placeholderA.textureID = 3;
        const FramebufferKeyGLES a = FramebufferKeyGLES::Of(Set(&placeholderA, depth));
        const FramebufferKeyGLES b = FramebufferKeyGLES::Of(Set(&placeholderB, depth));
        EXPECT_EQ(0u, a.colorCount);
        // Neither key orders before the other, which std::map treats as the same key: both sets
        // would share one cache entry.
        EXPECT_FALSE(a < b);
        EXPECT_FALSE(b < a);
        Release(color);
        Release(depth);
    }

    TEST_F(FrameBufferGLESTests, AttachmentsFollowTheDimensionFaceAndSlice)
    {
        struct Case
        {
            int dimension;
            int face;
            int slice;
            // Start of the expected GL call. It stops at the texture's GL name where the name
            // would follow, because that value isn't fixed.
            const char* call;
        };
        // Cube faces run from 0 to 5. Face 2 gives target 0x8517, while face 7 is expected to give
        // 0x851A, three further on, which is face 5: a face past the end is held to the last one.
        // Slice -1 attaches the texture with all its layers, and slice 3 attaches a single layer.
        const Case cases[] = {
            {2, -1, 0, "glFramebufferTexture2D(0x8D40, 0x8CE0, 0xDE1, 0x"},
            {4, 2, 0, "glFramebufferTexture2D(0x8D40, 0x8CE0, 0x8517, 0x"},
            {4, 7, 0, "glFramebufferTexture2D(0x8D40, 0x8CE0, 0x851A, 0x"},
            {4, 0, -1, "glFramebufferTexture(0x8D40, 0x8CE0, 0x"},
            {5, -1, 3, "glFramebufferTextureLayer(0x8D40, 0x8CE0, 0x"},
        };
        for (const Case& c : cases)
        {
            RenderSurfaceGLES* color = Color(1, c.dimension);
            // Cleared after the surface is made, so that only the calls that build the framebuffer
            // are searched and counted.
            m_GL.Clear();
            m_FrameBuffer->GetOrCreate(Set(color, nullptr, 0, c.face, c.slice));
            bool found = false;
            for (const std::string& call : m_GL.calls)
                found |= call.compare(0, std::string(c.call).size(), c.call) == 0;
            EXPECT_TRUE(found) << c.call;
            EXPECT_EQ(1u, m_GL.CallsStartingWith("glCheckFramebufferStatus(").size());
            Release(color);
        }
    }

    // An ID of 2000000 lies above the map's maximum of 1048575, so no GL texture can be looked up.
    // The attachment falls back to renderbuffer 0x4D.
    TEST_F(FrameBufferGLESTests, ATextureIDOutOfRangeIsLoggedAndTheRenderbufferAttached)
    {
        RenderSurfaceGLES color;
        color.textureID = 2000000;
        color.buffer = 0x4D;
        color.graphicsFormat = 8;
        TestLogCapture log;
        m_GL.Clear();
        m_FrameBuffer->GetOrCreate(Set(&color, nullptr));
        // Exactly one message also means that the set with the fallback attachment passed its
        // completeness check.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Resource ID out of range in GetResource: 2000000 (max is 1048575)", log.Messages()[0]);
        EXPECT_EQ(1u, m_GL.CallsStartingWith("glFramebufferRenderbuffer(0x8D40, 0x8CE0, 0x8D41, 0x4D)").size());
        // The surface lives on the stack and wasn't made by the device, so Release doesn't apply.
        // Its cache entry holds a pointer to it and has to go before the surface leaves scope.
        m_FrameBuffer->ForgetSurface(&color);
    }

    // Mip levels 0 and 1 of the same surfaces are separate cache entries, so releasing the colour
    // surface has to delete two framebuffers.
    TEST_F(FrameBufferGLESTests, ASurfaceCachedTwiceDeletesBothAndTheDefaultStaysBound)
    {
        RenderSurfaceGLES* color = Color();
        RenderSurfaceGLES* depth = Depth();
        m_Device->SetRenderTargets(Set(color, depth, 0));
        m_FrameBuffer->BeginPass(false);
        m_FrameBuffer->GetOrCreate(Set(color, depth, 1));
        // The default set is requested before the release. If the surface were still in the
        // requested set, the release would take the error path tested below.
        m_Device->SetRenderTargets(m_FrameBuffer->GetDefaultSet());
        m_FrameBuffer->BeginPass(false);
        m_GL.Clear();
        Release(color);
        EXPECT_EQ(2u, m_GL.CallsStartingWith("glDeleteFramebuffers(").size());
        EXPECT_EQ(m_FrameBuffer->GetDefaultFramebuffer().name, m_Device->GetApi().GetFramebufferBinding(kFramebufferDraw).name);
        Release(depth);
    }

    TEST_F(FrameBufferGLESTests, DestroyingTheActiveTargetLogsAndFallsBackToTheDefaultSet)
    {
        RenderSurfaceGLES* color = Color();
        m_Device->SetRenderTargets(Set(color, nullptr));
        m_FrameBuffer->BeginPass(false);
        // Capturing starts after the setup, so the single message counted comes from the release.
        TestLogCapture log;
        Release(color);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("RenderTexture warning: Destroying active render texture. Switching to main context.", log.Messages()[0]);
        EXPECT_EQ(m_FrameBuffer->GetDefaultSet().color[0], m_FrameBuffer->GetActiveSet().color[0]);
    }

    // An incomplete set used to be cached silently: drawing into it did nothing, unreported.
    TEST_F(FrameBufferGLESTests, AnIncompleteSetIsReportedOnceWhenItsFramebufferIsMade)
    {
        m_GL.framebufferStatus = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
        RenderSurfaceGLES* color = Color();
        TestLogCapture log;
        // The first round makes the framebuffer, checks it and logs. The next two find it in the
        // cache, where the incomplete framebuffer is kept, and stay silent.
        for (int frame = 0; frame < 3; ++frame)
        {
            m_Device->SetRenderTargets(Set(color, nullptr));
            m_Device->SetRenderTargets(m_FrameBuffer->GetDefaultSet());
        }
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("OpenGL ES: the framebuffer of the render target is incomplete (status 0x8cd6; attachments: colour RGBA8 UNorm): nothing is drawn into it",
                  log.Messages()[0]);
        Release(color);
    }

    // SetRenderTargets leaves the pass pending. SetViewport then only stores the rectangle, and
    // BeginPass sends it.
    TEST_F(FrameBufferGLESTests, AViewportWhileAPassIsPendingIsSentWhenThePassBegins)
    {
        RenderSurfaceGLES* color = Color();
        m_Device->SetRenderTargets(Set(color, nullptr));
        m_GL.Clear();
        m_FrameBuffer->SetViewport({1, 2, 3, 4});
        EXPECT_TRUE(m_GL.CallsStartingWith("glViewport(").empty());
        m_FrameBuffer->BeginPass(false);
        EXPECT_EQ(1u, m_GL.CallsStartingWith("glViewport(1, 2, 3, 4)").size());
        Release(color);
    }

    TEST_F(FrameBufferGLESTests, AMultisampledSurfaceIsResolvedByABlitIntoItsTexture)
    {
        // Four samples and no texture, so the contents exist only in a renderbuffer and need an
        // explicit resolve before they can be sampled.
        RenderSurfaceGLES* multisampled = Color(4, 2, false);
        RenderSurfaceGLES* resolved = Color(1);
        EXPECT_NE(0u, multisampled->buffer);
        EXPECT_TRUE(m_FrameBuffer->NeedsResolve(multisampled, resolved));
        m_GL.Clear();
        m_Device->ResolveColorSurface(multisampled, resolved);
        // Source and destination are both the full 16 x 8 surface, and 0x4000 is GL's colour
        // buffer bit.
        EXPECT_EQ(1u, m_GL.CallsStartingWith("glBlitFramebuffer(0, 0, 16, 8, 0, 0, 16, 8, 0x4000").size());
        TestLogCapture log;
        // A renderbuffer-only surface given as its own destination must produce an error message.
        m_Device->ResolveColorSurface(multisampled, multisampled);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("RenderTexture: Resolving NULL buffers.", log.Messages()[0]);
        Release(multisampled);
        Release(resolved);
    }
}

namespace
{
    // A surface whose mipmaps are generated after rendering gets them when the next pass begins;
    // a destroyed one is dropped from the list.
    TEST_F(FrameBufferGLESTests, AutoGeneratedMipsAreMadeWhenTheNextPassBegins)
    {
        RenderSurfaceGLES* mipped = Color(1, 2, true, kSurfaceCreateMipmap | kSurfaceAutoGenerateMips);
        RenderSurfaceGLES* other = Color();
        m_Device->SetRenderTargets(Set(mipped, nullptr));
        m_FrameBuffer->BeginPass(false);
        // The calls of the surface's own pass are dropped, so the generation counted below belongs
        // to the pass of the next target.
        m_GL.Clear();
        m_Device->SetRenderTargets(Set(other, nullptr));
        m_FrameBuffer->BeginPass(false);
        EXPECT_EQ(1u, m_GL.CallsStartingWith("glGenerateMipmap(0xDE1)").size());

        m_Device->SetRenderTargets(Set(mipped, nullptr));
        m_FrameBuffer->BeginPass(false);
        m_Device->SetRenderTargets(m_FrameBuffer->GetDefaultSet());
        // Rendering has put the surface on the list again, and it is destroyed before the next
        // pass begins. If it stayed listed, BeginPass would generate mipmaps for a surface that no
        // longer exists.
        Release(mipped);
        m_GL.Clear();
        m_FrameBuffer->BeginPass(false);
        EXPECT_TRUE(m_GL.CallsStartingWith("glGenerateMipmap(").empty());
        Release(other);
    }
}

namespace
{
    TEST_F(FrameBufferGLESTests, ASurfaceDestroyedUnderAnotherContextIsForgottenWhenItsContextReturns)
    {
        RenderSurfaceGLES* color = Color();
        RenderSurfaceGLES* kept = Color();
        m_FrameBuffer->GetOrCreate(Set(color, nullptr));
        m_FrameBuffer->GetOrCreate(Set(kept, nullptr));
        const size_t cachedInA = m_FrameBuffer->GetCacheSize();
        // The second context has its own FrameBufferGLES with its own cache, while m_FrameBuffer
        // still belongs to the first.
        m_Device->ActivateGraphicsContext(0xB0);
        ASSERT_NE(m_FrameBuffer, m_Device->GetFrameBuffer());
        m_GL.Clear();
        Release(color);
        // GL framebuffer names are not shared between contexts. A delete issued now could hit an
        // unrelated framebuffer of the current context, so the first context's cache keeps its
        // entry for the time being.
        EXPECT_TRUE(m_GL.CallsStartingWith("glDeleteFramebuffers(").empty());
        EXPECT_EQ(cachedInA, m_FrameBuffer->GetCacheSize());
        // Coming back runs the queued forgets. Only the released surface's framebuffer is deleted,
        // and the entry of kept remains, so the count drops by one.
        m_Device->ActivateGraphicsContext(0xC0);
        ASSERT_EQ(m_FrameBuffer, m_Device->GetFrameBuffer());
        EXPECT_EQ(1u, m_GL.CallsStartingWith("glDeleteFramebuffers(").size());
        EXPECT_EQ(cachedInA - 1, m_FrameBuffer->GetCacheSize());
        Release(kept);
    }
}

namespace
{
    TEST_F(FrameBufferGLESTests, DepthIsCopiedFromTheDefaultFramebufferIntoTheDepthSurface)
    {
        RenderSurfaceGLES* depth = Depth();
        m_GL.Clear();
        // A null source stands for the default framebuffer. In the expected blit, 0x100 is GL's
        // depth buffer bit.
        m_Device->ResolveDepthIntoTexture(nullptr, depth);
        EXPECT_EQ(1u, m_GL.CallsStartingWith("glBlitFramebuffer(0, 0, 16, 8, 0, 0, 16, 8, 0x100").size());
        Release(depth);
    }

    // A camera drawing into a texture has its depth there, not in the default framebuffer.
    TEST_F(FrameBufferGLESTests, DepthOfATextureSurfaceIsReadFromItsOwnFramebuffer)
    {
        RenderSurfaceGLES* source = Depth();
        RenderSurfaceGLES* depth = Depth();
        // Making the source's framebuffer beforehand gives the test the name it must later find
        // bound for reading.
        const GLObjectRef from = m_FrameBuffer->GetOrCreate(Set(nullptr, source));
        ASSERT_NE(0u, from.name);
        // If the two names were equal, the binding searched for below couldn't tell the source
        // from the default framebuffer.
        ASSERT_NE(from.name, m_FrameBuffer->GetDefaultFramebuffer().name);
        m_GL.Clear();
        m_Device->ResolveDepthIntoTexture(source, depth);
        char readBinding[64];
        // 0x8CA8 is GL's read framebuffer target, the one a blit copies from.
        std::snprintf(readBinding, sizeof(readBinding), "glBindFramebuffer(0x8CA8, 0x%X)", from.name);
        const std::vector<std::string> calls = m_GL.calls;
        const auto blit = std::find_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("glBlitFramebuffer(", 0) == 0; });
        ASSERT_NE(calls.end(), blit);
        // The search covers only the calls before the blit and returns blit when nothing matches.
        // Any other result means that the source was bound for reading before the copy.
        EXPECT_NE(std::find(calls.begin(), blit, std::string(readBinding)), blit) << "the blit reads the source's framebuffer";
        EXPECT_EQ(1u, m_GL.CallsStartingWith("glBlitFramebuffer(0, 0, 16, 8, 0, 0, 16, 8, 0x100").size());
        Release(depth);
        Release(source);
    }
}
