// The lightmap settings a baked scene carries: written into a level file with its lightmaps,
// probes, mode, GI switches and scene mapping, read back as the player reads the file; the
// lightmap limit refuses the settings.
#include "Tools/DataBuilder/LightmapSettingsWriter.h"

#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/LightProbesWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <gtest/gtest.h>

namespace
{
    using LightmapSettingsWriterTests = LoadedLevelTest;

    // A 4 by 4 texture has 16 texels, and the 64 bytes give each of them four, all 128.
    Texture2D* Lightmap(const char* name)
    {
        Texture2DDef def;
        def.name = name;
        def.width = 4;
        def.height = 4;
        return Texture2DWriter::NewInlineTexture(def, std::vector<uint8_t>(64, 128));
    }
}

// Writes three textures, a probe set and the settings that refer to them, destroys them all, then
// loads the level and checks that the references lead to the loaded objects.
TEST_F(LightmapSettingsWriterTests, TheSettingsReadBackWithTheirLightmapsProbesModeAndMapping)
{
    std::vector<Vector3f> positions;
    // The bits of i give the eight corners of a unit cube: i = 5 becomes (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        positions.push_back(Vector3f(float(i & 1), float((i >> 1) & 1), float(i >> 2)));
    dynamic_array<SphericalHarmonicsL2> coefficients(8, kMemDefault);
    for (SphericalHarmonicsL2& probe : coefficients)
        probe.SetZero();
    {
        DataFolderWriter writer(m_Scratch.Path().c_str());
        Texture2D* first = Lightmap("first");
        Texture2D* second = Lightmap("second");
        Texture2D* mask = Lightmap("mask");
        std::string error;
        LightProbes* probes = CreateLightProbes("probes", positions, coefficients, dynamic_array<LightProbeOcclusion>(kMemDefault), error);
        ASSERT_NE(nullptr, probes) << error;
        // The order of adding is the order m_Loaded is read in below: first 0, second 1, mask 2,
        // probes 3, and the settings, added afterwards, 4.
        for (Object* asset : std::initializer_list<Object*> { first, second, mask, probes })
            ASSERT_NE(0, writer.Add(*asset, "level0"));
        LightmapSettingsDef def;
        // The first lightmap has colour only and the second has a mask too, so both an empty and a
        // filled reference are read back.
        def.lightmaps = { { first, nullptr, nullptr }, { second, nullptr, mask } };
        def.lightProbes = probes;
        def.lightmapsMode = 0;
        def.useShadowmask = false;
        EnlightenSceneMapping mapping;
        mapping.m_Probesets.push_back(Hash128 { 1, 2 });
        // def only points at the mapping, which has to live until AddLightmapSettings has copied
        // it.
        def.sceneMapping = &mapping;
        LightmapSettings* written = AddLightmapSettings(writer, "level0", def);
        ASSERT_NE(nullptr, written);
        EXPECT_TRUE(writer.Write());
        // The objects stay alive until Write is done. They are destroyed before the level loads,
        // so the objects checked below are the loaded ones.
        for (Object* object : std::initializer_list<Object*> { written, probes, mask, second, first })
            Object::DestroyObject(object);
    }
    TestLogCapture log;
    // Five objects are expected: three textures, the probes and the settings.
    LoadLevel0(5);
    ExpectNothingLogged(log);
    LightmapSettings* read = dynamic_cast<LightmapSettings*>(Object::IDToPointer(m_Loaded[4]));
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(2u, read->GetLightmaps().size());
    // Ids are compared with those of the loaded objects, not with the ids the textures had when
    // they were written.
    EXPECT_EQ(m_Loaded[0], read->GetLightmaps()[0].m_Lightmap.GetInstanceID());
    EXPECT_EQ(0, read->GetLightmaps()[0].m_ShadowMask.GetInstanceID());
    EXPECT_EQ(m_Loaded[1], read->GetLightmaps()[1].m_Lightmap.GetInstanceID());
    EXPECT_EQ(m_Loaded[2], read->GetLightmaps()[1].m_ShadowMask.GetInstanceID());
    EXPECT_EQ(m_Loaded[3], read->GetLightProbesInstanceID());
    EXPECT_TRUE(read->HasLightProbes());
    EXPECT_EQ(0, read->GetLightmapsMode());
    EXPECT_FALSE(read->GetUseShadowmask());
    EXPECT_TRUE(read->GetGISettings().m_EnableBakedLightmaps);
    EXPECT_FALSE(read->GetGISettings().m_EnableRealtimeLightmaps);
    ASSERT_EQ(1u, read->GetEnlightenSceneMapping().m_Probesets.size());
    EXPECT_TRUE((Hash128 { 1, 2 }) == read->GetEnlightenSceneMapping().m_Probesets[0]);
    // Loading built the texture table: the second lightmap's mask is a real texture.
    EXPECT_TRUE(read->GetOrCreateSharedLightingData().hasShadowMasks);
    // Two lightmaps with three entries each, for colour, direction and mask, make six; the empty
    // ones count as well.
    EXPECT_EQ(6u, read->GetOrCreateSharedLightingData().lightmapTextureIDs.size());
}

TEST_F(LightmapSettingsWriterTests, MoreLightmapsThanTheSettingsHoldAreRefused)
{
    DataFolderWriter writer(m_Scratch.Path().c_str());
    LightmapSettingsDef def;
    // One entry above the limit, 65534 against 65533. The entries hold no textures, so their
    // number is the only ground for the refusal, and it comes before the writer is given anything.
    def.lightmaps.resize(size_t(LightmapSettings::kMaxLightmaps) + 1);
    TestLogCapture log;
    EXPECT_EQ(nullptr, AddLightmapSettings(writer, "level0", def));
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_NE(std::string::npos, log.Errors()[0].find("exceed the 65533 lightmaps limit"));
}
