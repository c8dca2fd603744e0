// The real-time shadow maps behind the services: whether shadows (and soft ones) are on, and
// the screen-space collection on the recording device: off without its shader (one warning,
// the map given back), else a cleared camera-sized mask with the receivers' keywords.
#include "Runtime/Rendering/Shadows/RealtimeShadowMaps.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Rendering/Shadows/ShadowMapKeywords.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Runs each test with its own quality, build and graphics managers and fixed device
    // capabilities, on top of the render fixture's camera, shader and recording device. Tests
    // compare the pool's in-use count with m_Pool to see whether maps and masks were given back.
    class RealtimeShadowMapsTests : public RenderTestFixture
    {
    protected:
        RealtimeShadowMapsTests()
        {
            // Copied whole before the first change, since this constructor and the tests write to
            // the live capabilities.
            m_SavedCaps = GetGraphicsCaps();
            GetGraphicsCaps().hasNativeShadowMap = true;
            GetGraphicsCaps().maxRenderTextureSize = 2048;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            // The tests' maps and the mask use this format, so it has to be usable both as a
            // render target and for sampling.
            GetGraphicsCaps().formatCaps[kFormatRGBA8_UNorm] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
            m_Quality = CreateObjectFromCode<QualitySettings>();
            m_ObjectIDs.push_back(m_Quality->GetInstanceID());
            // Read before the slot is overwritten, or the earlier manager could not be restored.
            m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
            SetManagerBySlot(ManagerContext::kQualitySettings, m_Quality);
            m_Build = CreateObjectFromCode<BuildSettings>();
            m_ObjectIDs.push_back(m_Build->GetInstanceID());
            SetManagerBySlot(ManagerContext::kBuildSettings, m_Build);
            m_Graphics = CreateObjectFromCode<GraphicsSettings>();
            m_ObjectIDs.push_back(m_Graphics->GetInstanceID());
            m_PreviousGraphics = GetManagerBySlot(ManagerContext::kGraphicsSettings);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Graphics);
            // The baseline: one buffer still held at a later check shows up as m_Pool + 1.
            m_Pool = GetRenderBufferManager().GetTextures().GetInUseCount();
        }
        ~RealtimeShadowMapsTests() override
        {
            SetManagerBySlot(ManagerContext::kBuildSettings, nullptr);
            SetManagerBySlot(ManagerContext::kQualitySettings, m_PreviousQuality);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_PreviousGraphics);
            GetRenderBufferManager().GetTextures().GarbageCollect(0);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // The current quality level by reference, so that writes through it reach the settings the
        // code under test reads.
        QualitySetting& Level() { return m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())]; }
        // Plays the part of a rendered shadow map; the collection takes it over, so tests do not
        // release it.
        RenderTexture* MakeMap() { return GetRenderBufferManager().GetTempBuffer(64, 64, 1, kFormatRGBA8_UNorm, 0); }
        int InUse() const { return GetRenderBufferManager().GetTextures().GetInUseCount(); }

        QualitySettings* m_Quality = nullptr;
        BuildSettings* m_Build = nullptr;
        GraphicsSettings* m_Graphics = nullptr;
        Object* m_PreviousQuality = nullptr;
        Object* m_PreviousGraphics = nullptr;
        GraphicsCaps m_SavedCaps;
        int m_Pool = 0;
    };
}

TEST_F(RealtimeShadowMapsTests, ShadowsAndSoftShadowsByBuildDeviceAndQualityTable)
{
    struct Case
    {
        bool build, device;
        int32_t shadows;
        float distance;
        bool requireDistance, enabled;
    };
    // The first row has everything on; the next four switch off build, device, quality and
    // distance in turn. The last repeats distance 0 without requiring one, and expects true.
    const Case cases[] = {
        { true, true, 1, 10.0f, true, true },   { false, true, 1, 10.0f, true, false }, { true, false, 1, 10.0f, true, false },
        { true, true, 0, 10.0f, true, false },  { true, true, 1, 0.0f, true, false },   { true, true, 1, 0.0f, false, true },
    };
    RealtimeShadowMapProvider provider;
    for (const Case& c : cases)
    {
        m_Build->hasShadows = c.build;
        // Both capabilities move together because either one alone is enough for support.
        GetGraphicsCaps().hasNativeShadowMap = c.device;
        GetGraphicsCaps().hasRenderToDepthTexture = c.device;
        Level().shadows = c.shadows;
        Level().shadowDistance = c.distance;
        EXPECT_EQ(c.enabled, provider.AreShadowsEnabled(c.requireDistance)) << c.build << c.device << c.shadows << c.distance << c.requireDistance;
    }
    // One call with every condition met, then one failing at a time; quality 1 is not enough for
    // soft shadows.
    EXPECT_TRUE(SoftShadowsAllowed(true, true, 2, 5.0f));
    EXPECT_FALSE(SoftShadowsAllowed(true, false, 2, 5.0f));
    EXPECT_FALSE(SoftShadowsAllowed(false, true, 2, 5.0f));
    EXPECT_FALSE(SoftShadowsAllowed(true, true, 1, 5.0f));
    EXPECT_FALSE(SoftShadowsAllowed(true, true, 2, 0.0f));
}

