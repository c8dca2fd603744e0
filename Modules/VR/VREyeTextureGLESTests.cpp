// Eye textures on the OpenGL ES device (the host's driver, a pbuffer context): each buffer's
// textures get real surfaces, a shared depth serves every buffer of an eye, surfaces map back to
// their eye and buffer, and everything goes with the release.
#include "Modules/VR/VREyeTextureManager.h"

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <gtest/gtest.h>

namespace
{
    class VREyeTextureGLESTests : public GLESDeviceFixture
    {
    protected:
        void SetUp() override
        {
            GLESDeviceFixture::SetUp();
            // Without a driver there is no device to give the back buffers to; each test checks
            // m_Device again and skips itself.
            if (m_Device == nullptr)
                return;
            m_BackColor.width = m_BackColor.height = m_BackDepth.width = m_BackDepth.height = 64;
            m_BackColor.flags = m_BackDepth.flags = kSurfaceNoNativeStorage;
            m_BackDepth.colorSurface = false;
            m_Device->SetBackBufferSurfaces(&m_BackColor, &m_BackDepth);
        }
        void TearDown() override
        {
            // The textures go first, so their surfaces are given back before the base fixture
            // begins its own teardown.
            m_Manager.Release();
            GLESDeviceFixture::TearDown();
        }

        // Width and height differ on purpose of the checks below: were the two swapped, the size
        // expectations of 64 and 32 would fail.
        void Request(uint32_t supported, uint32_t buffers, uint32_t flags = 0)
        {
            VREyeTextureManager::Request request = {};
            request.supportedLayouts = supported;
            request.eyeWidth = 64;
            request.eyeHeight = 32;
            request.deviceBufferCount = buffers;
            request.deviceFlags = flags;
            m_Manager.SetRequest(request);
        }

        RenderSurfaceBase m_BackColor;
        RenderSurfaceBase m_BackDepth;
        VREyeTextureManager m_Manager;
    };
}

// The requested layout is supported, the scale is 1 and no device flag is set, so Create takes the
// direct path and the engine's own set stays unused. One sample per pixel also rules out a shared
// colour surface, which needs at least two.
TEST_F(VREyeTextureGLESTests, EachBufferGetsRealSurfacesAndTheEyesShareTheirDepth)
{
    if (m_Device == nullptr)
        GTEST_SKIP() << "no OpenGL ES device";
    Request(kVREyeLayoutSeparate, 2);
    m_Manager.Configure(kVREyeLayoutSeparate, false, 1);
    ASSERT_TRUE(m_Manager.Create(true, true, 1.0f));
    const auto& sets = m_Manager.GetDeviceSets();
    ASSERT_EQ(2u, sets.size());
    for (int eye = 0; eye < 2; ++eye)
    {
        RenderTexture* first = sets[0].textures[eye];
        RenderTexture* second = sets[1].textures[eye];
        ASSERT_TRUE(first != nullptr && second != nullptr);
        EXPECT_TRUE(first->IsCreated() && second->IsCreated());
        EXPECT_NE(first->GetColorSurface(), second->GetColorSurface()) << "a colour surface per buffer";
        EXPECT_EQ(first->GetDepthSurface(), second->GetDepthSurface()) << "one depth for the eye's buffers";
        EXPECT_EQ(64, first->GetDataWidth());
        EXPECT_EQ(32, first->GetDataHeight());
        // Colour surfaces are unique per buffer, so this lookup can name set 1. The shared depth
        // surface would match in set 0 first.
        const VREyeTextureManager::SurfaceMatch match = m_Manager.FindSurface(second->GetColorSurface());
        EXPECT_TRUE(match.found);
        EXPECT_EQ(eye, match.eye);
        EXPECT_EQ(1, match.setIndex);
    }
    EXPECT_NE(sets[0].textures[0]->GetDepthSurface(), sets[0].textures[1]->GetDepthSurface()) << "each eye its own";
    EXPECT_TRUE(m_Manager.Release());
    // Release empties the sets but keeps them in the list, so indexing the first one is still
    // valid.
    EXPECT_EQ(nullptr, m_Manager.GetDeviceSets()[0].textures[0]);
}

// The device supports only separate textures while double wide is requested. The effective layout
// falls back to separate, differs from the request, and so Create makes an engine texture beside
// the device's pair.
TEST_F(VREyeTextureGLESTests, AnUnsupportedLayoutRendersIntoTheEnginesDoubleWideTexture)
{
    if (m_Device == nullptr)
        GTEST_SKIP() << "no OpenGL ES device";
    Request(kVREyeLayoutSeparate, 1);
    m_Manager.Configure(kVREyeLayoutDoubleWide, false, 1);
    ASSERT_TRUE(m_Manager.Create(false, false, 1.0f));
    ASSERT_TRUE(m_Manager.UsesEngineTextures());
    RenderTexture* engine = m_Manager.GetEngineSet().textures[0];
    ASSERT_NE(nullptr, engine);
    EXPECT_TRUE(engine->IsCreated());
    // Two eyes of 64 side by side.
    EXPECT_EQ(128, engine->GetDataWidth());
    EXPECT_EQ(kRTDepthNone, m_Manager.GetDeviceSets()[0].textures[0]->GetDepthFormat()) << "the device textures need no depth of their own";
    // Create leaves the current sets null; this call picks them, here device set 0 % 1 = 0 beside
    // the engine's set.
    m_Manager.AdvanceFrame(0);
    EXPECT_EQ(engine, m_Manager.GetTexture(1)) << "both eyes render into the one texture";
    // The device side keeps the separate layout, so the right eye is found in slot 1 although the
    // engine renders both eyes into one texture.
    EXPECT_EQ(m_Manager.GetDeviceSets()[0].textures[1], m_Manager.GetDeviceTexture(1));
}
