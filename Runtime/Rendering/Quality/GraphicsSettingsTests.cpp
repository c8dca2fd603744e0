// The graphics settings: the stored form of version 12 (depth-normals before motion vectors in
// files), the light switches that refresh the lights only when a read changes them, the
// version-10 read, the built-in shader index table, reset, and what cameras take from it.
#include "Runtime/Rendering/Quality/GraphicsSettings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Holds the linear-intensity argument of each refresh call, in call order. It is file-wide
    // because the installed callback is a plain function pointer and cannot reach the fixture
    // object.
    std::vector<bool> s_Refreshes;

    void RecordRefresh(bool useLinearIntensity)
    {
        s_Refreshes.push_back(useLinearIntensity);
    }

    // Swaps the lights' refresh function for the recorder while a test runs, so a refresh shows up
    // as an entry in s_Refreshes and touches no light. It also owns the settings objects a test
    // makes.
    class GraphicsSettingsTests : public CameraTestFixture
    {
    protected:
        GraphicsSettingsTests()
        {
            // The record outlives each fixture, so entries from an earlier test have to go before
            // this one counts its own.
            s_Refreshes.clear();
            GraphicsSettings::SetRefreshAllLightsFunction(&RecordRefresh);
        }
        ~GraphicsSettingsTests() override
        {
            // Back to the lights' own, which the class registration installed.
            GraphicsSettings::SetRefreshAllLightsFunction(&Light::RefreshAllLights);
            // The slot is emptied before the loop below, since a test may have put one of these
            // settings objects there and the manager table would otherwise point at a destroyed
            // object.
            SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
            for (GraphicsSettings* settings : m_Made)
                Object::DestroyObject(settings);
        }

        // Returns settings in their reset state. The reference stays valid until the fixture is
        // torn down, so a test must not destroy the object itself.
        GraphicsSettings& Make()
        {
            GraphicsSettings* settings = CreateObjectFromCode<GraphicsSettings>();
            settings->Reset();
            m_Made.push_back(settings);
            return *settings;
        }

        std::vector<GraphicsSettings*> m_Made;
    };

    // The light switches as a version-10 writer stored them.
    struct Version10LightSwitches
    {
        // Both are true where freshly made settings hold false, so reading this struct changes
        // each switch.
        bool linear = true;
        bool temperature = true;

        // Gives the real class's name, so the stored type tree describes itself as graphics
        // settings data.
        static const char* GetTypeString() { return "GraphicsSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version goes into the stored data and is what sends the reader down its
            // version-10 path.
            transfer.SetVersion(10);
            transfer.Transfer(linear, "m_LightsUseLinearIntensity");
            transfer.Transfer(temperature, "m_LightsUseColorTemperature");
        }
    };
}

// Stores one object with distinctive values and reads the same bytes into two fresh objects, one
// for each reader, so a field that only one reader handles shows up in the shared checks.
TEST_F(GraphicsSettingsTests, TheStoredFormReadsBackThroughBothReaders)
{
    GraphicsSettings& source = Make();
    // The two modes differ from each other, so swapping the two neighbouring records in the file
    // would fail both the read-back and the byte checks below.
    source.m_DepthNormals.m_Mode = 0;
    source.m_MotionVectors.m_Mode = 7;
    source.m_SpritesDefaultMaterial = PPtr<Material>(0);
    source.SetTransparencySort(3, Vector3f(0.0f, 1.0f, 0.0f));
    source.GetTierSettings(1).renderingPath = 2;
    source.GetTierSettings(2).useHDR = true;
    PlatformShaderDefines defines;
    defines.shaderPlatform = 9;
    defines.defines[0] = 0x11u;
    // Only the top bit is set. That shows the word survives as unsigned 32 bits and leaves a
    // recognisable last byte, 0x80, for the check on the end of the data.
    defines.defines[2] = 0x80000000u;
    source.m_ShaderDefinesPerShaderCompiler.push_back(defines);
    Stored stored = StoreObject(source);

    GraphicsSettings& streamed = Make();
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    GraphicsSettings& checked = Make();
    // The checked read reports how many bytes it used; equality with the stored size means nothing
    // was left over or read twice.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(checked, stored));
    for (GraphicsSettings* settings : { &streamed, &checked })
    {
        EXPECT_EQ(0, settings->m_DepthNormals.m_Mode);
        EXPECT_EQ(7, settings->m_MotionVectors.m_Mode);
        EXPECT_EQ(3, settings->GetTransparencySortMode());
        EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), settings->GetTransparencySortAxis());
        EXPECT_EQ(2, settings->GetTierSettings(1).renderingPath);
        EXPECT_TRUE(settings->GetTierSettings(2).useHDR);
        ASSERT_EQ(1u, settings->GetShaderDefinesPerShaderCompiler().size());
        EXPECT_EQ(9, settings->GetShaderDefinesPerShaderCompiler()[0].shaderPlatform);
        EXPECT_EQ(0x11u, settings->GetShaderDefinesPerShaderCompiler()[0].defines[0]);
        EXPECT_EQ(0x80000000u, settings->GetShaderDefinesPerShaderCompiler()[0].defines[2]);
    }

    // Files hold depth-normals first: mode 0 is the fifth record's first int (after four of 16
    // bytes: mode and a reference of file ID and path ID).
    const dynamic_array<uint8_t>& bytes = stored.bytes;
    // Both start at -1, which neither record holds. A record is 4 bytes of mode, 4 of file ID and
    // 8 of path ID, so the fifth starts at byte 64 and the sixth at byte 80.
    int32_t fifthMode = -1, sixthMode = -1;
    std::memcpy(&fifthMode, bytes.data() + 4 * 16, 4);
    std::memcpy(&sixthMode, bytes.data() + 5 * 16, 4);
    EXPECT_EQ(0, fifthMode);
    EXPECT_EQ(7, sixthMode);
    // The two switch bytes end the data right after the last keyword word (0x80000000), unpadded.
    EXPECT_EQ(0, bytes[bytes.size() - 1]);
    EXPECT_EQ(0, bytes[bytes.size() - 2]);
    // In little-endian order 0x80000000 is stored as 00 00 00 80, so its high byte sits just
    // before the two switches. Padding after them would move it away from this position.
    EXPECT_EQ(0x80, bytes[bytes.size() - 3]);
}

