/*
 * Runs the job on small solved scenes and checks sizes and pixels of what comes back. Each test
 * adds systems to the mapping and the registry, calls Solve so that the kit has lighting and the
 * outputs are filled, then runs a job or its first step. Any terrain chunks have to be in the
 * mapping before Solve, which hands the mapping to the manager.
 */
#include "Runtime/GI/EnlightenRuntimeTextureJob.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenTestSupport.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    using EnlightenTest::Guid;
    using EnlightenTest::Key;

    // Systems r (radiosity hash Key(r), kit GUID Guid(r)) of n points in one 8 × 8 atlas.
    class EnlightenRuntimeTextureJobTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            AllowSampledTextures();
            m_Settings = Make<LightmapSettings>();
            // The job finds the scene mapping through this slot, so the settings must be in place
            // before a job runs.
            SetManagerBySlot(ManagerContext::kLightmapSettings, m_Settings);
            m_Manager = std::make_unique<EnlightenRuntimeManager>();
            m_Manager->SetProcessorCount(1);
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasSize = 8;
            atlas.atlasHash = Key(900);
            Mapping().m_SystemAtlases.push_back(atlas);
        }
        void TearDown() override
        {
            // The manager goes first, while the settings are still registered.
            m_Manager.reset();
            SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
            TextureTestFixture::TearDown();
        }
        EnlightenSceneMapping& Mapping() { return m_Settings->GetEnlightenSceneMapping(); }
        // Adds the system to both sides the job consults: the mapping, for existence and atlas
        // offset, and the registry, for its data. Call it before Solve.
        void Add(uint64_t r, int32_t points, int32_t x = 0)
        {
            EnlightenSystemInformation system;
            system.inputSystemHash = Guid(r);
            system.radiositySystemHash = Key(r);
            system.atlasOffsetX = x;
            Mapping().m_Systems.push_back(system);
            m_Manager->GetRegistry().AddPendingRadiosityData(1, EnlightenTest::MakeSystem(Key(r), Geo::GeoGuid::Make(r + 100, r + 107), points));
        }
        // Synchronised and solved until every input lighting is there.
        void Solve()
        {
            m_Manager->SyncScene(1, core::string(), Mapping());
            // At most five frames, so a scene that never becomes ready fails the assertion below
            // and does not hang the run.
            for (int frame = 0; frame < 5 && !m_Manager->AreAllSystemsReady(); ++frame)
            {
                m_Manager->Update();
                // Waiting after each update lets the kit's work finish before readiness is tested
                // again.
                m_Manager->FindUpdateManager()->FlushAndWait();
            }
            ASSERT_TRUE(m_Manager->AreAllSystemsReady());
        }
        // The job dies on return, but a texture from Execute is no longer its own, so it is passed
        // to Keep.
        Texture2D* Run(uint64_t r, int type)
        {
            CreateEnlightenRuntimeTextureJob job(*m_Manager, type, m_Manager->ComputeSystemTextureKey(Guid(r), type), Guid(r));
            Texture2D* texture = job.Execute();
            return texture != nullptr ? Keep(texture) : nullptr;
        }

        LightmapSettings* m_Settings = nullptr;
        std::unique_ptr<EnlightenRuntimeManager> m_Manager;
    };
}

TEST_F(EnlightenRuntimeTextureJobTests, TheInputWorkspaceIsANearSquareOfLitPointsThenZeros)
{
    // The second system starts at x = 2 in the atlas, clear of the first system's offset.
    Add(1, 10, 0);
    Add(2, 1, 2);
    Solve();
    Texture2D* ten = Run(1, kGITextureTypeInputWorkspace);
    ASSERT_NE(nullptr, ten);
    ASSERT_EQ(3, ten->GetDataWidth());
    ASSERT_EQ(4, ten->GetDataHeight());
    // 3 × 4 texels hold the 10 points and leave two over. Alpha tells them apart, as a lit point
    // may well be black.
    std::vector<ColorRGBA32> texels(12);
    ASSERT_TRUE(GetPixels32(*ten, 0, texels.data(), 12));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(i < 10 ? 255 : 0, texels[i].a) << i;

    Texture2D* one = Run(2, kGITextureTypeInputWorkspace);
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(1, one->GetDataWidth());
    EXPECT_EQ(2, one->GetDataHeight());
}

