// Render surfaces of the OpenGL ES device over the recording GL table: samples, texture
// targets, renderbuffer fall-back, shadow-map comparison and shared textures.

#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "TestSupport/GfxDevice/RecordingGLES.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // The init override is a plain function with no user data, so the fixture passes its recorder
    // and capabilities through these two variables.
    RecordingGLES* s_SurfaceGL = nullptr;
    GraphicsCapsGLES s_SurfaceCaps;

    // Stands in for the real GL loading: installs the recorder's functions and builds the global
    // capabilities from scratch, so nothing carries over from an earlier device.
    void SurfaceRecordingInit(ApiGLES& api, ContextLevelGLES level)
    {
        s_SurfaceGL->Install(api);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps = GraphicsCaps();
        // Copied when a device is created. A test must therefore change s_SurfaceCaps before
        // MakeDevice, and a later change needs a new device.
        caps.gles = s_SurfaceCaps;
        caps.gles.level = level;
        caps.gles.glMajor = 3;
        caps.gles.isNotES2 = true;
        caps.gles.isESLevel = true;
        caps.maxTextureUnits = 8;
        // Marks as renderable the two formats that the depth tests expect for kinds 1 and 2.
        caps.formatCaps[90] = caps.formatCaps[92] = kFormatUsageRender;
        // Comes last because translation is set up from the capabilities filled in above.
        api.InitTranslation(caps, level);
    }

    // Holds the recorder and one device. SetUp leaves the device uncreated so that each test can
    // adjust the capabilities first.
    class RenderSurfacesGLESTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_SurfaceGL = &m_GL;
            s_SurfaceCaps = GraphicsCapsGLES();
            // A limit of 4 lets a request for 8 samples show the clamping.
            s_SurfaceCaps.maxAASamples = 4;
            SetApiGLESInitOverrideForTesting(&SurfaceRecordingInit);
            GfxDevicePlatformHooks calls;
            calls.renderingAPI = [] { return GfxRenderingAPI::kOpenGLES3; };
            // An arbitrary non-null value serves as the current context; no real one exists.
            calls.currentContext = [] { return reinterpret_cast<void*>(uintptr_t(0xC0)); };
            SetGfxDevicePlatformHooks(calls);
        }
        void TearDown() override
        {
            // The device is deleted first, while the hooks, capabilities and recorder it was
            // created with are still in place.
            TRELM_DELETE(m_Device, kMemGfxDevice);
            SetApiGLESInitOverrideForTesting(nullptr);
            SetGfxDevicePlatformHooks(GfxDevicePlatformHooks());
            GetGraphicsCaps() = GraphicsCaps();
            s_SurfaceGL = nullptr;
        }
        void MakeDevice()
        {
            m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
            // A failed ASSERT in a helper leaves the helper alone, so the calling test would still
            // go on.
            ASSERT_NE(nullptr, m_Device);
        }
        // Every colour surface is 16 by 8 in format 8, so tests vary just the texture, samples,
        // depth, dimension and flags.
        RenderSurfaceGLES* Color(TextureID texture, int samples, int depth, int dimension, uint32_t flags = 0)
        {
            return static_cast<RenderSurfaceGLES*>(m_Device->CreateRenderSurfaceColor(texture, 16, 8, samples, depth, dimension, 8, flags));
        }
        void Release(RenderSurfaceGLES* surface)
        {
            // The release call takes the address of a base pointer, so a local copy is passed. The
            // caller's own pointer is not reset and must not be used afterwards.
            RenderSurfaceBase* base = surface;
            m_Device->ReleaseRenderSurfaceData(&base);
        }

        RecordingGLES m_GL;
        GfxDeviceGLES* m_Device = nullptr;
    };
}

TEST_F(RenderSurfacesGLESTests, SamplesAreClampedAndTheTextureGetsItsStorage)
{
    MakeDevice();
    const TextureID texture = m_Device->AllocateTextureIDValue();
    RenderSurfaceGLES* surface = Color(texture, 8, 1, 2);
    ASSERT_NE(nullptr, surface);
    // 8 samples were requested and the capability limit is 4.
    EXPECT_EQ(4, surface->samples);
    EXPECT_EQ(8u, surface->graphicsFormat);
    const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(texture);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(uint32_t(GL_TEXTURE_2D), entry->target);
    EXPECT_EQ(16, entry->width);
    EXPECT_EQ(8, entry->height);
    // No mipmap flag was passed, so there is a single level.
    EXPECT_EQ(1, entry->mipCount);
    EXPECT_EQ(0u, surface->buffer);
    Release(surface);
    EXPECT_EQ(nullptr, m_Device->GetTextureIdMap().GetResource(texture));
    // The surface was the sole owner, so its count went from 1 to 0 and the texture was deleted
    // once.
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glDeleteTextures").size());
}

TEST_F(RenderSurfacesGLESTests, MultisampledArraysUseTheMultisampleArrayTargetUnlessMultiviewCan)
{
    struct Row
    {
        bool multiviewMultisample;
        int dimension;
        int samples;
        uint32_t flags;
        uint32_t target;
    };
    // The rows cover each side of the target choice: an array with 4 samples changes target unless
    // multiview multisampling is present, an array with 1 sample does not, and a 2D texture with 4
    // samples changes only when the flag asks for it.
    const Row rows[] = {
        {false, 5, 4, 0, GL_TEXTURE_2D_MULTISAMPLE_ARRAY},
        {true, 5, 4, 0, GL_TEXTURE_2D_ARRAY},
        {false, 5, 1, 0, GL_TEXTURE_2D_ARRAY},
        {false, 2, 4, 0, GL_TEXTURE_2D},
        {false, 2, 4, kSurfaceMultisampledTexture, GL_TEXTURE_2D_MULTISAMPLE},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "dimension " << row.dimension << " samples " << row.samples);
        // Set before MakeDevice, which copies the capabilities; this is why each row builds its
        // own device.
        s_SurfaceCaps.hasMultiviewMultisample = row.multiviewMultisample;
        MakeDevice();
        const TextureID texture = m_Device->AllocateTextureIDValue();
        RenderSurfaceGLES* surface = Color(texture, row.samples, 2, row.dimension, row.flags);
        const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(texture);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(row.target, entry->target);
        Release(surface);
        TRELM_DELETE(m_Device, kMemGfxDevice);
        // Cleared so that TearDown does not delete the last row's device a second time.
        m_Device = nullptr;
    }
}