// The first half reads equal values through both readers and expects silence; the second reads
// data that flips both switches and looks at the calls this causes.
TEST_F(GraphicsSettingsTests, ALightSwitchRefreshesTheLightsOnlyWhenAReadChangesIt)
{
    GraphicsSettings& source = Make();
    Stored unchanged = StoreObject(source);
    GraphicsSettings& target = Make();
    CheckedReadInto(target, unchanged);
    DeserializeObjectFromBytes(target, unchanged.bytes, 0);
    EXPECT_TRUE(s_Refreshes.empty());

    Version10LightSwitches both;
    Stored old = Store(both);
    CheckedReadInto(target, old);
    // Both changed: two refreshes with the linear switch as read; then the version-10 read
    // clears both without a refresh.
    EXPECT_EQ((std::vector<bool>{ true, true }), s_Refreshes);
    EXPECT_FALSE(target.GetLightsUseLinearIntensity());
    EXPECT_FALSE(target.GetLightsUseColorTemperature());
}

TEST_F(GraphicsSettingsTests, BuiltinShaderSettingsByIndexAndReset)
{
    GraphicsSettings& settings = Make();
    // Addresses are compared, not contents, since several of these records may hold equal values.
    // The last two rows are outside 0 to 7 and fall back to the deferred entry.
    const struct
    {
        int index;
        BuiltinShaderSettings* expected;
    } cases[] = { { 0, &settings.m_Deferred }, { 1, &settings.m_DeferredReflections }, { 2, &settings.m_LegacyDeferred },
                  { 3, &settings.m_ScreenSpaceShadows }, { 4, &settings.m_DepthNormals }, { 5, &settings.m_MotionVectors },
                  { 6, &settings.m_LightHalo }, { 7, &settings.m_LensFlare }, { 9, &settings.m_Deferred }, { -1, &settings.m_Deferred } };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, &settings.GetBuiltinShaderSettings(c.index)) << c.index;

    settings.m_LensFlare.m_Mode = 0;
    // The numbers 1234 and 77 need not belong to live objects, because only the stored instance
    // IDs are compared afterwards.
    settings.m_LensFlare.m_Shader = PPtr<Shader>(1234);
    settings.m_SpritesDefaultMaterial = PPtr<Material>(77);
    settings.GetTierSettings(0).renderingPath = 3;
    // Reset on a used object is selective: the mode goes from 0 back to 1 and the tier's path from
    // 3 to 0, while the shader and material references stay as they were.
    settings.Reset();
    EXPECT_EQ(1, settings.m_LensFlare.m_Mode);
    EXPECT_EQ(1234, settings.m_LensFlare.m_Shader.GetInstanceID());
    EXPECT_EQ(77, settings.GetSpritesDefaultMaterial(0));
    // Only argument 0 yields the stored material; here 1 yields no ID even though a material is
    // set.
    EXPECT_EQ(0, settings.GetSpritesDefaultMaterial(1));
    EXPECT_EQ(0, settings.GetTierSettings(0).renderingPath);
}