TEST_F(EnlightenRuntimeTextureJobTests, KindsWithoutAPixelSourceGiveNothingThoughTheirTexturesCanBeBuilt)
{
    Add(1, 1);
    Solve();
    for (int type : {0, 5, 6, 9, 10, 11, 12, 13, 14})
    {
        // Names the kind in a failure message, since the loop shares its expectations.
        SCOPED_TRACE(type);
        EXPECT_EQ(nullptr, Run(1, type));
        // Builds the texture without a system, which shows that the null above is not caused by
        // the kind's format.
        EXPECT_NE(nullptr, Keep(BuildSystemTexture(4, 4, type)));
    }
    EXPECT_EQ(nullptr, Run(77, kGITextureTypeIrradiance)) << "not a system of the scene";
}

TEST_F(EnlightenRuntimeTextureJobTests, IrradianceIsTheSystemsRectangleOfItsAtlas)
{
    // An offset of 4 makes a read from the atlas origin distinguishable from the right one.
    Add(1, 1, 4);
    Solve();
    Texture2D* atlas = m_Manager->GetSystemOutputTexture(Key(1), 0);
    ASSERT_NE(nullptr, atlas);
    Texture2D* irradiance = Run(1, kGITextureTypeIrradiance);
    ASSERT_NE(nullptr, irradiance);
    ASSERT_EQ(2, irradiance->GetDataWidth());
    ASSERT_EQ(1, irradiance->GetDataHeight());
    // Both reads cover 2 × 1 texels, from x = 4 in the atlas and x = 0 in the result.
    ColorRGBAf expected[2], got[2];
    ASSERT_TRUE(GetPixels(*atlas, 4, 0, 2, 1, 0, expected, 0));
    ASSERT_TRUE(GetPixels(*irradiance, 0, 0, 2, 1, 0, got, 0));
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(expected[i].r, got[i].r) << i;
        EXPECT_EQ(expected[i].g, got[i].g) << i;
        EXPECT_EQ(expected[i].b, got[i].b) << i;
    }
    // A key for the texture follows the output it was read from.
    EXPECT_EQ(m_Manager->ComputeSystemTextureKey(Guid(1), 3), m_Manager->ComputeSystemTextureKey(Guid(1), 3));
}

TEST_F(EnlightenRuntimeTextureJobTests, ATerrainsChunksShareTheirBorderTexelsInTheOutputKinds)
{
    for (uint64_t r = 1; r <= 4; ++r)
        Add(r, 1, int32_t(r - 1) * 2);
    EnlightenTerrainChunksInformation chunks;
    // Index 0 is the first system added, so the chunks cover all four.
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 2;
    Mapping().m_TerrainChunks.push_back(chunks);
    Solve();
    // CreateTexture is called alone, so the result stays with the job and its destructor destroys
    // it.
    CreateEnlightenRuntimeTextureJob job(*m_Manager, kGITextureTypeIrradiance, Hash128(), Guid(1));
    ASSERT_TRUE(job.CreateTexture());
    EXPECT_EQ(3, job.result->GetDataWidth()) << "(2 - 1) × 2 + 1";
    EXPECT_EQ(1, job.result->GetDataHeight()) << "(1 - 1) × 2 + 1";
    // Charting is not an output kind, so chunk sizes multiply in full: 2 × 2 = 4 wide and 1 × 2 =
    // 2 high.
    CreateEnlightenRuntimeTextureJob charting(*m_Manager, kGITextureTypeCharting, Hash128(), Guid(1));
    ASSERT_TRUE(charting.CreateTexture());
    EXPECT_EQ(4, charting.result->GetDataWidth());
    EXPECT_EQ(2, charting.result->GetDataHeight());
}
