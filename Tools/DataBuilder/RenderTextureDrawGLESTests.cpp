// A render texture as a target and as a texture on the OpenGL ES device (the host's driver, a
// pbuffer context): a builder texture drawn 1:1 into a render texture by the unlit texture
// shader, then the render texture drawn 1:1 the same way, has every texel of the first; through
// a 4-sample render texture and its resolve the same. A partial clear by scissor and by the
// clear shader's pass (from "trelm default resources") gives the same pixels. The images go to
// the test's temporary folder.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "Tools/DataBuilder/DefaultResourcesWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RenderTextureDrawTests
{
    // Side of the pattern, the render textures and the back buffer. They have to stay equal: the
    // 1:1 draws and the per-texel comparisons both rest on it.
    constexpr int kSize = 16;

    std::vector<uint8_t> Pattern() { return GradientTexels(kSize, kSize); }

    // Gives each test a device with a back buffer it can read, the unlit texture shader, and
    // helpers that draw into a target and compare the back buffer with expected texels.
    class RenderTextureDrawGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            // A skip or a fatal assertion inside a called function leaves only that function, so
            // the state is tested after each call; otherwise the GL calls below would run without
            // a usable device or shader.
            GLESDrawFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            LoadUnlitTextureShader();
            if (HasFatalFailure())
                return;
            // The back buffer: a renderbuffer of the test's own, registered as the display
            // layer registers its framebuffer.
            glGenRenderbuffers(1, &m_BackRenderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, m_BackRenderbuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
            glGenFramebuffers(1, &m_BackFramebuffer);
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_BackFramebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_BackRenderbuffer);
            ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
            m_BackColor.width = m_BackColor.height = m_BackDepth.width = m_BackDepth.height = kSize;
            m_BackColor.buffer = m_BackRenderbuffer;
            // The framebuffer above has a colour attachment only, so the depth surface is
            // described as one without storage of its own.
            m_BackDepth.flags = kSurfaceNoNativeStorage;
            m_BackDepth.colorSurface = false;
            m_Device->MakeFramebuffer(&m_BackColor, &m_BackDepth, m_BackFramebuffer);
            // The device is given the addresses of these two surfaces, which is why they are
            // members of the fixture and not locals of SetUp.
            m_Device->SetBackBufferSurfaces(&m_BackColor, &m_BackDepth);
        }
        void TearDown() override
        {
            // TearDown runs after a skipped or failed SetUp too, when there may be no device and
            // so nothing made with it to delete.
            if (m_Device != nullptr)
            {
                // Objects are looked up by instance ID, so one that has already gone is passed
                // over instead of being deleted through a stale pointer.
                for (int32_t id : m_Objects)
                    if (Object* object = Object::IDToPointer(id))
                        Object::DestroyObject(object);
                glDeleteFramebuffers(1, &m_BackFramebuffer);
                glDeleteRenderbuffers(1, &m_BackRenderbuffer);
            }
            GetBuiltinResourceManager().Close();
            GLESDrawFixture::TearDown();
        }

        // The texture over the whole active target (viewport kSize x kSize), one pixel per texel.
        void DrawInto(RenderTexture* target, const Texture& texture)
        {
            // A null target selects the back buffer.
            RenderTexture::SetActive(target);
            m_Device->SetViewport({0, 0, kSize, kSize});
            // Starting from zeros, a pixel the quad failed to cover reads back as 0, 0, 0, 0 and
            // not as what an earlier draw left there.
            ClearActiveRenderTarget(7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, nullptr);
            // The quad's corners are already in clip space, so the view, projection and world
            // matrices must all be identity or the 1:1 mapping is lost.
            Matrix4x4f identity;
            identity.SetIdentity();
            m_Device->SetViewMatrix(identity);
            m_Device->SetProjectionMatrix(identity);
            m_Device->UpdateViewProjectionMatrix();
            m_Device->SetWorldMatrix(identity);
            ApplyUnlitTexture(texture);
            DrawTriangles(ClipSpaceQuad());
        }

        // The back buffer's pixels against the texels.
        void CheckBackBuffer(const std::vector<uint8_t>& texels, const char* png)
        {
            if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
                frameBuffer->BeginPass(false);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_BackFramebuffer);
            const std::vector<uint8_t> pixels = ReadBackRGBA(kSize, kSize, png);
            // The read framebuffer was bound by a raw GL call the device did not see, so its
            // record of the GL state is dropped before the next draw relies on it.
            m_Device->InvalidateState();
            ExpectPixels(pixels, texels, kSize, png);
        }

        // Returns null after a non-fatal failure, so callers must assert on the result. The texels
        // are handed to the writer together with a "level0.resS" path in the scratch folder.
        Texture2D* AddPattern(const std::vector<uint8_t>& texels)
        {
            Texture2DWriter writer((m_Scratch / "level0.resS").c_str());
            Texture2DDef def;
            def.name = "pattern";
            def.width = kSize;
            def.height = kSize;
            def.format = 4;
            def.filterMode = 0;
            def.wrapMode = 1;
            std::string error;
            Texture2D* texture = writer.AddTexture(def, texels, &error);
            EXPECT_NE(nullptr, texture) << error;
            if (texture != nullptr)
            {
                // Registered before it is awakened, so TearDown destroys the texture whatever
                // happens next.
                m_Objects.push_back(texture->GetInstanceID());
                texture->AwakeFromLoad(kDidLoadFromDisk);
            }
            return texture;
        }

        // Only describes the render texture; the caller still has to call Create, and check it,
        // before drawing. TearDown destroys it.
        RenderTexture* MakeTarget(int antiAliasing)
        {
            RenderTexture* rt = CreateObjectFromCode<RenderTexture>();
            m_Objects.push_back(rt->GetInstanceID());
            rt->SetWidth(kSize);
            rt->SetHeight(kSize);
            rt->SetAntiAliasing(antiAliasing);
            // The same filter mode value as the pattern's, so both draws of a round trip sample
            // alike.
            rt->GetSettingsForWriting().m_FilterMode = 0;
            return rt;
        }

        RenderSurfaceGLES m_BackColor;
        RenderSurfaceGLES m_BackDepth;
        GLuint m_BackFramebuffer = 0;
        GLuint m_BackRenderbuffer = 0;
        // Instance IDs of what AddPattern and MakeTarget made, destroyed in TearDown.
        std::vector<int32_t> m_Objects;
        TestWatchdog m_Watchdog{"RenderTextureDrawGLESTests"};
    };
}

