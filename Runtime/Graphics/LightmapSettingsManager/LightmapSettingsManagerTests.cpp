// The lightmap settings manager: additive loads merge their lightmaps and scene mapping into the
// active set and move their renderers' lightmap indices, unloads cut them out and move the
// others back, single loads make their scene the owner of everything.
#include "Runtime/Graphics/LightmapSettingsManager/LightmapSettingsManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Each test gets a fresh m_Current placed in the lightmap settings manager slot, so the static
    // calls under test act on it. The Make helpers build the other side: settings and renderers
    // queued in m_Loaded play the objects of a scene being loaded. What the helpers create is
    // recorded here and destroyed with the fixture.
    class LightmapSettingsManagerTests : public ::testing::Test
    {
    protected:
        LightmapSettingsManagerTests() : m_Loaded(kMemTempAlloc)
        {
            m_Current = MakeSettings();
            SetManagerBySlot(ManagerContext::kLightmapSettings, m_Current);
        }
        ~LightmapSettingsManagerTests() override
        {
            // The slot is emptied before m_Settings is destroyed, otherwise it would point at a
            // dead m_Current for a while.
            SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
            GetLightmapSettingsManager()->Clear();
            // Renderers are remembered as instance IDs of their game objects; destroying the game
            // object is what ends the component reference MakeRenderer handed out.
            for (int id : m_GameObjects)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
            for (LightmapSettings* settings : m_Settings)
                Object::DestroyObject(settings);
        }

        // The fixture owns the result: the destructor destroys what is listed in m_Settings, so a
        // test must not destroy these settings itself.
        LightmapSettings* MakeSettings()
        {
            LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
            m_Settings.push_back(settings);
            return settings;
        }
        // A scene's settings of lightmapCount lightmaps and one atlas per system.
        LightmapSettings* MakeLoadedSettings(int lightmapCount, int systemCount, int lightmapsMode = 1)
        {
            LightmapSettings* settings = MakeSettings();
            settings->AppendLightmaps(0, dynamic_array<LightmapData>(size_t(lightmapCount), kMemDefault));
            Fill(settings->GetEnlightenSceneMapping(), systemCount);
            // The tests rely on 1 reading as Directional and 0 as Non-Directional in the mismatch
            // message, so the default of 1 agrees with m_Current and logs nothing about modes.
            settings->GetOrCreateSharedLightingData().m_LightmapsMode = lightmapsMode;
            m_Loaded.Add(*settings);
            return settings;
        }
        // Adds systems and atlases but no scene range, so a test that needs a range has to create
        // it or let the code under test do so.
        static void Fill(EnlightenSceneMapping& mapping, int systemCount)
        {
            for (int i = 0; i < systemCount; ++i)
            {
                EnlightenSystemInformation system;
                // The index is the atlas count before the push, so a system points at the atlas
                // added right after it. Two systems on an empty mapping get atlases 0 and 1.
                system.atlasIndex = int32_t(mapping.m_SystemAtlases.size());
                mapping.m_Systems.push_back(system);
                mapping.m_SystemAtlases.push_back(EnlightenSystemAtlasInformation());
            }
        }
        // With loaded false the renderer stays out of m_Loaded and stands for one that belongs to
        // another scene.
        Renderer& MakeRenderer(uint16_t staticIndex, uint16_t dynamicIndex, bool loaded)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Lit", true, "Transform", "CullingSceneRenderer", nullptr);
            m_GameObjects.push_back(gameObject.GetInstanceID());
            Renderer& renderer = *static_cast<Renderer*>(gameObject.FindComponentByExactType(CullingSceneRenderer::GetTypeStatic()));
            renderer.SetLightmapIndex(staticIndex);
            renderer.SetLightmapIndexDynamic(dynamicIndex);
            if (loaded)
                m_Loaded.Add(renderer);
            return renderer;
        }

        LightmapSettings* m_Current;
        AwakeFromLoadQueue m_Loaded;
        // Holds m_Current as well as the loaded settings, since both come from MakeSettings.
        std::vector<LightmapSettings*> m_Settings;
        std::vector<int> m_GameObjects;
    };
}

