/*
 * Drives the set difference between wanted systems and systems in the kit through a real kit
 * manager, one sync at a time. A test first places a system in the mapping and loads its data, two
 * separate steps so that either can be left out or made to fail, and then syncs to a list of
 * radiosity hashes. The maps of EnlightenSystems change within the sync, but the kit destroys its
 * objects later on its own queue, so binding counts are checked only after a flush and an update.
 */
#include "Runtime/GI/Enlighten/EnlightenSystems.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenTestSupport.h"
#include "Runtime/GI/Enlighten/GIDataRepository.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    // The second half is v + 7 so that a key equals the GUID built from the same numbers: for r =
    // 1 the kit GUID Make(101, 108) in Load is the pair of RadiosityKey(101).
    Hash128 RadiosityKey(uint64_t v) { Hash128 h; h.first = v; h.second = v + 7; return h; }

    // One-point systems with a 2 × 1 output in an 8 × 8 atlas; radiosity hash r, kit GUID r + 100.
    class EnlightenSystemsTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            AllowSampledTextures();
            m_Group = HLRTThreadGroup::Create(1);
            Enlighten::UpdateManagerProperties properties;
            properties.m_ThreadGroup = m_Group;
            m_Kit = HLRTManager::Create(properties);
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasSize = 8;
            atlas.atlasHash = RadiosityKey(900);
            m_Mapping.m_SystemAtlases.push_back(atlas);
        }
        void TearDown() override
        {
            // An empty wanted list makes each system still in the kit unwanted. The flush after it
            // lets the queued removals run before the kit is released.
            SortedHashArray<> none;
            m_Systems->UpdateSystems(*m_Kit, none, m_Mapping, true);
            m_Kit->FlushAndWait();
            m_Kit->Release();   // destroys the systems before their atlases go
            // The kit was created with this group, so the group is let go only after the kit.
            m_Group->Release();
            m_Systems.reset();
            // Takes the data of systems that were loaded but never got into the kit. Hashes whose
            // data a sync or a test already removed come by here a second time.
            for (const Hash128& hash : m_Loaded)
                m_Registry.RemoveRadiosityData(hash);
            TextureTestFixture::TearDown();
        }
        // Adds only the mapping entry, no data. The input hash r + 100 is also the kit GUID that
        // Load gives the system.
        void Place(uint64_t r, int32_t x, int32_t y)
        {
            EnlightenSystemInformation system;
            system.inputSystemHash = RadiosityKey(r + 100);
            system.radiositySystemHash = RadiosityKey(r);
            system.atlasOffsetX = x;
            system.atlasOffsetY = y;
            m_Mapping.m_Systems.push_back(system);
        }
        // Loads system r into the registry; badCore gives it texel weights no solution space takes.
        void Load(uint64_t r, bool badCore = false)
        {
            const RadiosityData data = EnlightenTest::MakeOnePointSystem(RadiosityKey(r), Geo::GeoGuid::Make(r + 100, r + 107), badCore);
            m_Registry.AddPendingRadiosityData(1, data);
            // The data is only pending until this commit, which has to name the same first
            // argument as the add.
            m_Registry.CommitPendingData(1);
            m_Loaded.push_back(RadiosityKey(r));
        }
        void Sync(std::initializer_list<uint64_t> wanted, bool removeData = true)
        {
            SortedHashArray<> hashes;
            for (uint64_t r : wanted)
                hashes.Add(RadiosityKey(r));
            m_Systems->UpdateSystems(*m_Kit, hashes, m_Mapping, removeData);
        }
        // The tests use a single atlas, so the first record is the only one; null as long as no
        // atlas has been made.
        AtlasTextureRecord* Record() { return m_Systems->GetAtlases().empty() ? nullptr : m_Systems->GetAtlases().begin()->second; }

        GIDataRepository m_Registry;
        // Has to stay declared after m_Registry: it keeps a reference to it, and members are
        // initialised in the order of declaration.
        std::unique_ptr<EnlightenSystems> m_Systems = std::make_unique<EnlightenSystems>(m_Registry);
        HLRTThreadGroup* m_Group = nullptr;
        HLRTManager* m_Kit = nullptr;
        EnlightenSceneMapping m_Mapping;
        std::vector<Hash128> m_Loaded;
    };
}

