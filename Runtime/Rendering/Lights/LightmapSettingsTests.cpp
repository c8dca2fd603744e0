// Lightmap settings: the stored form of version 11 and the older versions' conversions, the
// copy-on-write record that render snapshots hold, and the lightmap table across scenes.
#include "Runtime/Rendering/Lights/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Image/TextureDecodeValues.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Destroys the settings made through Make after each test. A test that destroys one itself has
    // to take it out of m_Made first, or it would be destroyed twice.
    class LightmapSettingsTests : public ::testing::Test
    {
    protected:
        ~LightmapSettingsTests() override
        {
            for (LightmapSettings* settings : m_Made)
                Object::DestroyObject(settings);
        }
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
        // With a mode of 1 and a bool of false, the two shadow-mask fields disagree by default, so
        // the result shows which conversion ran last.
        int version = 9;
        int32_t m_LightmapsMode = 3;
        int32_t m_ShadowMaskMode = 1;
        bool m_UseShadowMask = false;

        // Carries the type name of the real class, so the bytes stored from this struct can be
        // read into a LightmapSettings.
        static const char* GetTypeString() { return "LightmapSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(int16_t(version));
            transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
            transfer.Transfer(m_ShadowMaskMode, "m_ShadowMaskMode");
            transfer.Transfer(m_UseShadowMask, "m_UseShadowMask");
            transfer.Align();
        }
    };

    struct Version1GISettings
    {
        // The default false is the interesting value: a field that is present and false converts
        // to environment mode 1, while an absent one gives 0.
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
            // The outer version is the current one, so only the nested GI conversion runs and the
            // result can't come from the settings' own conversions.
            transfer.SetVersion(11);
            transfer.Transfer(gi, "m_GISettings");
        }
    };
}

// One object is stored and read back by the plain stream reader and by the checked reader, and
// both results must agree. The checked reader also has to consume exactly the bytes that were
// stored.
TEST_F(LightmapSettingsTests, TheStoredFormReadsBackThroughBothReadersWithNoLightmapsBound)
{
    LightmapSettings& source = Make();
    // Both values differ from their defaults of 1.0 and true, so a reader that skipped the fields
    // would be noticed.
    source.GetGISettingsForWriting().m_IndirectOutputScale = 2.5f;
    source.GetGISettingsForWriting().m_EnableRealtimeLightmaps = false;
    Stored stored = StoreObject(source);

    LightmapSettings& streamed = Make();
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    LightmapSettings& checked = Make();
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

// Writes small structs under old version numbers and reads them with the checked reader, which
// holds the conversions; the second half does the same for the nested GI settings.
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
    // The old form has no baked-lightmaps field, so this false survives the read. Together with
    // the converted mode 1 it makes the combination that the writer stores as 0.
    settings.GetGISettingsForWriting().m_EnableBakedLightmaps = false;
    CheckedReadInto(settings, stored);
    EXPECT_EQ(1u, settings.GetGISettings().m_EnvironmentLightingMode);
    // Baked environment without baked lightmaps is written as realtime.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The write leaves the mode in memory at 1, so the change only shows in a second object read
    // from the bytes.
    SerializeObjectToBytes(settings, bytes, 0);
    LightmapSettings& reread = Make();
    DeserializeObjectFromBytes(reread, bytes, 0);
    EXPECT_EQ(0u, reread.GetGISettings().m_EnvironmentLightingMode);
}