// With 3 lightmaps and 2 atlases in place, static indices move by 3 (0 to 3, 1 to 4) and dynamic
// ones by 2 (0 to 2, 1 to 3). The two shifts differ on purpose, so mixing them up would show.
TEST_F(LightmapSettingsManagerTests, AnAdditiveSceneIsAppendedAndItsRenderersMovePastTheCurrentLightmaps)
{
    m_Current->AppendLightmaps(1, dynamic_array<LightmapData>(3, kMemDefault));
    Fill(m_Current->GetEnlightenSceneMapping(), 2);
    LightmapSettings* loaded = MakeLoadedSettings(2, 1, 0);
    Renderer& first = MakeRenderer(0, 0, true);
    Renderer& second = MakeRenderer(1, 1, true);
    // These two index values are not positions in the lightmap array, so the shift must pass over
    // them; adding 3 to 0xFFFF would wrap round to 2 in 16 bits.
    Renderer& unlit = MakeRenderer(0xFFFF, 0xFFFE, true);
    Renderer& other = MakeRenderer(1, 1, false);

    TestLogCapture log;
    LightmapSettingsManager::OnSceneLoaded(8, m_Loaded, 1);

    EXPECT_EQ(3, first.GetLightmapIndex());
    EXPECT_EQ(4, second.GetLightmapIndex());
    EXPECT_EQ(0xFFFF, unlit.GetLightmapIndex());
    EXPECT_EQ(2, first.GetLightmapIndexDynamic());
    EXPECT_EQ(3, second.GetLightmapIndexDynamic());
    EXPECT_EQ(0xFFFE, unlit.GetLightmapIndexDynamic());
    EXPECT_EQ(1, other.GetLightmapIndex()) << "a renderer of another scene stays";
    EXPECT_EQ(5u, m_Current->GetLightmaps().size());
    EXPECT_EQ(3u, m_Current->GetEnlightenSceneMapping().m_Systems.size());
    // Fill made no range for the first two systems, so the single range is the one of scene 8,
    // starting at system 2.
    ASSERT_EQ(1u, m_Current->GetEnlightenSceneMapping().m_SceneRanges.size());
    EXPECT_EQ(2, m_Current->GetEnlightenSceneMapping().m_SceneRanges[0].firstA);
    // On a mismatch the current mode wins: the loaded 0 does not overwrite the 1.
    EXPECT_EQ(1, m_Current->GetLightmapsMode());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("The loaded level has a different lightmaps mode than the current one. Current: Directional. Loaded: Non-Directional. Will use: Directional.", log.Messages()[0]);
    EXPECT_EQ(loaded, GetLightmapSettingsManager()->GetSceneLightmapSettings(8));
}

// Lightmaps and scene mapping are appended independently. 65000 + 534 = 65534 lightmaps are
// refused with one message, so the static index keeps its 1, while the dynamic index still moves
// from 0 to 2 behind the two existing atlases.
TEST_F(LightmapSettingsManagerTests, ARefusedAppendLeavesTheLoadedRenderersOnTheirOwnIndices)
{
    m_Current->AppendLightmaps(1, dynamic_array<LightmapData>(65000, kMemDefault));
    Fill(m_Current->GetEnlightenSceneMapping(), 2);
    MakeLoadedSettings(534, 1);
    Renderer& renderer = MakeRenderer(1, 0, true);

    TestLogCapture log;
    LightmapSettingsManager::OnSceneLoaded(8, m_Loaded, 1);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(1, renderer.GetLightmapIndex()) << "not pushed past the lightmaps held";
    EXPECT_EQ(2, renderer.GetLightmapIndexDynamic()) << "the scene mapping is still appended";
    EXPECT_EQ(65000u, m_Current->GetLightmaps().size());
    EXPECT_EQ(3u, m_Current->GetEnlightenSceneMapping().m_Systems.size());
}

TEST_F(LightmapSettingsManagerTests, ModesOtherThanAdditiveMergeNothing)
{
    m_Current->AppendLightmaps(1, dynamic_array<LightmapData>(2, kMemDefault));
    Fill(m_Current->GetEnlightenSceneMapping(), 1);
    MakeLoadedSettings(1, 1);
    Renderer& renderer = MakeRenderer(0, 0, true);

    // The same queue is loaded twice, as scene 6 in mode 0 and as scene 8 in mode 2. The second
    // load must take the range over from the first, hence one range both times and not two.
    for (int mode : { 0, 2 })
    {
        LightmapSettingsManager::OnSceneLoaded(6 + mode, m_Loaded, mode);
        ASSERT_EQ(1u, m_Current->GetLightmapSceneRanges().size());
        EXPECT_EQ(6 + mode, m_Current->GetLightmapSceneRanges()[0].sceneHandle) << "the single load's scene owns them";
        EXPECT_EQ(2, m_Current->GetLightmapSceneRanges()[0].countA);
        ASSERT_EQ(1u, m_Current->GetEnlightenSceneMapping().m_SceneRanges.size());
        EXPECT_EQ(6 + mode, m_Current->GetEnlightenSceneMapping().m_SceneRanges[0].sceneHandle);
    }
    // Mode 3 registers the scene but leaves indices and lightmaps as they were.
    LightmapSettingsManager::OnSceneLoaded(9, m_Loaded, 3);
    EXPECT_EQ(0, renderer.GetLightmapIndex());
    EXPECT_EQ(2u, m_Current->GetLightmaps().size());
    EXPECT_NE(nullptr, GetLightmapSettingsManager()->GetSceneLightmapSettings(9)) << "every mode registers";

    // The current settings loaded again additively add nothing.
    AwakeFromLoadQueue self(kMemTempAlloc);
    // The queue now contains the active settings themselves. Without a check for that, merging
    // them into themselves would double the 2 lightmaps to 4.
    self.Add(*m_Current);
    LightmapSettingsManager::OnSceneLoaded(10, self, 1);
    EXPECT_EQ(2u, m_Current->GetLightmaps().size());
}

