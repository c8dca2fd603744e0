// The GI texture debug view on the OpenGL ES device (the host's driver) with the builder's debug
// shaders: a system lit by a uniform sky for some frames, its irradiance drawn as the overlay in
// the lower left corner of a 32 × 32 screen, in its frame.
#include "Runtime/GI/Enlighten/GIDebugView.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenTestSupport.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    using EnlightenTest::Guid;
    using EnlightenTest::Key;

    // Used for the screen manager, the render target and the read-back alike, so that overlay
    // positions match pixel positions.
    constexpr int kScreen = 32;

    class TestScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return kScreen; }
        int GetHeight() const override { return kScreen; }
    };

    // Builds a scene with one renderer and one GI system, plus the managers and shaders the
    // overlay needs. SetUp installs process-wide managers and hooks that point into the fixture,
    // and TearDown has to take every one of them out again.
    class GIDebugViewGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            // The overlay draws in immediate mode, through the dynamic vertex buffer.
            InstallDynamicVBO();
            GLESDrawFixture::SetUp();
            // A skip or fatal failure in the base SetUp returns only from that function, so it
            // must be checked before going on without a device.
            if (IsSkipped() || HasFatalFailure())
                return;
            SetScreenManager(&m_Screen);
            // The player's default: a gamma-space view makes the irradiance linear for display.
            SetTextureFormatHooks({[] { return ColorSpace::Gamma; }});
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
            struct DebugShader { ShaderDescription description; const char* name; const char* file; };
            const DebugShader shaders[2] = {{DescribeUnlitColorShader(), "Unlit/Color", "unlit-color.assets"},
                                            {DescribeGIDebugTextureUVShader(), "Hidden/GIDebug/TextureUV", "gi-texture-uv.assets"}};
            for (const DebugShader& debug : shaders)
            {
                Shader* shader = WriteAndLoadShader(debug.description, m_Scratch, m_Manager, debug.file);
                ASSERT_NE(nullptr, shader) << debug.name;
                // Stored before the support check, so that TearDown destroys the shader even if
                // the assertion below ends SetUp.
                m_Shaders.push_back(shader);
                // Built first, because support is asked about right after.
                shader->EnsureBuilt();
                ASSERT_TRUE(shader->IsSupported()) << debug.name;
                m_Mapper->AddShader(shader->GetInstanceID(), debug.name);
            }

            m_GameObject = CreateObjectFromCode<GameObject>();
            GameObjectUtility::AddComponent(*m_GameObject, Transform::GetTypeStatic());
            m_GameObject->SetActive(true);
            m_Renderer = static_cast<MeshRenderer*>(GameObjectUtility::AddComponent(*m_GameObject, MeshRenderer::GetTypeStatic()));

            // One one-point system in an 8 × 8 atlas, drawn by the renderer.
            m_Settings = CreateObjectFromCode<LightmapSettings>();
            SetManagerBySlot(ManagerContext::kLightmapSettings, m_Settings);
            EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasSize = 8;
            atlas.atlasHash = Key(900);
            mapping.m_SystemAtlases.push_back(atlas);
            EnlightenSystemInformation system;
            // The system has two identities: this one is what the debug record's systemGuid must
            // match, while radiositySystemHash must match the key of the radiosity data queued
            // below.
            system.inputSystemHash = Guid(1);
            system.radiositySystemHash = Key(1);
            system.rendererSize = 1;
            mapping.m_Systems.push_back(system);
            EnlightenRendererInformation entry;
            entry.renderer = PPtr<Object>(m_Renderer->GetInstanceID());
            entry.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
            mapping.m_Renderers.push_back(entry);
            // The entries were pushed straight into the mapping's arrays, so its lookup by
            // renderer has to be rebuilt before use.
            mapping.RebuildRendererIndex();
            m_GI = std::make_unique<EnlightenRuntimeManager>();
            m_GI->SetProcessorCount(1);
            // The data is queued before the sync and under the same scene handle, 1, as SyncScene
            // is given.
            m_GI->GetRegistry().AddPendingRadiosityData(1, EnlightenTest::MakeOnePointSystem(Key(1), Geo::GeoGuid::Make(101, 108)));
            m_GI->SyncScene(1, core::string(), mapping);
        }
        // Also runs when SetUp stopped early, so objects may be missing and the pointers are
        // checked. The base TearDown comes last, since textures and shaders are destroyed before
        // it.
        void TearDown() override
        {
            ClearGIDebugView(m_Record);
            // The manager goes before the renderer and the settings whose mapping it was synced
            // with.
            m_GI.reset();
            if (m_GameObject != nullptr)
                GameObjectUtility::DestroyObjectFully(m_GameObject);
            // A skipped or failed SetUp can leave either pointer null.
            for (Object* object : std::initializer_list<Object*>{m_Settings, m_Mapper})
                if (object != nullptr)
                    Object::DestroyObject(object);
            for (Shader* shader : m_Shaders)
                Object::DestroyObject(shader);
            // The slots would otherwise keep pointing at destroyed objects when the next test
            // starts.
            SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
            SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
            // The screen is a member of the fixture, so the global pointer must not outlive it.
            SetScreenManager(nullptr);
            SetTextureFormatHooks({});
            GLESDrawFixture::TearDown();
        }

        TestScreen m_Screen;
        ScriptMapper* m_Mapper = nullptr;
        std::vector<Shader*> m_Shaders;
        LightmapSettings* m_Settings = nullptr;
        GameObject* m_GameObject = nullptr;
        MeshRenderer* m_Renderer = nullptr;
        std::unique_ptr<EnlightenRuntimeManager> m_GI;
        // The test uses its own record instead of the process's, so no state carries over to other
        // tests.
        GIDebugViewRecord m_Record;
    };
}

