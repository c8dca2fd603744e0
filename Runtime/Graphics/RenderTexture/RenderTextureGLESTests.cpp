// Render textures on the OpenGL ES device (the host's driver, a pbuffer context): sample counts
// the driver allows, whole and scissored clears into a render texture, grabs of the active
// target, a multisampled texture resolved when the back buffer becomes active, and a colour
// allocated with the VR device around the device's own texture. The read-backs go to the test's
// temporary folder as PNG.

#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

#include "Platform/EAGL/EAGLCapture.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceLifetimeHooks.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDeviceLifetime.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    constexpr int kSize = 64;

    class RenderTextureGLESTests : public GLESDeviceFixture
    {
    protected:
        void SetUp() override
        {
            GLESDeviceFixture::SetUp();
            if (m_Device == nullptr)
                return;
            // The pbuffer is the back buffer: the context's framebuffer 0.
            m_BackColor.width = m_BackColor.height = m_BackDepth.width = m_BackDepth.height = kSize;
            m_BackColor.flags = m_BackDepth.flags = kSurfaceNoNativeStorage;
            m_BackDepth.colorSurface = false;
            m_Device->SetBackBufferSurfaces(&m_BackColor, &m_BackDepth);
        }
        void TearDown() override
        {
            for (RenderTexture* texture : m_Textures)
                Object::DestroyObject(texture);
            GLESDeviceFixture::TearDown();
        }
        RenderTexture* Make(int antiAliasing = 1, int depthFormat = kRTDepth24Stencil)
        {
            RenderTexture* rt = CreateObjectFromCode<RenderTexture>();
            m_Textures.push_back(rt);
            rt->SetWidth(kSize);
            rt->SetHeight(kSize);
            rt->SetAntiAliasing(antiAliasing);
            rt->SetDepthFormat(depthFormat);
            return rt;
        }
        std::vector<uint8_t> ReadBack(const RenderTexture& rt, const char* png)
        {
            return ReadBackTextureRGBA(*m_Device, rt.GetTextureID(), kSize, kSize, png);
        }
        static int CountPixels(const std::vector<uint8_t>& pixels, int x0, int x1, const uint8_t (&rgba)[4])
        {
            int count = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    const uint8_t* p = &pixels[(y * kSize + x) * 4];
                    count += p[0] == rgba[0] && p[1] == rgba[1] && p[2] == rgba[2] && p[3] == rgba[3];
                }
            return count;
        }

        RenderSurfaceGLES m_BackColor;
        RenderSurfaceGLES m_BackDepth;
        std::vector<RenderTexture*> m_Textures;
    };

    TEST_F(RenderTextureGLESTests, SamplesFollowWhatTheDriverAllowsForDepthAndColour)
    {
        const int driverMaximum = GetGraphicsCaps().gles.maxAASamples;
        ASSERT_GE(driverMaximum, 4);
        RenderTexture* withDepth = Make(2 * driverMaximum);
        ASSERT_TRUE(withDepth->Create());
        EXPECT_EQ(driverMaximum, withDepth->GetColorSurface()->samples);
        RenderTexture* withoutDepth = Make(2 * driverMaximum, kRTDepthNone);
        ASSERT_TRUE(withoutDepth->Create());
        // Asked for as is; the surface stores what the driver can make.
        EXPECT_EQ(driverMaximum, withoutDepth->GetColorSurface()->samples);
    }

    TEST_F(RenderTextureGLESTests, AScissoredClearCoversTheViewportOnly)
    {
        RenderTexture* rt = Make();
        ASSERT_TRUE(rt->Create());
        RenderTexture::SetActive(rt);
        ClearActiveRenderTarget(7, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, nullptr);
        m_Device->SetViewport({0, 0, kSize / 2, kSize});
        ClearActiveRenderTarget(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, nullptr);
        EXPECT_FALSE(m_Device->IsScissorEnabled());
        RenderTexture::SetActive(nullptr);
        const std::vector<uint8_t> pixels = ReadBack(*rt, "RenderTextureScissoredClear.png");
        const uint8_t green[4] = {0, 255, 0, 255};
        const uint8_t red[4] = {255, 0, 0, 255};
        EXPECT_EQ(kSize * kSize / 2, CountPixels(pixels, 0, kSize / 2, green));
        EXPECT_EQ(kSize * kSize / 2, CountPixels(pixels, kSize / 2, kSize, red));
    }

    // The active texture: left half green, right half red. A grab at x -16 loses 16 columns of
    // its width and lands at (0, 0); what it does not cover keeps its blue.
    TEST_F(RenderTextureGLESTests, GrabPixelsCopiesTheClampedRectangleOfTheActiveTarget)
    {
        RenderTexture* source = Make();
        RenderTexture* part = Make();
        RenderTexture* whole = Make(1, kRTDepthNone);
        ASSERT_TRUE(source->Create() && part->Create() && whole->Create());
        RenderTexture::SetActive(part);
        ClearActiveRenderTarget(7, ColorRGBAf(0, 0, 1, 1), 1.0f, 0, nullptr);
        RenderTexture::SetActive(source);
        ClearActiveRenderTarget(7, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, nullptr);
        m_Device->SetViewport({0, 0, kSize / 2, kSize});
        ClearActiveRenderTarget(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, nullptr);
        m_Device->SetViewport({0, 0, kSize, kSize});
        part->GrabPixels(-16, 0, kSize, kSize);
        whole->GrabPixels(0, 0, kSize, kSize);
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

        const uint8_t green[4] = {0, 255, 0, 255};
        const uint8_t red[4] = {255, 0, 0, 255};
        const uint8_t blue[4] = {0, 0, 255, 255};
        const std::vector<uint8_t> partPixels = ReadBack(*part, "RenderTextureGrabPart.png");
        EXPECT_EQ(kSize * kSize / 2, CountPixels(partPixels, 0, kSize / 2, green));
        EXPECT_EQ(kSize * 16, CountPixels(partPixels, kSize / 2, kSize * 3 / 4, red));
        EXPECT_EQ(kSize * 16, CountPixels(partPixels, kSize * 3 / 4, kSize, blue));
        const std::vector<uint8_t> wholePixels = ReadBack(*whole, "RenderTextureGrabWhole.png");
        EXPECT_EQ(ReadBack(*source, "RenderTextureGrabSource.png"), wholePixels);
        EXPECT_EQ(kSize * kSize / 2, CountPixels(wholePixels, kSize / 2, kSize, red));
    }

    // The multisampled colour is a renderbuffer: activating the back buffer blits it into the
    // resolved surface, which carries the texture.
    TEST_F(RenderTextureGLESTests, AMultisampledTextureIsResolvedWhenTheBackBufferBecomesActive)
    {
        RenderTexture* rt = Make(4);
        ASSERT_TRUE(rt->Create());
        ASSERT_NE(nullptr, rt->GetResolvedColorSurface());
        EXPECT_EQ(4, rt->GetColorSurface()->samples);
        RenderTexture::SetActive(rt);
        ClearActiveRenderTarget(7, ColorRGBAf(0, 0, 1, 1), 1.0f, 0, nullptr);
        m_Device->SetViewport({kSize / 4, 0, kSize / 4, kSize});
        ClearActiveRenderTarget(1, ColorRGBAf(1, 1, 1, 1), 1.0f, 0, nullptr);
        RenderTexture::SetActive(nullptr);
        const std::vector<uint8_t> pixels = ReadBack(*rt, "RenderTextureResolved.png");
        const uint8_t blue[4] = {0, 0, 255, 255};
        const uint8_t white[4] = {255, 255, 255, 255};
        EXPECT_EQ(kSize * kSize / 4, CountPixels(pixels, 0, kSize / 4, blue));
        EXPECT_EQ(kSize * kSize / 4, CountPixels(pixels, kSize / 4, kSize / 2, white));
        EXPECT_EQ(kSize * kSize / 2, CountPixels(pixels, kSize / 2, kSize, blue));
    }

    // Hands its own texture over through the eye-surface slot, as the XR display's texture
    // manager does; optionally unloads itself from inside the call.
    class HandingOverVRDevice : public IVRDevice
    {
    public:
        int32_t SubmitEyeSurface(int32_t, const RenderSurfaceBase*, bool* outNative, int32_t) override
        {
            ++calls;
            if (unloadInCall)
                SetIVRDevice(nullptr);
            *reinterpret_cast<void**>(outNative) = reinterpret_cast<void*>(uintptr_t(name));
            return 1;
        }
        GLuint name = 0;
        bool unloadInCall = false;
        int calls = 0;
    };

    // A render texture whose colour is to be allocated with the VR device renders into the
    // device's own texture, which outlives the render texture; its depth is the engine's.
    TEST_F(RenderTextureGLESTests, AColourAllocatedWithTheVRDeviceIsTheDevicesTexture)
    {
        InstallRenderTextureDeviceLifetime();
        for (bool unloadInCall : {false, true})
        {
            SCOPED_TRACE(unloadInCall ? "the device unloads itself in the call" : "the device stays");
            ApiGLES& api = m_Device->GetApi();
            HandingOverVRDevice vr;
            vr.unloadInCall = unloadInCall;
            api.glGenTextures(1, &vr.name);
            api.glBindTexture(GL_TEXTURE_2D, vr.name);
            api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            api.glBindTexture(GL_TEXTURE_2D, 0);
            m_Device->InvalidateState();
            SetIVRDevice(&vr);

            RenderTexture* rt = Make();
            rt->SetAllocateWithVRDevice(true, false);
            ASSERT_TRUE(rt->Create());
            SetIVRDevice(nullptr);
            EXPECT_EQ(1, vr.calls) << "asked for the colour only";
            EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(vr.name)), m_Device->GetNativeTexturePointer(rt->GetTextureID()));
            RenderTexture::SetActive(rt);
            ClearActiveRenderTarget(7, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, nullptr);
            RenderTexture::SetActive(nullptr);
            const uint8_t green[4] = {0, 255, 0, 255};
            EXPECT_EQ(kSize * kSize, CountPixels(ReadBack(*rt, "RenderTextureVRColour.png"), 0, kSize, green));

            m_Textures.pop_back();
            Object::DestroyObject(rt);
            EXPECT_EQ(GL_TRUE, api.glIsTexture(vr.name)) << "the device's texture is its own";
            api.glDeleteTextures(1, &vr.name);
        }
        SetGfxDeviceLifetimeHooks({});
    }
}
