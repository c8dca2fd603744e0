/*
 * Drives a runtime manager through syncs and frames against settings objects of the fixture's own,
 * then checks the atlas records, uploaded bytes, probe output and kit state. A test describes its
 * scene in the mapping inside the lightmap settings, queues matching data in the manager's
 * registry, and calls Sync to turn the two into kit systems or probe sets. The two sides are
 * joined by hash alone, so a placement and its loaded data must use the same number. Frame runs
 * one update and waits for the kit, so a finished pass is normally seen by the manager in the
 * following frame.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Platform/Enlighten/Systems.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Lights/TrelmInputLightFalloffTable.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenModule.h"
#include "Runtime/GI/Enlighten/EnlightenTestSupport.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/RGB9E5.h"
#include "Runtime/SceneManager/SceneRootHooks.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using EnlightenTest::Guid;
    using EnlightenTest::Key;

    // A manager over lightmap settings and graphics settings of its own, with one-point systems
    // (2 × 1 output) placed in 8 × 8 atlases.
    class EnlightenRuntimeManagerTests : public TextureTestFixture
    {
    protected:
        // Both settings objects sit in their manager slots before the manager is built. A usage of
        // 100 on one processor gives 1.0 * 1 = 1 worker thread, whatever machine runs the tests.
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            AllowSampledTextures();
            m_Settings = Make<LightmapSettings>();
            SetManagerBySlot(ManagerContext::kLightmapSettings, m_Settings);
            m_Graphics = Make<GraphicsSettings>();
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Graphics);
            SetUsage(100);
            m_Manager = std::make_unique<EnlightenRuntimeManager>();
            m_Manager->SetProcessorCount(1);
        }
        // The manager goes first, while the settings it works with are still registered. The slots
        // are then cleared so that no later test finds this test's settings in them.
        void TearDown() override
        {
            m_Manager.reset();
            SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
            TextureTestFixture::TearDown();
        }
        EnlightenSceneMapping& Mapping() { return m_Settings->GetEnlightenSceneMapping(); }
        // Writes the same percentage to tiers 0, 1 and 2, so the result does not depend on which
        // tier is active.
        void SetUsage(int32_t usage)
        {
            for (int tier = 0; tier < 3; ++tier)
                m_Graphics->GetTierSettings(tier).realtimeGICPUUsage = usage;
        }
        // firstSystem is an index into m_Systems, not a hash. The atlas's own index is its
        // position in m_SystemAtlases, so the first one added is atlas 0, the default that Place
        // uses.
        void AddAtlas(uint64_t hash, int32_t firstSystem)
        {
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasSize = 8;
            atlas.atlasHash = Key(hash);
            atlas.firstSystemId = firstSystem;
            Mapping().m_SystemAtlases.push_back(atlas);
        }
        // One number r yields both identities of a system: Guid(r) for the input system and Key(r)
        // for its radiosity data. The offsets are in atlas texels; a system at (2, 3) covers the
        // texels (2, 3) and (3, 3).
        void Place(uint64_t r, int32_t x, int32_t y, int32_t atlas = 0)
        {
            EnlightenSystemInformation system;
            system.inputSystemHash = Guid(r);
            system.radiositySystemHash = Key(r);
            system.atlasIndex = atlas;
            system.atlasOffsetX = x;
            system.atlasOffsetY = y;
            Mapping().m_Systems.push_back(system);
        }
        // Only queues the data; the next Sync takes it up. The kit knows the system by the pair (r
        // + 100, r + 107), so system 1 is found in the kit as (101, 108).
        void Load(uint64_t r, int32_t scene = 1)
        {
            m_Manager->GetRegistry().AddPendingRadiosityData(scene, EnlightenTest::MakeOnePointSystem(Key(r), Geo::GeoGuid::Make(r + 100, r + 107)));
        }
        // Passes the mapping as it stands now. A test edits the mapping and syncs again to add or
        // remove systems, as the manager acts on the difference.
        void Sync(int32_t scene = 1) { m_Manager->SyncScene(scene, core::string(), Mapping()); }
        // The scene's light probes: probeCount points, probe set 40 holding two of them from
        // offset, the set listed by the scene mapping.
        LightProbes* UseProbeSet40(LightProbeData& data, int probeCount, int offset)
        {
            LightProbes* probes = Make<LightProbes>();
            data.m_Positions.resize_initialized(probeCount, Vector3f(0, 0, 0));
            LightProbeSetInfo set;
            set.m_Hash = Key(40);
            // With three probes and offset 1 the set covers probes 1 and 2; with two probes and
            // offset 0 it covers both.
            set.m_Offset = offset;
            set.m_Count = 2;
            data.m_ProbeSets.push_back(set);
            // One set of coefficients for each position, and no occlusion entries.
            probes->SetData(data, dynamic_array<SphericalHarmonicsL2>(probeCount, kMemDefault), dynamic_array<LightProbeOcclusion>(kMemDefault));
            m_Settings->SetLightProbes(probes);
            Mapping().m_Probesets.push_back(Key(40));
            return probes;
        }
        // One frame, then the kit's passes are waited for.
        void Frame()
        {
            // The kit is looked up after the update and may be null, since none exists until a
            // scene brings realtime data. The wait leaves the pass queued by this update finished,
            // so tests don't depend on the worker's timing.
            m_Manager->Update();
            if (HLRTManager* kit = m_Manager->FindUpdateManager())
                kit->FlushAndWait();
        }
        // Gives the first record of the map, which is enough for tests with a single atlas, or
        // null once the atlases are gone.
        AtlasTextureRecord* Record()
        {
            AtlasTextureMap& atlases = m_Manager->GetSystems().GetAtlases();
            return atlases.empty() ? nullptr : atlases.begin()->second;
        }

        LightmapSettings* m_Settings = nullptr;
        GraphicsSettings* m_Graphics = nullptr;
        // Held by pointer so that a test can destroy the manager midway and check what is left;
        // TearDown accepts an empty one.
        std::unique_ptr<EnlightenRuntimeManager> m_Manager;
    };
}

TEST_F(EnlightenRuntimeManagerTests, SystemsSharingAnAtlasShareOneRecordReleasedOnlyAfterBothLeftAndAFrameRan)
{
    AddAtlas(900, 0);
    Place(1, 0, 0);
    Place(2, 4, 0);
    Load(1);
    Load(2);
    TestLogCapture log;
    Sync();
    ASSERT_EQ(1u, m_Manager->GetSystems().GetAtlases().size());
    AtlasTextureRecord* record = Record();
    // Each system binds two outputs, irradiance and directionality, so two systems hold 2 * 2 = 4
    // bindings. The first of them came with the record's creation.
    EXPECT_EQ(4, record->bindingCount.load());
    // The ids are copied because the record itself is freed before the last checks on them.
    const int32_t textures[3] = {record->textures[0], record->textures[1], record->textures[2]};
    for (int32_t id : textures)
        EXPECT_NE(nullptr, Object::IDToPointer(id));
    // The atlas's three textures are published to the lightmap settings.
    const dynamic_array<uint32_t>& published = m_Settings->GetOrCreateSharedLightingData().dynamicLightmapTextureIDs;
    ASSERT_EQ(3u, published.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetTextureIDOrDefault(static_cast<Texture2D*>(Object::IDToPointer(textures[i]))), published[i]);

    // System 1 leaves: the record stays bound by system 2.
    Mapping().m_Systems.erase(Mapping().m_Systems.begin());
    // System 2 has moved up to index 0 of the list, so the atlas's first system is again index 0.
    Mapping().m_SystemAtlases[0].firstSystemId = 0;
    Sync();
    // The kit removes a system through a queued command, so its bindings fall when the worker gets
    // to it. The frames also give the manager the chance to release the record, which it must not
    // do while system 2 is bound.
    Frame();
    Frame();
    ASSERT_EQ(record, Record());
    // What is left are the two outputs of system 2.
    EXPECT_EQ(2, record->bindingCount.load());

    // Both gone: the textures outlive the sync and go with the next frame.
    Mapping().m_Systems.clear();
    Mapping().m_SystemAtlases.clear();
    Sync();
    // The sync only unbinds the systems. Destroying textures is left to the frame, so an id read
    // just after a sync still leads to a live texture.
    EXPECT_NE(nullptr, Object::IDToPointer(textures[0]));
    Frame();
    EXPECT_TRUE(m_Manager->GetSystems().GetAtlases().empty());
    for (int32_t id : textures)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    // The radiosity data leaves the registry with its systems, not with the textures.
    EXPECT_EQ(0u, m_Manager->GetRegistry().GetRadiosityDataCount());
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Warnings().empty());
}

// An empty mapping must cost nothing: the kit is created by the first sync that has a system to
// add, and a frame without a kit simply passes.
TEST_F(EnlightenRuntimeManagerTests, AScenesSyncWithoutRealtimeGIStartsNoKit)
{
    Sync();
    m_Manager->Update();
    EXPECT_EQ(nullptr, m_Manager->FindUpdateManager());
    // With no system to wait for, readiness holds trivially.
    EXPECT_TRUE(m_Manager->AreAllSystemsReady());
    AddAtlas(900, 0);
    Place(1, 0, 0);
    Load(1);
    Sync();
    EXPECT_NE(nullptr, m_Manager->GetKitSystem(Key(1))) << "the first system brings the kit";
}

TEST_F(EnlightenRuntimeManagerTests, FramesSolveAndUploadUntilEverySystemIsReady)
{
    AddAtlas(900, 0);
    Place(1, 2, 3);
    Load(1);
    EXPECT_TRUE(m_Manager->AreAllSystemsReady()) << "no realtime GI runs yet";
    Sync();
    // The new system's textures have not been uploaded yet, so the answer turns from true to false
    // at the sync.
    EXPECT_FALSE(m_Manager->AreAllSystemsReady());
    // More than one frame is needed, since a pass is solved after the update that queued it and
    // uploaded by a later one. The limit of five makes a system that stays unready fail the
    // assertion below rather than hang the run.
    for (int frame = 0; frame < 5 && !m_Manager->AreAllSystemsReady(); ++frame)
        Frame();
    ASSERT_TRUE(m_Manager->AreAllSystemsReady());
    EXPECT_GT(m_Manager->GetUpdatePassCount(), 0u);
    EXPECT_GT(m_Manager->GetOutputGeneration(), 0);

    // What the device got for the irradiance is the atlas image the kit wrote into.
    Texture2D* irradiance = m_Manager->GetSystemOutputTexture(Key(1), 0);
    ASSERT_NE(nullptr, irradiance);
    const std::vector<uint8_t>* uploaded = m_Device.GetUploadedLevelBytes(irradiance->GetTextureID());
    ASSERT_NE(nullptr, uploaded);
    // The whole 8 × 8 atlas level is uploaded at four bytes a texel, 256 bytes, though the system
    // fills only two texels of it.
    ASSERT_EQ(size_t(8 * 8 * 4), uploaded->size());
    ImageReference image;
    ASSERT_TRUE(irradiance->GetImageReference(image, 0, 0));
    // Comparing the full level also covers the texels beside the system's rectangle.
    EXPECT_EQ(0, memcmp(uploaded->data(), image.GetImageData(), uploaded->size()));
}

// Deterministic, a frame's pass is solved and uploaded before the frame ends: what a frame shows
// is the same in every run, whatever the worker's timing.
TEST_F(EnlightenRuntimeManagerTests, DeterministicFramesEachSolveAndUploadTheirOwnPass)
{
    // The setting is global, so the destructor switches it off on every way out of the test and
    // later tests run with the ordinary timing.
    struct Deterministic
    {
        Deterministic() { SetDeterministicRealtimeGI(true); }
        ~Deterministic() { SetDeterministicRealtimeGI(false); }
    } deterministic;
    AddAtlas(900, 0);
    Place(1, 2, 3);
    Load(1);
    Sync();
    for (uint64_t frame = 1; frame <= 3; ++frame)
    {
        Frame();
        // Both counters keep step with the frame number, reaching 3 and 3. Were a pass uploaded
        // one frame late, the output generation would lag behind the pass count.
        EXPECT_EQ(frame, m_Manager->GetUpdatePassCount());
        EXPECT_EQ(int64_t(frame), int64_t(m_Manager->GetOutputGeneration()));
    }
}

// A uniform sky of radiance L lights an upward point by irradiance / pi = L: with nothing to
// bounce, every texel of the system's rectangle in the published atlas is L in RGB9E5 (the
// engine's packing).
TEST_F(EnlightenRuntimeManagerTests, TheEnvironmentReachesThePublishedAtlasTexelsThroughTheFrames)
{
    AddAtlas(900, 0);
    Place(1, 2, 3);
    Load(1);
    Sync();
    const float sky[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Six faces of 8 × 8 texels with four floats each, 1536 floats in all.
    std::vector<float> cube(6 * 8 * 8 * 4);
    // i % 4 selects the channel, so each texel of each face gets the same four values and the sky
    // is uniform.
    for (size_t i = 0; i < cube.size(); ++i)
        cube[i] = sky[i % 4];
    ASSERT_TRUE(m_Manager->SetEnvironmentData(cube.data(), cube.size()));
    for (int frame = 0; frame < 5 && !m_Manager->AreAllSystemsReady(); ++frame)
        Frame();
    ASSERT_TRUE(m_Manager->AreAllSystemsReady());
    Frame();   // the passes after the environment arrived are uploaded too

    const dynamic_array<uint32_t>& published = m_Settings->GetOrCreateSharedLightingData().dynamicLightmapTextureIDs;
    ASSERT_EQ(3u, published.size());
    Texture2D* irradiance = m_Manager->GetSystemOutputTexture(Key(1), 0);
    ASSERT_NE(nullptr, irradiance);
    EXPECT_EQ(GetTextureIDOrDefault(irradiance), published[0]);
    const std::vector<uint8_t>* uploaded = m_Device.GetUploadedLevelBytes(irradiance->GetTextureID());
    ASSERT_NE(nullptr, uploaded);
    // RGB9E5 has no alpha, so the sky's fourth value plays no part in the result.
    const uint32_t expected = PackRGB9E5(sky[0], sky[1], sky[2]);
    // The system sits at (2, 3) and is two texels wide and one high: x runs over 2 and 3 in row 3.
    // For x = 2 the byte offset is (3 * 8 + 2) * 4 = 104.
    for (int x = 2; x < 4; ++x)
    {
        uint32_t texel;
        // Copied bytewise, as a byte buffer may not be read through a uint32_t pointer.
        memcpy(&texel, uploaded->data() + (3 * 8 + x) * 4, sizeof(texel));
        EXPECT_EQ(expected, texel) << x;
    }
    uint32_t outside;
    // Texel (4, 3), at byte 112, is the first one to the right of the rectangle.
    memcpy(&outside, uploaded->data() + (3 * 8 + 4) * 4, sizeof(outside));
    EXPECT_EQ(0u, outside) << "beside the system's rectangle nothing is written";
}

// While a load is pending, a frame must leave the pass count, the output generation and the upload
// flags as they are, and still recompute whether all systems are ready.
TEST_F(EnlightenRuntimeManagerTests, WhileASceneLoadHoldsFramesNeitherSolveNorUploadButRefreshReadiness)
{
    AddAtlas(900, 0);
    Place(1, 0, 0);
    Load(1);
    Sync();
    for (int frame = 0; frame < 5 && !m_Manager->AreAllSystemsReady(); ++frame)
        Frame();
    ASSERT_TRUE(m_Manager->AreAllSystemsReady());

    m_Manager->SceneLoadStarted();
    const uint64_t passes = m_Manager->GetUpdatePassCount();
    const int32_t outputs = m_Manager->GetOutputGeneration();
    // Set by hand, as if a pass had written the irradiance. An upload would clear it, so the flag
    // shows whether the held frames uploaded anything.
    Record()->needsUpload[0] = 1;
    Frame();
    Frame();
    EXPECT_EQ(passes, m_Manager->GetUpdatePassCount());
    EXPECT_EQ(outputs, m_Manager->GetOutputGeneration());
    EXPECT_EQ(1, Record()->needsUpload[0].load()) << "nothing uploaded";
    EXPECT_FALSE(m_Manager->AreAllSystemsReady()) << "the readiness still follows the textures";

    // The scene's data arrives: the hold ends and the next frame uploads again.
    m_Manager->RegisterSceneData(2, core::string(), *Make<LightmapSettings>());
    EXPECT_FALSE(m_Manager->IsDataPending());
    Frame();
    // Both halves of a frame are back: a new pass was solved, and the flag set by hand was cleared
    // by an upload.
    EXPECT_GT(m_Manager->GetUpdatePassCount(), passes);
    EXPECT_EQ(0, Record()->needsUpload[0].load());

    // A scene without GI data registers none: its load's end lets the frames go on, and every
    // system renders its albedo again with the environment sent anew.
    m_Manager->SceneLoadStarted();
    // Emptied first, so that finding the system in it afterwards proves that the load's end queued
    // it.
    m_Manager->GetSystems().GetAlbedoRenderQueue().Clear();
    m_Manager->OnSceneLoaded(3);
    EXPECT_FALSE(m_Manager->IsDataPending());
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoRenderQueue().Contains(Guid(1)));
    EXPECT_EQ(~uint64_t(0), m_Manager->GetEnvironmentHash().first);
}

// The worker count is fixed when the kit is created, so a new count means a new kit and all
// systems added to it anew. Here 50% of 4 processors gives 2 threads, and 150% is clamped to 100%
// and gives 4.
TEST_F(EnlightenRuntimeManagerTests, AThreadCountChangeRecreatesTheKitAndAddsEverySystemAgainForItsAlbedo)
{
    m_Manager->SetProcessorCount(4);
    SetUsage(50);
    AddAtlas(900, 0);
    Place(1, 0, 0);
    Load(1);
    Sync();
    EXPECT_EQ(2, m_Manager->GetWorkerThreadCount());
    HLRTManager* first = m_Manager->GetUpdateManager();
    // Emptied so that the check after the re-creation sees only what the new kit's systems queued.
    m_Manager->GetSystems().GetAlbedoRenderQueue().Clear();
    Frame();
    EXPECT_EQ(first, m_Manager->GetUpdateManager()) << "nothing changed";

    // A held frame stops right after the re-creation, before its albedo renders run.
    SetUsage(150);
    m_Manager->SceneLoadStarted();
    Frame();
    EXPECT_EQ(4, m_Manager->GetWorkerThreadCount());
    // The new kit may lie at the address of the old one, so the checks look at what it holds
    // rather than compare it with first.
    HLRTManager* second = m_Manager->GetUpdateManager();
    ASSERT_NE(nullptr, second);
    EXPECT_NE(nullptr, second->FindSystem(Geo::GeoGuid::Make(101, 108)));
    // The queue is keyed by the hash form of the kit's GUID: Guid(1) here and the pair (101, 108)
    // above name the same system.
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoRenderQueue().Contains(Guid(1)));
    EXPECT_EQ(2, m_Manager->GetWorkerProperties().m_Version) << "the new kit got the worker properties";
    // Two outputs of one system. Bindings left over from the old kit's system would make it 4.
    EXPECT_EQ(2, Record()->bindingCount.load()) << "the old system's bindings are back";
}

// System 5 is placed but its data is not loaded, so adding it fails and atlas 900 has no textures.
// Publishing must still fill its slots.
TEST_F(EnlightenRuntimeManagerTests, PublishingWarnsOfAnAtlasWithoutItsIrradianceAndPublishesTheDefault)
{
    AddAtlas(900, 0);
    AddAtlas(901, 7);   // names no system
    Place(5, 0, 0);
    TestLogCapture log;
    Sync();
    // Only atlas 900 warns. Atlas 901 points at index 7 of a one-entry list, so there is no system
    // for a message to name.
    ASSERT_EQ(1u, log.Warnings().size());
    EXPECT_NE(std::string::npos, log.Warnings()[0].find("GI output for inputsystem: " + std::string(Guid(5).ToString().c_str()) + " (" + std::string(Key(5).ToString().c_str()) + ") is missing."));
    ASSERT_EQ(1u, log.Errors().size()) << "the system's data is missing";
    const dynamic_array<uint32_t>& published = m_Settings->GetOrCreateSharedLightingData().dynamicLightmapTextureIDs;
    // Three textures for each of the two atlases. Leaving slots out for a missing atlas would
    // shift the indices of the atlases after it.
    ASSERT_EQ(6u, published.size());
    for (uint32_t id : published)
        EXPECT_EQ(GetTextureIDOrDefault(nullptr), id);
}

TEST_F(EnlightenRuntimeManagerTests, ProbeSetsWriteTheirSliceOfTheOutputTheLightProbesReadWhenTheCountsMatch)
{
    LightProbeData data;
    LightProbes* probes = UseProbeSet40(data, 3, 1);
    m_Manager->GetRegistry().AddPendingProbeSetData(1, EnlightenTest::MakeProbeSet(Key(40), Geo::GeoGuid::Make(140, 147), 2));
    // Counts the notifications through the callback's user pointer, because a lambda that captures
    // can't be turned into a plain function pointer.
    int changes = 0;
    auto counter = [](const void* count) { ++*static_cast<int*>(const_cast<void*>(count)); };
    GlobalCallbacks::Get().LightProbesChanged().Register(counter, &changes);
    TestLogCapture log;
    Sync();
    EXPECT_TRUE(log.Errors().empty());
    // The output has room for all three probes of the scene, not just the two of the set.
    ASSERT_EQ(3u, m_Manager->GetProbeSets().GetOutput().size());
    // The probes read the manager's array in place: the pointers are equal, nothing is copied. The
    // manager must therefore take the pointer back before the array goes.
    EXPECT_EQ(reinterpret_cast<const SphericalHarmonicsL2*>(m_Manager->GetProbeSets().GetOutput().data()), probes->GetAdditionalCoefficients());
    EXPECT_EQ(1, changes);
    Enlighten::BaseProbeSet* kitSet = m_Manager->GetKitProbeSet(Key(40));
    ASSERT_NE(nullptr, kitSet);
    // Maps the kit's GUID back to the hash of the stored data, here 140 to 40.
    EXPECT_EQ(Key(40), m_Manager->FindRadiosityHash(Key(140)));
    // The first frame solves the probes; the second sees the finished pass and notifies.
    Frame();
    Frame();
    EXPECT_GT(kitSet->GetUpdateCount(), 0);
    EXPECT_GE(changes, 2) << "a pass that wrote the probes tells their listeners";

    // New probes of another count under the same set: the output keeps the set's slice and
    // the probes get nothing.
    LightProbes* more = Make<LightProbes>();
    // data still lists set 40, so the probe count, 5 against 3, is the only thing that changed.
    data.m_Positions.resize_initialized(5, Vector3f(0, 0, 0));
    more->SetData(data, dynamic_array<SphericalHarmonicsL2>(5, kMemDefault), dynamic_array<LightProbeOcclusion>(kMemDefault));
    m_Settings->SetLightProbes(more);
    Sync();
    EXPECT_EQ(3u, m_Manager->GetProbeSets().GetOutput().size());
    // Five probes reading an output of three entries would run past its end, so they are left
    // without one.
    EXPECT_EQ(nullptr, more->GetAdditionalCoefficients());
    EXPECT_EQ(kitSet, m_Manager->GetKitProbeSet(Key(40)));

    // The output array goes with the manager, so probes still pointing into it would be left with
    // a dangling pointer.
    m_Manager.reset();
    EXPECT_EQ(nullptr, more->GetAdditionalCoefficients());
    // The function and user pointer must match those registered. Left in place, the callback would
    // later write to a local variable that is gone.
    GlobalCallbacks::Get().LightProbesChanged().Unregister(counter, &changes);
}

// Stored data the light probes and the kit disagree on: a set whose core has more probes than
// its slice of the output holds is refused rather than written past the array.
TEST_F(EnlightenRuntimeManagerTests, AProbeSetLongerThanItsSliceIsRefused)
{
    LightProbeData data;
    UseProbeSet40(data, 3, 1);
    // The core has three probes but the slice starts at 1 and holds two: writing them would touch
    // entries 1 to 3 of a three-entry output.
    m_Manager->GetRegistry().AddPendingProbeSetData(1, EnlightenTest::MakeProbeSet(Key(40), Geo::GeoGuid::Make(140, 147), 3));
    TestLogCapture log;
    Sync();
    // Each difference of the sync tries again (the registry's and the mapping's).
    ASSERT_FALSE(log.Errors().empty());
    for (const std::string& error : log.Errors())
        EXPECT_NE(std::string::npos, error.find("Error adding Enlighten probe set: Failed to allocate probe set " + std::string(Key(140).ToString().c_str()) + "."));
    // Neither the kit nor the manager's own list may keep a refused set.
    EXPECT_EQ(nullptr, m_Manager->GetKitProbeSet(Key(40)));
    EXPECT_TRUE(m_Manager->GetProbeSets().GetEntries().empty());
}

TEST_F(EnlightenRuntimeManagerTests, TheSceneDataFolderIsBesideTheSceneUnderGIAndNeedsSystemsOrProbeSets)
{
    TrelmScene* scene = TrelmScene::Create(kMemDefault, "Assets/Scenes/Lit.trelm", "", GUID(), -1);
    // Static because the hook is a plain function pointer, so its lambda can't capture the local
    // scene.
    static TrelmScene* s_Scene;
    s_Scene = scene;
    const SceneRootHooks saved = GetSceneRootHooks();
    SceneRootHooks hooks = saved;
    hooks.sceneByHandle = [](int32_t handle) { return handle == s_Scene->GetHandle() ? s_Scene : nullptr; };
    SetSceneRootHooks(hooks);
    core::string folder;
    EXPECT_FALSE(m_Manager->LoadSceneData(scene->GetHandle(), *m_Settings, folder)) << "an empty mapping";
    // One placed system is enough; its radiosity data need not be loaded.
    Place(1, 0, 0);
    EXPECT_TRUE(m_Manager->LoadSceneData(scene->GetHandle(), *m_Settings, folder));
    // The folder is the scene's directory, then GI, then the scene's file name without its
    // extension.
    EXPECT_EQ("Assets/Scenes/GI/Lit", std::string(folder.c_str()));
    // The mapping is no longer empty, so the unknown handle alone causes this refusal.
    EXPECT_FALSE(m_Manager->LoadSceneData(scene->GetHandle() + 1, *m_Settings, folder)) << "no such scene";
    // The saved hooks are put back before the scene is released, so that no lookup can return a
    // released scene. The checks above are EXPECTs, which don't leave the test early.
    SetSceneRootHooks(saved);
    TrelmScene::Release(scene);
}

TEST_F(EnlightenRuntimeManagerTests, DestroyingTheManagerWithAPassInFlightLeavesNothingBehind)
{
    AddAtlas(900, 0);
    for (uint64_t r = 1; r <= 4; ++r)
    {
        // The x offsets are 0, 2, 4 and 6, so four systems of width 2 exactly fill the first row
        // of the atlas.
        Place(r, int32_t(r) * 2 - 2, 0);
        Load(r);
    }
    TestLogCapture log;
    Sync();
    int32_t irradiance = Record()->textures[0];
    m_Manager->Update();   // a pass queued, not waited for
    m_Manager.reset();
    EXPECT_EQ(nullptr, Object::IDToPointer(irradiance));
    // A record still bound when the manager releases it logs an error, so an empty log shows that
    // the kit gave back its bindings first.
    EXPECT_TRUE(log.Errors().empty());
}

// A key depends on the system, the kind of texture and a generation of that kind. Users can
// compare keys to see whether a texture changed, and a new lighting output must not make the
// albedo look changed.
TEST_F(EnlightenRuntimeManagerTests, SystemTextureKeysFollowTheGenerationOfTheirKind)
{
    const Hash128 albedo = m_Manager->ComputeSystemTextureKey(Guid(1), 1);
    const Hash128 irradiance = m_Manager->ComputeSystemTextureKey(Guid(1), 3);
    EXPECT_NE(albedo, irradiance);
    EXPECT_NE(irradiance, m_Manager->ComputeSystemTextureKey(Guid(2), 3));
    EXPECT_EQ(irradiance, m_Manager->ComputeSystemTextureKey(Guid(1), 3));
    AddAtlas(900, 0);
    Place(1, 0, 0);
    Load(1);
    Sync();
    // Stops at the first upload, which raises the output generation from 0.
    for (int frame = 0; frame < 5 && m_Manager->GetOutputGeneration() == 0; ++frame)
        Frame();
    ASSERT_GT(m_Manager->GetOutputGeneration(), 0);
    EXPECT_NE(irradiance, m_Manager->ComputeSystemTextureKey(Guid(1), 3)) << "a new output";
    EXPECT_EQ(albedo, m_Manager->ComputeSystemTextureKey(Guid(1), 1)) << "the albedo did not change";
}

// The module's start publishes the manager to the engine; the player's quit ends it, also when a
// callback of the manager's own shuts the module down from inside its frame.
TEST_F(EnlightenRuntimeManagerTests, TheModuleStartsOnceAndShutsDownAtQuitAndFromInsideItsCallbacks)
{
    m_Manager.reset();
    // The module builds its own manager, with no processor count set by the fixture. A usage of 0
    // gives one worker thread on any machine.
    SetUsage(0);
    StartEnlightenModule();
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    ASSERT_NE(nullptr, manager);
    StartEnlightenModule();
    EXPECT_EQ(manager, GetEnlightenRuntimeManager());
    // The manager has several base classes, whose parts may lie at different addresses, so each
    // comparison casts to the published base first.
    EXPECT_EQ(static_cast<IEnlighten*>(manager), GetIEnlighten());
    EXPECT_EQ(static_cast<RealtimeGIFalloffSource*>(manager), GetRealtimeGIFalloffSource());
    TrelmInputLightFalloffTable* table = manager->GetDefaultFalloffTable();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(0.0f, table->GetValues()[0]);
    EXPECT_EQ(1.0f, table->GetValues()[15]);
    GlobalCallbacks::Get().BeforePlayerQuit().Invoke();
    EXPECT_EQ(nullptr, GetEnlightenRuntimeManager());
    EXPECT_EQ(nullptr, GetIEnlighten());
    EXPECT_EQ(nullptr, GetRealtimeGIFalloffSource());

    // Probes changing under the manager's sync, its scene-load end (which goes on after the
    // sync) and its frame shut the module down.
    LightProbeData data;
    UseProbeSet40(data, 2, 0);
    auto shutdown = [] { ShutdownEnlightenModule(); };
    enum Where { kSync, kSceneLoaded, kFrame };
    for (Where where : {kSync, kSceneLoaded, kFrame})
    {
        SCOPED_TRACE(where == kFrame ? "in the frame" : where == kSync ? "in the sync" : "in the scene's load");
        StartEnlightenModule();
        manager = GetEnlightenRuntimeManager();
        // Queued anew on each turn, as the previous registry went with its manager.
        manager->GetRegistry().AddPendingProbeSetData(1, EnlightenTest::MakeProbeSet(Key(40), Geo::GeoGuid::Make(140, 147), 2));
        // This sync notifies the listeners too, so it must come before the shutdown callback is
        // registered; otherwise the manager would end here and not in its frame.
        if (where == kFrame)
            manager->SyncScene(1, core::string(), Mapping());
        GlobalCallbacks::Get().LightProbesChanged().Register(shutdown);
        if (where == kFrame)
        {
            // The global is read again at each step, because manager dangles as soon as an update
            // has shut the module down.
            for (int frame = 0; frame < 10 && GetEnlightenRuntimeManager() != nullptr; ++frame)
            {
                GetEnlightenRuntimeManager()->Update();
                if (EnlightenRuntimeManager* live = GetEnlightenRuntimeManager())
                    live->FindUpdateManager()->FlushAndWait();
            }
        }
        else if (where == kSceneLoaded)
            manager->OnSceneLoaded(1);
        else
            manager->SyncScene(1, core::string(), Mapping());
        // Removed before the next turn, whose preparing sync must not trigger it.
        GlobalCallbacks::Get().LightProbesChanged().Unregister(shutdown);
        EXPECT_EQ(nullptr, GetEnlightenRuntimeManager());
        // A second shutdown must do nothing when the module has ended, and it ends a module that
        // outlived a failed check, so the next turn starts afresh.
        ShutdownEnlightenModule();
    }
}