// Follows the record through its life: shared, split by a write, exclusive, released, and finally
// outliving the settings that made it.
TEST_F(LightmapSettingsTests, ASnapshotNeverChangesUnderItsHolder)
{
    LightmapSettings& settings = Make();
    SharedLightmapSettingsData* snapshot = settings.AcquireSharedData();
    // One reference is the settings' own and one is the snapshot's.
    EXPECT_EQ(2, snapshot->refCount.load());
    // With a count of 2 the write goes to a fresh copy, and the settings drop their reference to
    // the old record. The snapshot is left as its only holder, with the default scale of 1.0.
    settings.GetGISettingsForWriting().m_BounceScale = 3.0f;
    EXPECT_EQ(1.0f, snapshot->m_GISettings.m_BounceScale);
    EXPECT_EQ(1, snapshot->refCount.load());
    EXPECT_NE(snapshot, &settings.GetOrCreateSharedLightingData());
    EXPECT_EQ(3.0f, settings.GetGISettings().m_BounceScale);
    // This was the last reference, so the record is freed here and the pointer must not be used
    // again.
    snapshot->Release();

    // An exclusive record is written in place; a released one is made again with defaults.
    SharedLightmapSettingsData* own = &settings.GetOrCreateSharedLightingData();
    // The count is 1, so the address must stay the same; a copy here would mean that each write
    // allocates a record.
    settings.GetGISettingsForWriting().m_AlbedoBoost = 2.0f;
    EXPECT_EQ(own, &settings.GetOrCreateSharedLightingData());
    settings.ReleaseSharedData();
    // The getter makes a new record after the release, so the boost of 2.0 is gone and the default
    // is back.
    EXPECT_EQ(1.0f, settings.GetGISettings().m_AlbedoBoost);

    // A holder may outlive the settings.
    SharedLightmapSettingsData* survivor = settings.AcquireSharedData();
    Object::DestroyObject(&settings);
    // The settings are already destroyed, so the fixture must forget them before its destructor
    // runs.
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
    // Moves one field off its default, so that the expectations below prove the reset and not just
    // the construction.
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
    // In the fourth row the environment mode is baked, but with baked lightmaps off it still
    // counts as realtime. In the fifth row the same environment gives false, because realtime GI
    // itself is off.
    const Case cases[] = {
        { true, 0, true, true, true },
        { false, 0, true, false, false },
        { true, 1, true, true, false },
        { true, 1, false, true, true },
        { false, 1, false, false, false },
    };
    for (const Case& c : cases)
    {
        // The queries take any GISettings, so a local record is enough and no manager has to be
        // loaded.
        GISettings record;
        record.m_EnableRealtimeLightmaps = c.realtimeLightmaps;
        record.m_EnvironmentLightingMode = c.environmentMode;
        record.m_EnableBakedLightmaps = c.bakedLightmaps;
        EXPECT_EQ(c.realtimeGI, IsRealtimeGIEnabled(record)) << c.realtimeLightmaps << c.environmentMode << c.bakedLightmaps;
        EXPECT_EQ(c.realtimeEnvironment, IsRealtimeEnvironmentLightingInUse(record)) << c.realtimeLightmaps << c.environmentMode << c.bakedLightmaps;
    }
}

// Checks that the free function finds the settings through the manager slot and unshares them
// before it hands out the pointer.
TEST_F(LightmapSettingsTests, TheWritableGIRecordIsTheLoadedSettingsOwn)
{
    EXPECT_EQ(nullptr, GetWritableGISettings()) << "no settings loaded";
    LightmapSettings& settings = Make();
    // The slot is set by hand and cleared at the end of the test, before the fixture destroys the
    // settings; otherwise it would be left pointing to a dead object.
    SetManagerBySlot(ManagerContext::kLightmapSettings, &settings);
    SharedLightmapSettingsData* snapshot = settings.AcquireSharedData();
    GISettings* writable = GetWritableGISettings();
    ASSERT_NE(nullptr, writable);
    writable->m_EnableRealtimeLightmaps = false;
    EXPECT_TRUE(snapshot->m_GISettings.m_EnableRealtimeLightmaps) << "the snapshot keeps its record";
    // The write must land in the record the settings now own, and not in some detached copy.
    EXPECT_FALSE(settings.GetGISettings().m_EnableRealtimeLightmaps);
    snapshot->Release();
    SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
}

namespace
{
    // Lightmaps over textures of the test's; the black texture is made for the empty slots and
    // forgotten again afterwards.
    class LightmapTableTests : public RenderTestFixture
    {
    protected:
        LightmapTableTests()
        {
            // Remembers whether the generated textures are this fixture's doing, so that it clears
            // only what it created and leaves an existing set alone.
            m_MadeGenerated = !AreGeneratedTexturesCreated();
            if (m_MadeGenerated)
                CreateGeneratedTextures();
        }
        // The settings go first because they refer to the textures, and the generated textures,
        // including the black one that fills empty slots, go last.
        ~LightmapTableTests() override
        {
            for (LightmapSettings* settings : m_Made)
                Object::DestroyObject(settings);
            for (Texture2D* texture : m_Textures)
                Object::DestroyObject(texture);
            if (m_MadeGenerated)
                ClearGeneratedTextures();
        }
        LightmapSettings& Make()
        {
            LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
            m_Made.push_back(settings);
            return *settings;
        }
        Texture2D* MakeTexture()
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            m_Textures.push_back(texture);
            return texture;
        }
        // Sets just the colour texture of each lightmap. A test that needs a directional texture
        // or a shadow mask adds it to the returned array before appending.
        dynamic_array<LightmapData> Lightmaps(int count)
        {
            dynamic_array<LightmapData> lightmaps;
            for (int i = 0; i < count; ++i)
            {
                LightmapData data;
                data.m_Lightmap = MakeTexture();
                lightmaps.push_back(data);
            }
            return lightmaps;
        }
        bool m_MadeGenerated = false;
        std::vector<LightmapSettings*> m_Made;
        std::vector<Texture2D*> m_Textures;
    };
}