// Removing scene 2 takes out 3 lightmaps and 1 atlas. Static 5 and 6 become 2 and 3, dynamic 1 and
// 2 become 0 and 1, and index 1 lies before the gap and stays.
TEST_F(LightmapSettingsManagerTests, UnloadingASceneMovesTheLaterIndicesBack)
{
    // Scenes 1, 2, 3 hold lightmaps 0-1, 2-4 and 5-6; scene 3's systems take atlases 1 and 2.
    m_Current->AppendLightmaps(1, dynamic_array<LightmapData>(2, kMemDefault));
    m_Current->AppendLightmaps(2, dynamic_array<LightmapData>(3, kMemDefault));
    m_Current->AppendLightmaps(3, dynamic_array<LightmapData>(2, kMemDefault));
    EnlightenSceneMapping& mapping = m_Current->GetEnlightenSceneMapping();
    Fill(mapping, 1);
    // Has to follow the first Fill and precede AppendScene: it gives scene 2 the one system
    // present at that moment, and scene 3 is then appended behind it.
    mapping.InitializeSceneRange(2);
    EnlightenSceneMapping third;
    Fill(third, 2);
    mapping.AppendScene(3, third);
    Renderer& early = MakeRenderer(1, 0xFFFF, false);
    Renderer& late = MakeRenderer(5, 1, false);
    Renderer& last = MakeRenderer(6, 2, false);
    // Registered by hand because no load ran in this test; the later null check needs an entry
    // that the unload can remove.
    GetLightmapSettingsManager()->RegisterScene(2, m_Current, nullptr);

    LightmapSettingsManager::OnSceneUnloaded(2);
    EXPECT_EQ(1, early.GetLightmapIndex());
    EXPECT_EQ(2, late.GetLightmapIndex());
    EXPECT_EQ(3, last.GetLightmapIndex());
    EXPECT_EQ(0, late.GetLightmapIndexDynamic()) << "scene 2's atlas went";
    EXPECT_EQ(1, last.GetLightmapIndexDynamic());
    EXPECT_EQ(4u, m_Current->GetLightmaps().size());
    EXPECT_EQ(2u, mapping.m_Systems.size());
    EXPECT_EQ(nullptr, GetLightmapSettingsManager()->GetSceneLightmapSettings(2));

    // The scene of the last range leaves nothing to move.
    LightmapSettingsManager::OnSceneUnloaded(3);
    EXPECT_EQ(2, late.GetLightmapIndex());
    EXPECT_EQ(2u, m_Current->GetLightmaps().size());
}

TEST_F(LightmapSettingsManagerTests, AnAdditiveScenesLightProbesReplaceTheCurrentOnesWhenItHasProbes)
{
    // The positions are all zero and no coefficients are given, as the test depends on the number
    // of probes and not on their values.
    auto makeProbes = [](int count) {
        LightProbeData data;
        data.m_Positions.resize_initialized(size_t(count), Vector3f(0, 0, 0));
        LightProbes* probes = CreateObjectFromCode<LightProbes>();
        probes->SetData(data, dynamic_array<SphericalHarmonicsL2>(), dynamic_array<LightProbeOcclusion>());
        return probes;
    };
    // These objects are not tracked by the fixture, so the test destroys them itself at the end.
    LightProbes* current = makeProbes(3);
    LightProbes* empty = makeProbes(0);
    LightProbes* loadedProbes = makeProbes(2);
    m_Current->SetLightProbes(current);
    m_Current->AppendLightmaps(1, dynamic_array<LightmapData>(2, kMemDefault));
    Renderer& renderer = MakeRenderer(0, 0xFFFF, true);

    LightmapSettings* withEmpty = MakeLoadedSettings(0, 0);
    withEmpty->SetLightProbes(empty);
    LightmapSettingsManager::OnSceneLoaded(8, m_Loaded, 1);
    EXPECT_EQ(current, m_Current->GetLightProbes()) << "probes without probes change nothing";

    // A new queue is needed because m_Loaded still holds the settings with the empty probes.
    AwakeFromLoadQueue probesOnly(kMemTempAlloc);
    LightmapSettings* loaded = MakeSettings();
    loaded->SetLightProbes(loadedProbes);
    probesOnly.Add(*loaded);
    probesOnly.Add(renderer);
    LightmapSettingsManager::OnSceneLoaded(9, probesOnly, 1);
    EXPECT_EQ(loadedProbes, m_Current->GetLightProbes());
    // The loaded settings bring no lightmaps, so index 0 must not move by the 2 already held.
    EXPECT_EQ(0, renderer.GetLightmapIndex()) << "nothing to append, nothing shifted";
    EXPECT_EQ(2u, m_Current->GetLightmaps().size());
    for (LightProbes* probes : { current, empty, loadedProbes })
        Object::DestroyObject(probes);
}
