// Lightmap settings: the stored form of version 11 and the older versions' conversions, and the
// copy-on-write record that render snapshots hold.
#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Owns every settings object that a test makes and destroys them when the test ends, also
    // after a failed assertion.
    class LightmapSettingsTests : public ::testing::Test
    {
    protected:
        ~LightmapSettingsTests() override
        {
            for (LightmapSettings* settings : m_Made)
                Object::DestroyObject(settings);
        }
        // The returned object belongs to the fixture. A test that destroys one itself must also
        // take it out of m_Made, or the destructor would destroy it twice.
        LightmapSettings& Make()
        {
            LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
            m_Made.push_back(settings);
            return *settings;
        }
        std::vector<LightmapSettings*> m_Made;
    };

    // The fields of older writers that the conversions read.
    struct OldLightmapSettings
    {
        int version = 9;
        int32_t m_LightmapsMode = 3;
        int32_t m_ShadowMaskMode = 1;
        bool m_UseShadowMask = false;

        // Written under the real class's name, so the stored data presents itself as lightmap
        // settings of an older version.
        static const char* GetTypeString() { return "LightmapSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version is a member and not a constant, so one struct can write the data of each
            // older version in the table.
            transfer.SetVersion(int16_t(version));
            transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
            transfer.Transfer(m_ShadowMaskMode, "m_ShadowMaskMode");
            transfer.Transfer(m_UseShadowMask, "m_UseShadowMask");
            // Pads the stream after the single-byte bool.
            transfer.Align();
        }
    };

    // A GI record of version 1 that holds nothing but the old environment flag, so fields it lacks
    // must come from the object being read into.
    struct Version1GISettings
    {
        bool m_DynamicEnv = false;

        static const char* GetTypeString() { return "GISettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(m_DynamicEnv, "m_DynamicEnv");
            transfer.Align();
        }
    };
    struct SettingsWithVersion1GI
    {
        Version1GISettings gi;

        static const char* GetTypeString() { return "LightmapSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The outer record carries the current version, so only the nested GI record goes
            // through a conversion.
            transfer.SetVersion(11);
            transfer.Transfer(gi, "m_GISettings");
        }
    };
}

TEST_F(LightmapSettingsTests, TheStoredFormReadsBackThroughBothReadersWithNoLightmapsBound)
{
    LightmapSettings& source = Make();
    // Both values differ from the defaults of 1 and true, so finding them after a read proves that
    // they came from the bytes.
    source.GetGISettingsForWriting().m_IndirectOutputScale = 2.5f;
    source.GetGISettingsForWriting().m_EnableRealtimeLightmaps = false;
    Stored stored = StoreObject(source);

    LightmapSettings& streamed = Make();
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    LightmapSettings& checked = Make();
    // The checked reader must consume exactly the bytes that were stored, with none left over.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(checked, stored));
    for (LightmapSettings* settings : { &streamed, &checked })
    {
        EXPECT_EQ(2.5f, settings->GetGISettings().m_IndirectOutputScale);
        EXPECT_FALSE(settings->GetGISettings().m_EnableRealtimeLightmaps);
        EXPECT_EQ(1, settings->GetLightmapsMode());
        EXPECT_TRUE(settings->GetUseShadowmask());
        EXPECT_TRUE(settings->GetLightmaps().empty());
        EXPECT_TRUE(settings->GetOrCreateSharedLightingData().lightmapTextureIDs.empty());
        EXPECT_FALSE(settings->GetOrCreateSharedLightingData().hasShadowMasks);
    }
}

TEST_F(LightmapSettingsTests, OlderVersionsReadThroughTheirConversions)
{
    struct Case
    {
        int version, storedMode;
        bool useShadowMask;
        int expectedMode;
        bool expectedShadowmask;
    };
    // 9: both shadow-mask conversions run, the old bool last; 8: mode 3 becomes 1; 3: mode 1.
    const Case cases[] = { { 9, 0, false, 0, false }, { 9, 0, true, 0, true }, { 8, 3, true, 1, true }, { 3, 0, true, 1, true } };
    for (const Case& c : cases)
    {
        // m_ShadowMaskMode stays 1 in every case. In the first row that alone would turn the
        // shadow mask on, so the expected false shows that the old bool is applied after it.
        OldLightmapSettings old;
        old.version = c.version;
        old.m_LightmapsMode = c.storedMode;
        old.m_UseShadowMask = c.useShadowMask;
        Stored stored = Store(old);
        LightmapSettings& settings = Make();
        CheckedReadInto(settings, stored);
        EXPECT_EQ(c.expectedMode, settings.GetLightmapsMode()) << c.version;
        EXPECT_EQ(c.expectedShadowmask, settings.GetUseShadowmask()) << c.version;
    }

    SettingsWithVersion1GI oldGI;
    Stored stored = Store(oldGI);
    LightmapSettings& settings = Make();
    // The old record doesn't hold this flag, so it is turned off before the read; the write
    // further down then meets a baked environment without baked lightmaps.
    settings.GetGISettingsForWriting().m_EnableBakedLightmaps = false;
    CheckedReadInto(settings, stored);
    // An m_DynamicEnv of false converts to environment mode 1, baked.
    EXPECT_EQ(1u, settings.GetGISettings().m_EnvironmentLightingMode);
    // Baked environment without baked lightmaps is written as realtime.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(settings, bytes, 0);
    LightmapSettings& reread = Make();
    DeserializeObjectFromBytes(reread, bytes, 0);
    EXPECT_EQ(0u, reread.GetGISettings().m_EnvironmentLightingMode);
}