TEST_F(LightmapTableTests, TheTextureTableHoldsThreeIDsPerLightmapWithBlackForEmptySlots)
{
    LightmapSettings& settings = Make();
    // A rebuild without lightmaps has to give an empty table, and the decode values must fall back
    // to those of format 0.
    settings.RebuildLightmapTextureIDs();
    EXPECT_TRUE(settings.GetOrCreateSharedLightingData().lightmapTextureIDs.empty());
    EXPECT_FALSE(settings.GetOrCreateSharedLightingData().hasShadowMasks);
    EXPECT_EQ(GetTextureDecodeValues(0, false), settings.GetLightmapDecodeValues());

    dynamic_array<LightmapData> lightmaps = Lightmaps(2);
    lightmaps[0].m_DirLightmap = MakeTexture();
    lightmaps[1].m_ShadowMask = MakeTexture();
    lightmaps[1].m_DirLightmap = PPtr<Texture2D>(987654);  // names nothing
    // Only the first lightmap gets a format, as the decode values are taken from that one alone.
    lightmaps[0].m_Lightmap->SetLightmapFormat(2);
    ASSERT_TRUE(settings.AppendLightmaps(1, lightmaps));

    const SharedLightmapSettingsData& data = settings.GetOrCreateSharedLightingData();
    const TextureID black = GetBlackTextureID();
    // The table is zeroed before it is filled, so a black ID of 0 would hide a slot that was
    // skipped.
    ASSERT_NE(0u, black);
    const uint32_t expected[] = {
        lightmaps[0].m_Lightmap->GetTextureID(), lightmaps[0].m_DirLightmap->GetTextureID(), black,
        lightmaps[1].m_Lightmap->GetTextureID(), black, lightmaps[1].m_ShadowMask->GetTextureID()
    };
    ASSERT_EQ(6u, data.lightmapTextureIDs.size());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], data.lightmapTextureIDs[i]) << i;
    EXPECT_TRUE(data.hasShadowMasks);
    EXPECT_EQ(GetTextureDecodeValues(2, false), settings.GetLightmapDecodeValues());

    const uint32_t dynamicIDs[] = { 4, 5, 6, 7, 8, 9 };
    // The count is in triples: 2 takes all six IDs.
    settings.SetDynamicLightmapTextureIDs(dynamicIDs, 2);
    EXPECT_EQ(6u, settings.GetOrCreateSharedLightingData().dynamicLightmapTextureIDs.size());
    settings.SetDynamicLightmapTextureIDs(nullptr, 0);
    EXPECT_TRUE(settings.GetOrCreateSharedLightingData().dynamicLightmapTextureIDs.empty());
}

TEST_F(LightmapTableTests, AppendingStopsAtTheLightmapLimitAndChangesNothing)
{
    LightmapSettings& settings = Make();
    // These entries refer to no textures, which keeps the test cheap while the table still gets
    // its three IDs for each.
    dynamic_array<LightmapData> many(65000, kMemDefault);
    ASSERT_TRUE(settings.AppendLightmaps(1, many));
    EXPECT_TRUE(settings.AppendLightmaps(2, dynamic_array<LightmapData>()));
    EXPECT_EQ(1u, settings.GetLightmapSceneRanges().size()) << "an empty list adds no range";

    TestLogCapture log;
    // 65000 + 534 = 65534, one above the limit; the 533 used further down land on it exactly. The
    // failed call must leave both the lightmaps and the scene ranges as they were.
    dynamic_array<LightmapData> tooMany(534, kMemDefault);
    EXPECT_FALSE(settings.AppendLightmaps(3, tooMany));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Can't append 534 lightmaps, since that would exceed the 65533 lightmaps limit. ", log.Messages()[0]);
    EXPECT_EQ(65000u, settings.GetLightmaps().size());
    EXPECT_EQ(1u, settings.GetLightmapSceneRanges().size());

    dynamic_array<LightmapData> fits(533, kMemDefault);
    EXPECT_TRUE(settings.AppendLightmaps(4, fits));
    EXPECT_EQ(65533u, settings.GetLightmaps().size());
    EXPECT_EQ(65533u * 3, settings.GetOrCreateSharedLightingData().lightmapTextureIDs.size());
}