TEST_F(EnlightenSystemsTests, SystemsSharingAnAtlasAreAddedOnceQueuedForAlbedoAndRemovedWithTheirData)
{
    // The outputs are 2 texels wide, so these two take columns 0 to 1 and 4 to 5 of the atlas and
    // do not overlap.
    Place(1, 0, 0);
    Place(2, 4, 0);
    Load(1);
    Load(2);
    TestLogCapture log;
    Sync({1, 2});
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(2u, m_Systems->GetEntries().size());
    ASSERT_NE(nullptr, Record());
    // Each system holds two bindings on the shared record, so two systems make 4, and 2 are left
    // once system 1 is gone.
    EXPECT_EQ(4, Record()->bindingCount.load());
    AtlasedSystem* first = m_Systems->FindSystem(RadiosityKey(101));
    ASSERT_NE(nullptr, first);
    // The map in EnlightenSystems and the kit's own lookup must lead to the same object.
    EXPECT_EQ(first, m_Kit->FindSystem(Geo::GeoGuid::Make(101, 108)));
    EXPECT_EQ(RadiosityKey(1), m_Systems->FindRadiosityHash(RadiosityKey(101)));
    EXPECT_TRUE(m_Systems->GetAlbedoRenderQueue().Contains(RadiosityKey(101)));
    EXPECT_TRUE(m_Systems->GetAlbedoRenderQueue().Contains(RadiosityKey(102)));
    for (int index = 0; index < 3; ++index)
    {
        Texture2D* texture = m_Systems->GetSystemOutputTexture(RadiosityKey(2), index);
        ASSERT_NE(nullptr, texture) << index;
        EXPECT_EQ(Record()->textures[index], texture->GetInstanceID());
    }
    // Index 3 is one past the last texture and hash 7 was never placed; both answer null instead
    // of failing.
    EXPECT_EQ(nullptr, m_Systems->GetSystemOutputTexture(RadiosityKey(2), 3));
    EXPECT_EQ(nullptr, m_Systems->GetSystemOutputTexture(RadiosityKey(7), 0));

    // Unchanged: nothing happens (the same object stays, no new bindings).
    Sync({1, 2});
    EXPECT_EQ(first, m_Systems->FindSystem(RadiosityKey(101)));
    EXPECT_EQ(4, Record()->bindingCount.load());

    // System 1 leaves: after the kit destroys it its bindings are back and its data is gone.
    Sync({2});
    EXPECT_EQ(nullptr, m_Systems->FindSystem(RadiosityKey(101)));
    EXPECT_EQ(nullptr, m_Registry.FindRadiosityData(RadiosityKey(1)));
    EXPECT_NE(nullptr, m_Registry.FindRadiosityData(RadiosityKey(2)));
    // The sync has only queued the removal. The bindings come back when the kit destroys the
    // object, which takes the flush and the update.
    m_Kit->FlushAndWait();
    m_Kit->Update();
    m_Kit->FlushAndWait();
    EXPECT_EQ(2, Record()->bindingCount.load());
    EXPECT_EQ(Hash128(), m_Systems->FindRadiosityHash(RadiosityKey(101)));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(EnlightenSystemsTests, ASystemWithoutDataIsReportedEachSyncAndAddedOnceItsDataLoads)
{
    Place(3, 0, 0);
    TestLogCapture log;
    // A failed add enters nothing in the entries, so the second sync finds system 3 missing again
    // and reports it again: two syncs, two errors.
    Sync({3});
    Sync({3});
    ASSERT_EQ(2u, log.Errors().size());
    EXPECT_NE(std::string::npos, log.Errors()[0].find("Error adding Enlighten system data: " + std::string(RadiosityKey(3).ToString().c_str()) + ". RadiosityData is missing."));
    EXPECT_TRUE(m_Systems->GetEntries().empty());
    Load(3);
    Sync({3});
    EXPECT_EQ(2u, log.Errors().size());
    EXPECT_NE(nullptr, m_Systems->FindSystem(RadiosityKey(103)));
}

TEST_F(EnlightenSystemsTests, AFailedAddUndoesItselfSoRetriesKeepTheBindingsBalanced)
{
    struct Case { const char* what; bool badCore; int32_t x; const char* message; };
    // The first core has weights for one of its two texels. The second is sound but placed at x =
    // 7, where a width of 2 needs columns 7 and 8 while the atlas ends at 7.
    const Case cases[] = {
        {"no solution space", true, 0, "Failed to allocate system solution space."},
        {"outside its atlas", false, 7, "Failed to get the system texture pointer."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this the second case would still find the first case's placement of system 4 at
        // x = 0.
        m_Mapping.m_Systems.clear();
        Place(4, c.x, 0);
        Load(4, c.badCore);
        TestLogCapture log;
        // Repeated often so that a binding or kit object left behind by one failure would add up
        // and show in the counts below.
        for (int sync = 0; sync < 100; ++sync)
        {
            Sync({4}, false);
            m_Kit->FlushAndWait();
            m_Kit->Update();   // destroys what the failed add gave back
        }
        m_Kit->FlushAndWait();
        m_Kit->DestroyRemovedObjects();
        ASSERT_EQ(100u, log.Errors().size());
        EXPECT_NE(std::string::npos, log.Errors()[0].find(c.message));
        EXPECT_TRUE(m_Systems->GetEntries().empty());
        EXPECT_EQ(nullptr, m_Kit->FindSystem(Geo::GeoGuid::Make(104, 111)));
        // A record need not exist after failed adds; if there is one, it must hold no bindings.
        if (Record() != nullptr)
            EXPECT_EQ(0, Record()->bindingCount.load());
        // Both cases use hash 4, so the data of this one has to go before the next case loads its
        // own.
        m_Registry.RemoveRadiosityData(RadiosityKey(4));
    }
}