TEST_F(GraphicsSettingsTests, CamerasTakeTheSortRuleAndTheTiersRenderingPath)
{
    GraphicsSettings& settings = Make();
    settings.SetTransparencySort(2, Vector3f(0.0f, 1.0f, 0.0f));
    settings.GetTierSettings(0).renderingPath = 1;
    // The settings go into the slot before the camera is made, so that it has something to take
    // its sort rule from.
    SetManagerBySlot(ManagerContext::kGraphicsSettings, &settings);
    Camera& camera = MakeCamera("Sorted");
    EXPECT_EQ(2, camera.GetTransparencySortMode());
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), camera.GetTransparencySortAxis());
    EXPECT_TRUE(camera.GetSortSettingsImplicit());
    // The new camera names no path of its own, so the tier's 1 is the answer. An explicit path,
    // such as 3 on the next line, passes through unchanged.
    EXPECT_EQ(1, settings.ResolveRenderingPath(camera.GetRenderingPath()));
    EXPECT_EQ(3, settings.ResolveRenderingPath(3));
    EXPECT_FALSE(settings.GetRealtimeAreaLights());
}

// Without a render pipeline a new sprite renderer takes the settings' default sprite material in
// its one slot; without settings it starts with none.
TEST_F(GraphicsSettingsTests, ANewSpriteRendererTakesTheDefaultSpriteMaterial)
{
    // This object is made while no settings are in the slot, which is the case without a default
    // material.
    GameObject& bare = GameObjectUtility::CreateGameObject("Bare", true, "Transform", "SpriteRenderer", nullptr);
    m_MadeIDs.push_back(bare.GetInstanceID());
    const auto* unset = static_cast<const SpriteRenderer*>(bare.FindComponentByExactType(SpriteRenderer::GetTypeStatic()));
    // The slot count is 1 with or without a material, and the assertion guards the GetMaterial(0)
    // call that follows.
    ASSERT_EQ(1, unset->GetMaterialCount());
    EXPECT_EQ(0, unset->GetMaterial(0).GetInstanceID());

    GraphicsSettings& settings = Make();
    Material* material = CreateObjectFromCode<Material>();
    settings.m_SpritesDefaultMaterial = PPtr<Material>(material);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, &settings);
    GameObject& object = GameObjectUtility::CreateGameObject("Sprite", true, "Transform", "SpriteRenderer", nullptr);
    m_MadeIDs.push_back(object.GetInstanceID());
    const auto* renderer = static_cast<const SpriteRenderer*>(object.FindComponentByExactType(SpriteRenderer::GetTypeStatic()));
    ASSERT_EQ(1, renderer->GetMaterialCount());
    EXPECT_EQ(material->GetInstanceID(), renderer->GetMaterial(0).GetInstanceID());
    Object::DestroyObject(material);
}

// The always-included shaders are built before the first scene; a reference to a destroyed
// shader, or to none, is passed over.
TEST_F(GraphicsSettingsTests, PreloadingBuildsEveryAlwaysIncludedShaderThatResolves)
{
    // Makes a shader that still has its parsed form: one subshader with one pass. The mask 0x6 has
    // bits 1 and 2 set, matching the two program entries that each get one empty subprogram.
    const auto unbuilt = [](const char* name) {
        Shader* shader = CreateObjectFromCode<Shader>();
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = name;
        SerializedPass& pass = parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
        pass.m_ProgramMask = 0x6;
        pass.m_Programs[1].m_SubPrograms.emplace_back();
        pass.m_Programs[2].m_SubPrograms.emplace_back();
        return shader;
    };
    Shader* a = unbuilt("Test/Preloaded A");
    Shader* b = unbuilt("Test/Preloaded B");
    Shader* gone = unbuilt("Test/Gone");
    // The ID is copied while the shader is alive; it is the only thing left to refer to it by
    // after the destroy.
    const int32_t goneID = gone->GetInstanceID();
    Object::DestroyObject(gone);
    GraphicsSettings& settings = Make();
    settings.m_AlwaysIncludedShaders.push_back(PPtr<Shader>(a));
    // The empty and the dead reference stand between the two good ones, so B is built only if the
    // walk goes on past both.
    settings.m_AlwaysIncludedShaders.push_back(PPtr<Shader>());
    settings.m_AlwaysIncludedShaders.push_back(PPtr<Shader>(goneID));
    settings.m_AlwaysIncludedShaders.push_back(PPtr<Shader>(b));
    ASSERT_NE(nullptr, a->GetParsedForm()) << "not built yet";
    settings.PreloadShaders();
    EXPECT_EQ(nullptr, a->GetParsedForm()) << "built: the parsed form goes with the build";
    EXPECT_EQ(nullptr, b->GetParsedForm());
    Object::DestroyObject(a);
    Object::DestroyObject(b);
}