TEST_F(LightmapTableTests, RemovingAScenesLightmapsTellsWhereLaterIndicesMove)
{
    struct Case
    {
        int32_t removed;
        uint32_t threshold;
        int32_t shift;
        size_t left;
    };
    // Three scenes of 2, 3 and 4 lightmaps.
    const Case cases[] = {
        { 1, 2, -2, 7 },
        { 2, 5, -3, 6 },
        { 3, 0xFFFFFFFFu, 0, 5 },
        { 9, 0xFFFFFFFFu, 0, 9 },
    };
    for (const Case& c : cases)
    {
        LightmapSettings& settings = Make();
        settings.AppendLightmaps(1, Lightmaps(2));
        settings.AppendLightmaps(2, Lightmaps(3));
        // Kept in a variable so that the check below can recognise this scene's first lightmap
        // after the move.
        const dynamic_array<LightmapData> third = Lightmaps(4);
        settings.AppendLightmaps(3, third);

        const LightmapIndexShift shift = settings.RemoveSceneLightmaps(c.removed);
        EXPECT_EQ(c.threshold, shift.threshold) << c.removed;
        EXPECT_EQ(c.shift, shift.shift) << c.removed;
        EXPECT_EQ(c.left, settings.GetLightmaps().size()) << c.removed;
        EXPECT_EQ(c.left * 3, settings.GetOrCreateSharedLightingData().lightmapTextureIDs.size()) << c.removed;
        if (c.removed == 2)
        {
            ASSERT_EQ(2u, settings.GetLightmapSceneRanges().size());
            // The third scene started at 2 + 3 = 5 and must now start at 2, with its first
            // lightmap really at that index: the range and the array have to move together.
            EXPECT_EQ(2, settings.GetLightmapSceneRanges()[1].firstA);
            EXPECT_EQ(third[0].m_Lightmap, settings.GetLightmaps()[2].m_Lightmap);
        }
    }
}

TEST_F(LightmapTableTests, ASingleLoadMakesItsSceneOwnerOfEverything)
{
    LightmapSettings& settings = Make();
    settings.AppendLightmaps(1, Lightmaps(2));
    settings.AppendLightmaps(2, Lightmaps(1));
    EnlightenSceneMapping& mapping = settings.GetEnlightenSceneMapping();
    // The arrays are sized directly, without appending a scene, so the counts expected below have
    // to come from the arrays themselves.
    mapping.m_Systems.resize_initialized(3);
    mapping.m_Probesets.resize_initialized(2);

    settings.ResetSceneRanges(5);
    ASSERT_EQ(1u, settings.GetLightmapSceneRanges().size());
    const LightmapSceneRange lightmaps = settings.GetLightmapSceneRanges()[0];
    EXPECT_EQ(5, lightmaps.sceneHandle);
    EXPECT_EQ(0, lightmaps.firstA);
    // Both earlier ranges are replaced by one that covers 2 + 1 = 3 lightmaps.
    EXPECT_EQ(3, lightmaps.countA);
    ASSERT_EQ(1u, mapping.m_SceneRanges.size());
    // In the mapping's range, countA counts the systems and countB the probe sets.
    EXPECT_EQ(3, mapping.m_SceneRanges[0].countA);
    EXPECT_EQ(2, mapping.m_SceneRanges[0].countB);
}

TEST_F(LightmapTableTests, CopyFromTakesTheLightingButNotTheModes)
{
    LightmapSettings& from = Make();
    from.AppendLightmaps(1, Lightmaps(2));
    from.GetEnlightenSceneMapping().m_Renderers.resize_initialized(1);
    from.GetEnlightenSceneMapping().m_Renderers[0].renderer = PPtr<Object>(77);
    // The renderer was written straight into the array, so the index has to be built before the
    // copy: CopyFrom copies the index and doesn't rebuild it, and the lookup by ID 77 depends on
    // it.
    from.GetEnlightenSceneMapping().RebuildRendererIndex();
    const uint32_t dynamicIDs[] = { 4, 5, 6 };
    from.SetDynamicLightmapTextureIDs(dynamicIDs, 1);
    from.GetGISettingsForWriting().m_BounceScale = 4.0f;

    LightmapSettings& to = Make();
    to.CopyFrom(from);
    EXPECT_EQ(2u, to.GetLightmaps().size());
    EXPECT_EQ(1u, to.GetLightmapSceneRanges().size());
    EXPECT_NE(nullptr, to.GetEnlightenSceneMapping().GetRendererInformation(77));
    EXPECT_EQ(6u, to.GetOrCreateSharedLightingData().lightmapTextureIDs.size());
    EXPECT_EQ(3u, to.GetOrCreateSharedLightingData().dynamicLightmapTextureIDs.size());
    // The source's scale of 4.0 must not come across; the target keeps its own default.
    EXPECT_EQ(1.0f, to.GetGISettings().m_BounceScale);
}

// The expected values are worked out from the same queries as the function's, since the device and
// the colour space of the test run decide which branch applies.
TEST(LightmapDecodeValuesTests, RealtimeLightmapsDecodeByTheirFormatAndColourSpace)
{
    const Vector4f values = GetRealtimeLightmapDecodeValues();
    EXPECT_EQ(UsesRGB9E5RealtimeLightmaps() ? 1.0f : 5.0f, values.x);
    EXPECT_EQ(GetActiveColorSpaceOrNone() == ColorSpace::Gamma ? 1.0f / 2.2f : 1.0f, values.y);
    EXPECT_EQ(0.0f, values.z);
    EXPECT_EQ(0.0f, values.w);
}