TEST_F(RealtimeShadowMapsTests, WithoutItsShaderTheCollectionWarnsOnceAndGivesTheMapBack)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    SharedLightData* light = SharedLightData::Create(kMemDefault);
    TestLogCapture log;
    for (const int32_t mode : { 0, 1 })
    {
        // Mode 0, then a setting without a shader.
        m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kScreenSpaceShadows).m_Mode = mode;
        EXPECT_EQ(nullptr, CollectScreenSpaceShadows(camera, *light, MakeMap(), 1, 1, GetDefaultPassContext(), 0)) << mode;
        EXPECT_EQ(m_Pool, InUse()) << mode;
    }
    // The text is printed once a run however often the collection is asked for: a repeat of the
    // test in the same run (--gtest_repeat) sees none.
    static bool s_FirstTime = true;
    // Two collections yield one warning, because the once-only flag lives in the function under
    // test, not in the fixture.
    EXPECT_EQ(s_FirstTime ? 1u : 0u, log.Count());
    s_FirstTime = false;
    light->Release();
}

TEST_F(RealtimeShadowMapsTests, TheMaskIsClearedCameraSizedAndLeavesTheReceiversKeywords)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Shader& shader = MakeShader({ "" });
    BuiltinShaderSettings& setting = m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kScreenSpaceShadows);
    setting.m_Mode = 1;
    // Mode and shader are both needed: mode 0 ignores the shader, and an empty reference turns the
    // collection off.
    setting.m_Shader = PPtr<Shader>(shader.GetInstanceID());
    SharedLightData* light = SharedLightData::Create(kMemDefault);
    struct Case
    {
        int32_t shadowType, projection;
        bool soft, spheres;
    };
    // Type 2 alone asks for soft; split spheres need projection 1 and a type other than 0. So { 1,
    // 1 } gives spheres without soft, and { 1, 0 } gives neither.
    const Case cases[] = { { 2, 1, true, true }, { 1, 0, false, false }, { 1, 1, false, true } };
    for (const Case& c : cases)
    {
        ShaderKeywordSet& keywords = GetDefaultPassContext().m_Keywords;
        // Keywords as another light might leave them, which must be off again when the collection
        // returns.
        keywords.Enable(kShadowKeywordDepth);
        keywords.Enable(kShadowKeywordCube);
        // Emptied each round so that front() below is this mask's clear, not one from an earlier
        // case.
        m_Device.clears.clear();
        RenderTexture* mask = CollectScreenSpaceShadows(camera, *light, MakeMap(), c.shadowType, c.projection, GetDefaultPassContext(), 0);
        ASSERT_NE(nullptr, mask);
        EXPECT_EQ(std::string("Screenspace ShadowMap"), mask->GetName());
        // The camera's pixel size in this fixture, not the 64 by 64 of the map.
        EXPECT_EQ(1136, mask->GetDataWidth());
        EXPECT_EQ(640, mask->GetDataHeight());
        ASSERT_FALSE(m_Device.clears.empty());
        EXPECT_EQ(ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), m_Device.clears.front().color);
        EXPECT_TRUE(keywords.IsEnabled(kShadowKeywordScreen));
        EXPECT_FALSE(keywords.IsEnabled(kShadowKeywordDepth));
        EXPECT_FALSE(keywords.IsEnabled(kShadowKeywordCube));
        // Follows the shadow type alone, whatever the build and quality settings say about
        // filtering.
        EXPECT_EQ(c.soft, keywords.IsEnabled(kShadowKeywordSoft));
        EXPECT_EQ(c.spheres, keywords.IsEnabled(kShadowKeywordSplitSpheres));
        // The map went back; the mask is the caller's.
        EXPECT_EQ(m_Pool + 1, InUse());
        // Released each round, or the next case would find two masks in use.
        GetRenderBufferManager().ReleaseTempBuffer(mask);
    }
    light->Release();
    // Drops the process-wide material while this test's shader still exists, so that later tests
    // do not meet it.
    CleanupScreenSpaceShadows();
}