TEST_F(RenderSurfacesGLESTests, SurfacesWithoutATextureAreRenderbuffersWithAStencilForDepth)
{
    MakeDevice();
    // Texture identifier 0 means no entry is created, which sends the surface down the
    // renderbuffer route.
    RenderSurfaceGLES* color = Color(0, 2, 1, 2);
    EXPECT_NE(0u, color->buffer);
    EXPECT_EQ(0u, color->stencilBuffer);
    // Depth kind 2 must resolve to format 92. Without packed depth-stencil support the surface
    // needs a second renderbuffer for stencil.
    RenderSurfaceGLES* depth = static_cast<RenderSurfaceGLES*>(m_Device->CreateRenderSurfaceDepth(0, 16, 8, 1, 1, 2, 2, 0));
    EXPECT_EQ(92u, depth->graphicsFormat);
    EXPECT_NE(0u, depth->buffer);
    EXPECT_NE(0u, depth->stencilBuffer);
    // Drops the creation calls so that the count below covers the releases alone.
    m_GL.Clear();
    Release(color);
    Release(depth);
    // One renderbuffer for colour and two for depth with stencil. The colour surface's
    // stencilBuffer is 0 and must add no delete call.
    EXPECT_EQ(3u, m_GL.CallsStartingWith("glDeleteRenderbuffers").size());

    // With packed depth-stencil no separate stencil buffer is made.
    TRELM_DELETE(m_Device, kMemGfxDevice);
    // The old device copied its capabilities at creation, so the change takes effect with the new
    // one.
    s_SurfaceCaps.hasPackedDepthStencil = true;
    MakeDevice();
    depth = static_cast<RenderSurfaceGLES*>(m_Device->CreateRenderSurfaceDepth(0, 16, 8, 1, 1, 2, 2, 0));
    EXPECT_EQ(0u, depth->stencilBuffer);
    Release(depth);
}

TEST_F(RenderSurfacesGLESTests, ShadowMapDepthTexturesCompareAgainstTheReference)
{
    MakeDevice();
    const TextureID texture = m_Device->AllocateTextureIDValue();
    m_GL.Clear();
    RenderSurfaceGLES* depth = static_cast<RenderSurfaceGLES*>(m_Device->CreateRenderSurfaceDepth(texture, 16, 16, 1, 1, 2, 1, kSurfaceShadowMap));
    EXPECT_EQ(90u, depth->graphicsFormat);
    // The prefix fixes the target and the parameter, leaving the value open, so every write of the
    // compare mode to a 2D texture is collected.
    const std::vector<std::string> calls = m_GL.CallsStartingWith("glTexParameteri(0xDE1, 0x884C"); // GL_TEXTURE_COMPARE_MODE
    ASSERT_FALSE(calls.empty());
    // The last write is the one that stays in force, so any earlier setting of the mode does not
    // matter.
    EXPECT_EQ("glTexParameteri(0xDE1, 0x884C, 34894)", calls.back()); // GL_COMPARE_REF_TO_TEXTURE
    Release(depth);
}

TEST_F(RenderSurfacesGLESTests, DestroyingOneOfTwoSharersKeepsTheTexture)
{
    MakeDevice();
    const TextureID first = m_Device->AllocateTextureIDValue();
    const TextureID second = m_Device->AllocateTextureIDValue();
    RenderSurfaceGLES* owner = Color(first, 1, 1, 2);
    // The count goes from 1 to 2, and the second identifier gets an entry with the same GL name.
    AddTextureReferenceGLES(*m_Device, *owner, second);
    const TextureGLES* cloned = m_Device->GetTextureIdMap().GetResource(second);
    ASSERT_NE(nullptr, cloned);
    EXPECT_EQ(m_Device->GetTextureIdMap().GetResource(first)->name, cloned->name);

    RenderSurfaceGLES* sharer = static_cast<RenderSurfaceGLES*>(m_Device->AllocRenderSurface(true));
    // The byte copy carries the refCount pointer over, so both surfaces use one count. The share
    // was already added above and must not be added again.
    std::memcpy(static_cast<void*>(sharer), owner, sizeof(RenderSurfaceGLES));
    // Set before the release, which removes the entry of the surface's own identifier; with the
    // copied value it would remove the first one.
    sharer->textureID = second;
    m_GL.Clear();
    Release(sharer);
    // The count fell from 2 to 1, so the second entry goes while the GL texture and the first
    // entry remain.
    EXPECT_TRUE(m_GL.CallsStartingWith("glDeleteTextures").empty());
    EXPECT_EQ(nullptr, m_Device->GetTextureIdMap().GetResource(second));
    EXPECT_NE(nullptr, m_Device->GetTextureIdMap().GetResource(first));

    // The last share brings the count to 0, and now the texture is deleted, exactly once.
    Release(owner);
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glDeleteTextures").size());
    EXPECT_EQ(nullptr, m_Device->GetTextureIdMap().GetResource(first));
}