// Follows the reference count through copy-on-write: a write to a shared record must leave the
// holder's copy alone, while a write to an unshared one must not copy.
TEST_F(LightmapSettingsTests, ASnapshotNeverChangesUnderItsHolder)
{
    LightmapSettings& settings = Make();
    SharedLightmapSettingsData* snapshot = settings.AcquireSharedData();
    // One reference belongs to the settings and one to the snapshot.
    EXPECT_EQ(2, snapshot->refCount.load());
    // The record is shared here, so asking to write moves the settings to a copy and drops their
    // reference to the old one. The snapshot keeps a bounce scale of 1 and its count falls from 2
    // to 1.
    settings.GetGISettingsForWriting().m_BounceScale = 3.0f;
    EXPECT_EQ(1.0f, snapshot->m_GISettings.m_BounceScale);
    EXPECT_EQ(1, snapshot->refCount.load());
    EXPECT_NE(snapshot, &settings.GetOrCreateSharedLightingData());
    EXPECT_EQ(3.0f, settings.GetGISettings().m_BounceScale);
    snapshot->Release();

    // An exclusive record is written in place; a released one is made again with defaults.
    SharedLightmapSettingsData* own = &settings.GetOrCreateSharedLightingData();
    // With a count of 1 nobody else can see the record, so its address must stay the same after
    // the write.
    settings.GetGISettingsForWriting().m_AlbedoBoost = 2.0f;
    EXPECT_EQ(own, &settings.GetOrCreateSharedLightingData());
    // The boost of 2 goes away with the record; the next read makes a new one with the default of
    // 1.
    settings.ReleaseSharedData();
    EXPECT_EQ(1.0f, settings.GetGISettings().m_AlbedoBoost);

    // A holder may outlive the settings.
    SharedLightmapSettingsData* survivor = settings.AcquireSharedData();
    Object::DestroyObject(&settings);
    // The only entry was just destroyed by hand, so the list is emptied before the fixture's
    // destructor walks it.
    m_Made.clear();
    EXPECT_EQ(1, survivor->refCount.load());
    survivor->Release();
}

// The reset's defaults, and the realtime GI queries over them (the built-in pipeline supports
// realtime bakes): both need realtime lightmaps; environment lighting also realtime mode or no
// baked lightmaps.
TEST_F(LightmapSettingsTests, TheGIDefaultsAndTheRealtimeQueries)
{
    LightmapSettings& settings = Make();
    // Moves a field off its default first, so the check for 1 below shows that Reset really wrote
    // it.
    settings.GetGISettingsForWriting().m_BounceScale = 5.0f;
    settings.Reset();
    const GISettings& gi = settings.GetGISettings();
    EXPECT_EQ(8, gi.unstoredInteger);
    EXPECT_EQ(1.0f, gi.unstoredFloat);
    EXPECT_EQ(1.0f, gi.m_BounceScale);
    EXPECT_EQ(1.0f, gi.m_AlbedoBoost);
    EXPECT_EQ(0u, gi.m_EnvironmentLightingMode);
    EXPECT_EQ(1.0f, gi.m_IndirectOutputScale);
    EXPECT_TRUE(gi.m_EnableBakedLightmaps);
    EXPECT_TRUE(gi.m_EnableRealtimeLightmaps);
    struct Case
    {
        bool realtimeLightmaps;
        uint32_t environmentMode;
        bool bakedLightmaps;
        bool realtimeGI;
        bool realtimeEnvironment;
    };
    // Rows three and four differ only in baked lightmaps: mode 1 counts as realtime environment
    // only when they are off. The second and last rows show that without realtime lightmaps both
    // queries are false, whatever the mode.
    const Case cases[] = {
        { true, 0, true, true, true },
        { false, 0, true, false, false },
        { true, 1, true, true, false },
        { true, 1, false, true, true },
        { false, 1, false, false, false },
    };
    for (const Case& c : cases)
    {
        // The queries take a plain record, so each case fills a local one and leaves the settings
        // object alone.
        GISettings record;
        record.m_EnableRealtimeLightmaps = c.realtimeLightmaps;
        record.m_EnvironmentLightingMode = c.environmentMode;
        record.m_EnableBakedLightmaps = c.bakedLightmaps;
        EXPECT_EQ(c.realtimeGI, IsRealtimeGIEnabled(record)) << c.realtimeLightmaps << c.environmentMode << c.bakedLightmaps;
        EXPECT_EQ(c.realtimeEnvironment, IsRealtimeEnvironmentLightingInUse(record)) << c.realtimeLightmaps << c.environmentMode << c.bakedLightmaps;
    }
}

TEST_F(LightmapSettingsTests, TheWritableGIRecordIsTheLoadedSettingsOwn)
{
    // Has to run before the slot is filled, since it checks the answer when no settings are
    // loaded.
    EXPECT_EQ(nullptr, GetWritableGISettings()) << "no settings loaded";
    LightmapSettings& settings = Make();
    SetManagerBySlot(ManagerContext::kLightmapSettings, &settings);
    SharedLightmapSettingsData* snapshot = settings.AcquireSharedData();
    // Goes through the same copy-on-write as a direct write. The snapshot still holds the record,
    // so the pointer leads to a new copy that belongs to the settings.
    GISettings* writable = GetWritableGISettings();
    ASSERT_NE(nullptr, writable);
    writable->m_EnableRealtimeLightmaps = false;
    EXPECT_TRUE(snapshot->m_GISettings.m_EnableRealtimeLightmaps) << "the snapshot keeps its record";
    EXPECT_FALSE(settings.GetGISettings().m_EnableRealtimeLightmaps);
    snapshot->Release();
    // The slot is emptied before the fixture destroys the settings; otherwise it would keep a
    // pointer to a dead object and break later tests that expect none loaded.
    SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
}
