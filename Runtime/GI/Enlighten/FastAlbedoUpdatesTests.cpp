#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/Materials.h"
#include "Platform/Enlighten/Systems.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/KitGuid.h"
#include "Runtime/GI/GIFilesTestSupport.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
    constexpr int32_t kRenderer = 4242;

    // The file tests' two-point system (its GUID is its hash, its material (1, 1)) loaded from
    // its files, placed in an 8 × 8 atlas and drawn by renderer 4242.
    class FastAlbedoUpdatesTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            CreateFileSystem();
            AllowSampledTextures();
            m_Settings = Make<LightmapSettings>();
            SetManagerBySlot(ManagerContext::kLightmapSettings, m_Settings);
            m_Manager = std::make_unique<EnlightenRuntimeManager>();
            m_Manager->SetProcessorCount(1);
            EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasSize = 8;
            atlas.atlasHash = GIFilesTest::MakeHash(0x90, 0);
            mapping.m_SystemAtlases.push_back(atlas);
            EnlightenSystemInformation system;
            system.inputSystemHash = m_System;
            system.radiositySystemHash = m_System;
            system.rendererSize = 1;
            mapping.m_Systems.push_back(system);
            EnlightenRendererInformation renderer;
            renderer.renderer = PPtr<Object>(kRenderer);
            renderer.instanceHash = KitGuidToHash(Geo::GeoGuid::Make(1, 1));
            mapping.m_Renderers.push_back(renderer);
            mapping.RebuildRendererIndex();

            GIFilesTest::WriteSystemFiles(m_Scratch / "Data", m_System);
            RadiosityData data;
            data.Clear();
            ASSERT_TRUE(LoadRadiosityDataFiles(core::string((m_Scratch / "Data").c_str()), m_System, data));
            data.m_SystemHash = m_System;
            m_Manager->GetRegistry().AddPendingRadiosityData(1, data);
            m_Manager->SyncScene(1, core::string(), mapping);
            ASSERT_NE(nullptr, m_Manager->GetKitSystem(m_System));
        }
        void TearDown() override
        {
            m_Manager.reset();
            SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
            ReleaseFileSystem();
            TextureTestFixture::TearDown();
        }

        ScratchFolder m_Scratch;
        const Hash128 m_System = GIFilesTest::MakeHash(0x3a, 0x07);
        LightmapSettings* m_Settings = nullptr;
        std::unique_ptr<EnlightenRuntimeManager> m_Manager;
    };
}

TEST_F(FastAlbedoUpdatesTests, AnEmissionColourReachesTheKitLinearAndQueuesItsSystemsApply)
{
    RadiosityData* data = m_Manager->GetRegistry().FindRadiosityData(m_System);
    ASSERT_NE(nullptr, data);
    ASSERT_TRUE(SetRendererEmissiveColorFast(*m_Manager, kRenderer, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.7f)));
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoApplyQueue().Contains(m_System));
    const Enlighten::PointColour* colours = Enlighten::GetPointColours(data->GetEmissiveBuffer()->header);
    for (int point = 0; point < 2; ++point)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(0.2140411f, colours[point].rgb[c], 1e-5f) << point << " " << c;
    EXPECT_FALSE(SetRendererEmissiveColorFast(*m_Manager, kRenderer + 1, ColorRGBAf(1, 1, 1, 1))) << "a renderer of no system";
}

TEST_F(FastAlbedoUpdatesTests, AppliedBuffersReachTheSystemAndTheQueueEmpties)
{
    m_Manager->GetSystems().GetAlbedoApplyQueue().Add(m_System);
    TestLogCapture log;
    ApplyAlbedoQueue(*m_Manager, 8);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoApplyQueue().empty());
    m_Manager->FindUpdateManager()->FlushAndWait();
    Enlighten::CpuSystem* system = m_Manager->GetKitSystem(m_System);
    ASSERT_NE(nullptr, system);
    EXPECT_NE(0u, system->GetChangeFlags() & Enlighten::kAlbedoChanged);
}

// The entry ahead of a live system in the queue: reported each frame, it stays queued while the
// system behind it is applied in the first frame.
TEST_F(FastAlbedoUpdatesTests, AnEntryWhoseDataIsGoneIsReportedOnceAFrameAndHoldsNoEntryBehindIt)
{
    const Hash128 gone = GIFilesTest::MakeHash(0x01, 0x01);
    SortedHashArray<>& queue = m_Manager->GetSystems().GetAlbedoApplyQueue();
    queue.Add(m_System);
    queue.Add(gone);
    queue.Sort();
    ASSERT_EQ(gone, queue[0]);
    TestLogCapture log;
    ApplyAlbedoQueue(*m_Manager, 1000);
    EXPECT_FALSE(queue.Contains(m_System)) << "applied behind the failing entry";
    m_Manager->FindUpdateManager()->FlushAndWait();
    EXPECT_NE(0u, m_Manager->GetKitSystem(m_System)->GetChangeFlags() & Enlighten::kAlbedoChanged);
    for (int frame = 1; frame < 3; ++frame)
        ApplyAlbedoQueue(*m_Manager, 1000);
    ASSERT_EQ(6u, log.Errors().size()) << "each frame: the missing data, then the failed update";
    EXPECT_NE(std::string::npos, log.Errors()[0].find("Failed to apply albedo. SystemCoreData"));
    EXPECT_NE(std::string::npos, log.Errors()[1].find("Failed to issue albedo update."));
    EXPECT_TRUE(queue.Contains(gone));
}

TEST_F(FastAlbedoUpdatesTests, TheDebugViewStartsEmptyAndStepsAroundTheRendererList)
{
    GIDebugViewRecord record;
    DrawGIDebugView(record, m_Manager.get(), 0.0);
    EXPECT_EQ(nullptr, record.texture) << "no renderer: nothing drawn";

    dynamic_array<GIDebugRenderer> renderers(kMemTempAlloc);
    BuildGIDebugRendererList(renderers);
    ASSERT_EQ(1u, renderers.size());
    EXPECT_EQ(kRenderer, renderers[0].renderer);
    EXPECT_EQ(m_System, renderers[0].systemGuid);

    renderers.clear();
    for (int i = 0; i < 3; ++i)
        renderers.push_back({0, Hash128()});
    record.index = 2;
    SelectNextGIDebugRenderer(record, 1, renderers);
    EXPECT_EQ(0, record.index);
    SelectNextGIDebugRenderer(record, -1, renderers);
    EXPECT_EQ(2, record.index);
    SelectNextGIDebugRenderer(record, 7, renderers);
    EXPECT_EQ(0, record.index);
    EXPECT_EQ(0, record.renderer) << "the entries name no live renderer";
}