TEST_F(GIDebugViewGLESTests, ASystemsIrradianceIsDrawnAtFiveFiveInsideItsFrame)
{
    // A uniform sky of radiance L: every texel of the system's irradiance is L.
    const float sky[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Six faces of 8 × 8 texels with 4 floats each: 1536 floats.
    std::vector<float> cube(6 * 8 * 8 * 4);
    // The channel repeats every 4 floats: element 5 is the second texel's green, sky[1] = 0.5.
    for (size_t i = 0; i < cube.size(); ++i)
        cube[i] = sky[i % 4];
    // The size passed is the number of floats, 1536, not bytes.
    ASSERT_TRUE(m_GI->SetEnvironmentData(cube.data(), cube.size()));
    m_Settings->GetGISettingsForWriting().unstoredInteger = 2000;
    // The limit of 10 frames turns a system that never becomes ready into a failure at the
    // assertion below instead of an endless loop. Waiting after each update keeps the result
    // independent of worker timing.
    for (int frame = 0; frame < 10 && !m_GI->AreAllSystemsReady(); ++frame)
    {
        m_GI->Update();
        m_GI->FindUpdateManager()->FlushAndWait();
    }
    ASSERT_TRUE(m_GI->AreAllSystemsReady());
    m_GI->Update();
    m_GI->FindUpdateManager()->FlushAndWait();

    BeginTarget(kScreen, kScreen);
    // BeginTarget's own fatal failure would return only from the helper, so the test has to stop
    // here itself.
    ASSERT_FALSE(HasFatalFailure());
    // Chosen directly, without the renderer list. Cycling is off by default, so the draw keeps
    // this renderer, and the image kind is left at irradiance.
    m_Record.renderer = m_Renderer->GetInstanceID();
    m_Record.systemGuid = Guid(1);
    // Created just before the draw, so that errors logged during set-up do not count.
    TestLogCapture log;
    DrawGIDebugView(m_Record, m_GI.get(), 0.0);
    EXPECT_TRUE(log.Errors().empty());
    ASSERT_NE(nullptr, m_Record.texture);
    const std::vector<uint8_t> pixels = ReadBackRGBA(kScreen, kScreen, "GIDebugViewIrradiance.png");
    // Rows follow each other without padding at 4 bytes a pixel: pixel (5, 5) starts at byte (5 ×
    // 32 + 5) × 4 = 660.
    auto pixel = [&](int x, int y) { return std::vector<uint8_t>(pixels.begin() + (y * kScreen + x) * 4, pixels.begin() + (y * kScreen + x) * 4 + 4); };
    // Three pixels along the diagonal pin the placement: (3, 3) is still background, (4, 4) is the
    // white frame and (5, 5) is the image's first texel.
    ExpectPixels(pixel(4, 4), {255, 255, 255, 255}, 1, "the frame");
    ExpectPixels(pixel(3, 3), {0, 0, 0, 0}, 1, "outside the frame");
    // The irradiance as stored (RGB9E5, sampled as floats), made linear for a gamma-space view.
    std::vector<uint8_t> expected;
    // The power 2.2 turns 0.25, 0.5 and 0.75 into about 0.047, 0.218 and 0.531, hence bytes 12, 55
    // and 135. Alpha is left out of the loop, as it is not converted.
    for (int c = 0; c < 3; ++c)
        expected.push_back(uint8_t(std::lround(std::pow(sky[c], 2.2f) * 255.0f)));
    expected.push_back(255);
    ExpectPixels(pixel(5, 5), expected, 1, "the irradiance", 2);
}