using RenderTextureDrawTests::RenderTextureDrawGLESTests;

// The pattern is first drawn straight into the back buffer. If that comparison fails too, the
// fault is in the plain draw and not in the render texture.
TEST_F(RenderTextureDrawGLESTests, APatternDrawnThroughARenderTextureKeepsEveryTexel)
{
    const std::vector<uint8_t> texels = RenderTextureDrawTests::Pattern();
    Texture2D* pattern = AddPattern(texels);
    ASSERT_NE(nullptr, pattern);
    DrawInto(nullptr, *pattern);
    CheckBackBuffer(texels, "RenderTextureDraw-direct.png");

    for (int antiAliasing : {1, 4})
    {
        SCOPED_TRACE(antiAliasing);
        RenderTexture* rt = MakeTarget(antiAliasing);
        ASSERT_TRUE(rt->Create());
        // Checks the sample count actually obtained: with fewer than 4 samples the second round
        // could pass without testing a multisampled resolve.
        EXPECT_EQ(antiAliasing, rt->GetColorSurface()->samples);
        DrawInto(rt, *pattern);
        // Activating the back buffer resolves the multisampled texture.
        DrawInto(nullptr, *rt);
        CheckBackBuffer(texels, antiAliasing == 1 ? "RenderTextureDraw-through.png" : "RenderTextureDraw-through-4x.png");
    }
}

// A device that cannot clear a partial viewport draws the clear shader's pass instead: the
// pixels are the scissored clear's.
TEST_F(RenderTextureDrawGLESTests, TheClearPassGivesTheScissoredClearsPixels)
{
    {
        // The default resources are built into the scratch folder first, because the clear shader
        // is loaded from that file.
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(BuildDefaultResources(m_Scratch.Path().c_str(), bytes));
        m_Scratch.Write(kDefaultResourcesFileName, std::string(bytes.begin(), bytes.end()));
    }
    m_Manager.SetPathRemap("library/trelm default resources", (m_Scratch / kDefaultResourcesFileName).c_str());
    // What was loaded before is dropped and the table registered again after the remap, so that
    // the shader comes from the file just written.
    GetBuiltinResourceManager().DestroyAllLoaded();
    GetBuiltinResourceManager().RegisterBuiltinResources();

    // The test body lies outside the namespace, so the constant is brought in under its short
    // name.
    constexpr int kSize = RenderTextureDrawTests::kSize;
    std::vector<uint8_t> expected;
    // The expected image is green on the left half and red on the right: with kSize 16, x = 7
    // gives 0, 255, 0, 255 and x = 8 gives 255, 0, 0, 255.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (uint8_t value : {uint8_t(x < kSize / 2 ? 0 : 255), uint8_t(x < kSize / 2 ? 255 : 0), uint8_t(0), uint8_t(255)})
                expected.push_back(value);
    for (bool scissoredClear : {true, false})
    {
        SCOPED_TRACE(scissoredClear);
        // The capability flag chooses how a partial clear is done; both rounds must end in the
        // same expected pixels.
        GetGraphicsCaps().hasScissoredClear = scissoredClear;
        RenderTexture* rt = MakeTarget(1);
        ASSERT_TRUE(rt->Create());
        RenderTexture::SetActive(rt);
        ClearActiveRenderTarget(7, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, nullptr);
        // The viewport now covers 8 x 16 pixels, the left half. The green clear must stay inside
        // it; a clear of the whole target would turn the right half green as well.
        m_Device->SetViewport({0, 0, kSize / 2, kSize});
        ClearActiveRenderTarget(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, nullptr);
        // The flag is global, so it is set back before DrawInto, whose own clear would otherwise
        // depend on it too.
        GetGraphicsCaps().hasScissoredClear = true;
        DrawInto(nullptr, *rt);
        CheckBackBuffer(expected, scissoredClear ? "RenderTextureClear-scissored.png" : "RenderTextureClear-pass.png");
    }
    // Drops what was loaded from the scratch file, so later tests do not find this test's objects
    // in the global manager.
    GetBuiltinResourceManager().DestroyAllLoaded();
}
