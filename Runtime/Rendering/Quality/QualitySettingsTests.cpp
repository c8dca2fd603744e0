// The quality settings: the six built-in levels, the stored form and its older versions, the
// repair of loaded levels, the level picked from the preference "TrelmGraphicsQuality", what
// ApplySettings pushes to the systems and what the readers take.
#include "Runtime/Rendering/Quality/QualitySettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
    // Empty stands for a preference that was not stored, and ReadPreference then returns its
    // caller's default. It is static because the platform hook is a plain function pointer with no
    // place for a fixture pointer.
    std::optional<int> s_Preference;
    // One text for each logged applier call, in call order, so a test can compare both what was
    // pushed and the sequence.
    std::vector<std::string> s_Applied;

    // The key comes as data and size, so the string is built from both. A read under another key
    // gets the default, which makes a wrong key show up as an ignored preference.
    int32_t ReadPreference(PlatformText key, int32_t defaultValue)
    {
        if (std::string(key.data, key.size) != QualitySettings::kPreferenceKey || !s_Preference)
            return defaultValue;
        return *s_Preference;
    }

    // Routes the integer preference read and the appliers to the statics above for the length of
    // one test. Hooks, appliers and the manager slot are global state, so the destructor has to
    // put them back or the next test would start from them.
    class QualitySettingsTests : public ::testing::Test
    {
    protected:
        QualitySettingsTests()
            : m_Previous(GetPlatformHooks())
        {
            // A copy with one entry replaced, so the other platform calls keep working while the
            // test runs.
            PlatformHooks calls = m_Previous;
            calls.preferences.getInt = &ReadPreference;
            SetPlatformHooks(calls);
            s_Preference.reset();
            s_Applied.clear();
            QualitySettingsAppliers appliers;
            appliers.setAnisotropicFiltering = [](int mode) { s_Applied.push_back("aniso " + std::to_string(mode)); };
            appliers.setMasterTextureLimit = [](int limit, bool reload) {
                s_Applied.push_back("limit " + std::to_string(limit) + (reload ? " reload" : ""));
            };
            appliers.setLODBias = [](float bias) { s_Applied.push_back("bias " + std::to_string(bias)); };
            appliers.setMaximumLODLevel = [](int level) { s_Applied.push_back("maxlod " + std::to_string(level)); };
            appliers.setStreamingActive = [](bool active) { s_Applied.push_back(active ? "streaming on" : "streaming off"); };
            // Logged as a whole number, so 512.0f gives "budget 512", while the bias keeps the six
            // decimals of std::to_string: 0.7f gives "bias 0.700000".
            appliers.setStreamingMemoryBudget = [](float budget) { s_Applied.push_back("budget " + std::to_string(int(budget))); };
            // Fixed at 512, the default of the level's field. The apply test gives its level 100,
            // so the wanted count differs from the one reported here and the setter's call is
            // expected in the log.
            appliers.getStreamingRenderersPerFrame = [] { return 512; };
            appliers.setStreamingRenderersPerFrame = [](int count) { s_Applied.push_back("renderers " + std::to_string(count)); };
            appliers.reapplyDisplaySettings = [] { s_Applied.push_back("display"); };
            SetQualitySettingsAppliers(appliers);
        }
        ~QualitySettingsTests() override
        {
            // The appliers and the slot are cleared before the objects go, so nothing global still
            // points to a destroyed settings object.
            SetQualitySettingsAppliers(QualitySettingsAppliers());
            SetPlatformHooks(m_Previous);
            SetManagerBySlot(ManagerContext::kQualitySettings, nullptr);
            for (QualitySettings* settings : m_Made)
                Object::DestroyObject(settings);
        }

        // Made from code (reset and awoken); without levels when empty.
        QualitySettings& Make(bool empty = false)
        {
            QualitySettings* settings = CreateObjectFromCode<QualitySettings>();
            // Cleared after creation and without a repair: the index still names a level of the
            // old list, so GetCurrent must not be called until CheckConsistency or a read has
            // filled the list again.
            if (empty)
                settings->GetLevels().clear();
            m_Made.push_back(settings);
            // Waking up has already applied the level once; those entries are dropped so that a
            // test sees just the calls it causes itself.
            s_Applied.clear();
            return *settings;
        }

        PlatformHooks m_Previous;
        std::vector<QualitySettings*> m_Made;
    };

    // The list as a version-4 writer stored it.
    struct Version4Settings
    {
        int32_t m_CurrentQuality = 0;
        dynamic_array<QualitySetting> m_QualitySettings{ kMemTempAlloc };
        // Differs from m_CurrentQuality (0) on purpose of the check: the conversion test expects
        // index 3, which shows that this field decides the level for version 4.
        int32_t m_DefaultMobileQuality = 3;

        static const char* GetTypeString() { return "QualitySettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(4);
            transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
            transfer.Transfer(m_QualitySettings, "m_QualitySettings");
            transfer.Align();
            transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality");
        }
    };

    // Six named levels of a version-2 writer.
    struct Version2Settings
    {
        // Version 2 kept each level as a field of its own rather than as a list, and stored no
        // index.
        QualitySetting levels[6];

        static const char* GetTypeString() { return "QualitySettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            // The position of a name gives the level's index after conversion: "Fastest" is read
            // as level 0 and "Fantastic" as level 5.
            const char* names[6] = { "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic" };
            for (int i = 0; i < 6; ++i)
                transfer.Transfer(levels[i], names[i]);
        }
    };

    // A version-1 level: "blendWeights" and "syncToVBL".
    struct Version1Level
    {
        // Built-in level 0 has skinWeights 1, so a 4 found there after the read must come from
        // this field.
        int32_t blendWeights = 4;
        bool syncToVBL = true;

        static const char* GetTypeString() { return "QualitySetting"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(blendWeights, "blendWeights");
            transfer.Transfer(syncToVBL, "syncToVBL");
            transfer.Align();
        }
    };
    struct SettingsOfVersion1Levels
    {
        int32_t m_CurrentQuality = 0;
        dynamic_array<Version1Level> m_QualitySettings{ kMemTempAlloc };

        static const char* GetTypeString() { return "QualitySettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The list is at the current version and just its levels are old, so this exercises
            // the conversion of QualitySetting apart from that of QualitySettings.
            transfer.SetVersion(5);
            transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
            transfer.Transfer(m_QualitySettings, "m_QualitySettings");
            transfer.Align();
        }
    };
}

// The tables are indexed by level: column 3 is "High" with 2 lights, 2 skin weights, a raycast
// budget of 256 and a bias of 1.0. A change to a built-in level has to be made here as well.
TEST_F(QualitySettingsTests, ResetGivesTheSixBuiltinLevelsAndUltra)
{
    QualitySettings& settings = Make();
    const dynamic_array<QualitySetting>& levels = settings.GetLevels();
    ASSERT_EQ(6u, levels.size());
    const char* names[6] = { "Very Low", "Low", "Medium", "High", "Very High", "Ultra" };
    const int lights[6] = { 0, 0, 1, 2, 3, 4 };
    const int skin[6] = { 1, 2, 2, 2, 4, 255 };
    const int budget[6] = { 4, 16, 64, 256, 1024, 4096 };
    const float bias[6] = { 0.3f, 0.4f, 0.7f, 1.0f, 1.5f, 2.0f };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_STREQ(names[i], levels[size_t(i)].name.c_str());
        EXPECT_EQ(lights[i], levels[size_t(i)].pixelLightCount);
        EXPECT_EQ(skin[i], levels[size_t(i)].skinWeights);
        EXPECT_EQ(budget[i], levels[size_t(i)].particleRaycastBudget);
        EXPECT_FLOAT_EQ(bias[i], levels[size_t(i)].lodBias);
        EXPECT_EQ(1, levels[size_t(i)].shadowProjection);
        EXPECT_EQ(1024, levels[size_t(i)].streamingMipmapsMaxFileIORequests);
    }
    // No preference is set, so waking up leaves the index that Reset chose, the last of the six.
    EXPECT_EQ(5, settings.GetCurrentIndex());
    EXPECT_TRUE(levels[3].softVegetation);
    EXPECT_FALSE(levels[3].softParticles);
    EXPECT_EQ(2, levels[4].antiAliasing);
    EXPECT_EQ(1, levels[0].textureQuality);
}

// Level 2 gets values that differ from the built-in ones, so a reader that left the target's own
// level in place would fail the checks below.
TEST_F(QualitySettingsTests, TheStoredFormReadsBackThroughBothReaders)
{
    QualitySettings& source = Make();
    source.GetLevels()[2].name = "Custom";
    source.GetLevels()[2].shadowCascade4Split = Vector3f(0.1f, 0.3f, 0.6f);
    source.GetLevels()[2].asyncUploadPersistentBuffer = false;
    // The index stays 5 while five levels remain, so the stored bytes hold an index past the end
    // and the read has to bring it to 4.
    source.GetLevels().pop_back();
    source.SetStrippedMaximumLODLevel(3);
    Stored stored = StoreObject(source);

    // Both targets start with six levels, so finding five afterwards also shows that a read
    // shortens the list instead of just overwriting its start.
    QualitySettings& streamed = Make();
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    QualitySettings& checked = Make();
    // The checked reader's result must equal the stored size, which means that it went through all
    // the bytes.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(checked, stored));
    for (QualitySettings* settings : { &streamed, &checked })
    {
        ASSERT_EQ(5u, settings->GetLevels().size());
        EXPECT_STREQ("Custom", settings->GetLevels()[2].name.c_str());
        // Compared without a tolerance: storing a float must not change its value.
        EXPECT_EQ(0.6f, settings->GetLevels()[2].shadowCascade4Split.z);
        EXPECT_FALSE(settings->GetLevels()[2].asyncUploadPersistentBuffer);
        EXPECT_EQ(4, settings->GetCurrentIndex());  // 5 clamped to the five levels
        EXPECT_EQ(3, settings->GetStrippedMaximumLODLevel());
    }
}

// Covers three repairs: an empty list, values outside a level's ranges, and an index outside the
// list.
TEST_F(QualitySettingsTests, ConsistencyRepairsLevelsAndTheIndex)
{
    // The index is still 5 here from the built-in levels, so the repair has to add a level and
    // then clamp the index to 0.
    QualitySettings& empty = Make(true);
    empty.CheckConsistency();
    ASSERT_EQ(1u, empty.GetLevels().size());
    EXPECT_STREQ("High", empty.GetLevels()[0].name.c_str());
    EXPECT_EQ(2, empty.GetLevels()[0].pixelLightCount);
    EXPECT_EQ(0, empty.GetCurrentIndex());

    struct Case
    {
        int antiAliasing, expectedAntiAliasing, cascades, expectedCascades;
    };
    // Unsupported counts go down to the next supported one: 3 samples become 2, 6 become 4, 16
    // become 8 and 1 becomes 0; 3 cascades become 2 and 7 become 4. Zero cascades go up to 1, the
    // least allowed, and 4 stays as it is.
    const Case cases[] = { { 3, 2, 3, 2 }, { 6, 4, 0, 1 }, { 16, 8, 7, 4 }, { 1, 0, 4, 4 } };
    for (const Case& c : cases)
    {
        QualitySettings& settings = Make();
        // Used again after CheckConsistency, so it relies on the repair changing a filled list in
        // place and not moving its elements.
        QualitySetting& level = settings.GetLevels()[0];
        level.antiAliasing = c.antiAliasing;
        level.shadowCascades = c.cascades;
        level.lodBias = 0.0f;
        level.streamingMipmapsMemoryBudget = 5000.0f;
        // Skin weights go up where sample counts go down: 3 becomes 4.
        level.skinWeights = 3;
        settings.CheckConsistency();
        EXPECT_EQ(c.expectedAntiAliasing, level.antiAliasing) << c.antiAliasing;
        EXPECT_EQ(c.expectedCascades, level.shadowCascades) << c.cascades;
        EXPECT_FLOAT_EQ(0.01f, level.lodBias);
        EXPECT_EQ(4096.0f, level.streamingMipmapsMemoryBudget);
        EXPECT_EQ(4, level.skinWeights);
    }

    QualitySettings& three = Make();
    three.GetLevels().resize_initialized(3);
    // With three levels, 9 is clamped to 2 and -1 to 0, so both ends of the range are tried.
    three.SetCurrentIndexForTests(9);
    three.CheckConsistency();
    EXPECT_EQ(2, three.GetCurrentIndex());
    three.SetCurrentIndexForTests(-1);
    three.CheckConsistency();
    EXPECT_EQ(0, three.GetCurrentIndex());
    // The setter writes to the current level, which is level 0 after the clamp above.
    three.SetShadowDistance(-5.0f);
    EXPECT_EQ(0.0f, three.GetShadowDistance());
}

TEST_F(QualitySettingsTests, OlderVersionsReadThroughTheirConversions)
{
    Version4Settings v4;
    // Names unlike the built-in ones, so the checks below prove that the version 4 conversion
    // replaces the stored names of six levels.
    for (const char* name : { "A", "B", "C", "D", "E", "F" })
    {
        QualitySetting level;
        level.name = name;
        v4.m_QualitySettings.push_back(level);
    }
    Stored stored4 = Store(v4);
    QualitySettings& fromV4 = Make();
    CheckedReadInto(fromV4, stored4);
    EXPECT_EQ(3, fromV4.GetCurrentIndex());
    EXPECT_STREQ("Very Low", fromV4.GetLevels()[0].name.c_str());
    EXPECT_STREQ("Ultra", fromV4.GetLevels()[5].name.c_str());

    Version2Settings v2;
    for (int i = 0; i < 6; ++i)
        v2.levels[i].pixelLightCount = 10 + i;
    Stored stored2 = Store(v2);
    // Starts without levels, so the six found afterwards were made by the conversion.
    QualitySettings& fromV2 = Make(true);
    CheckedReadInto(fromV2, stored2);
    ASSERT_EQ(6u, fromV2.GetLevels().size());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(10 + i, fromV2.GetLevels()[size_t(i)].pixelLightCount);
        // A fresh QualitySetting has 1 here, so the 0 is put in by the conversion of old lists.
        EXPECT_EQ(0, fromV2.GetLevels()[size_t(i)].shadowProjection);
    }
    EXPECT_EQ(2, fromV2.GetCurrentIndex());  // "m_DefaultMobileQuality" absent

    SettingsOfVersion1Levels v1;
    // One stored level over six built-in ones: the list shrinks to one, and level 0 is the one
    // read over.
    v1.m_QualitySettings.push_back(Version1Level());
    Stored stored1 = Store(v1);
    QualitySettings& fromV1 = Make();
    CheckedReadInto(fromV1, stored1);
    ASSERT_EQ(1u, fromV1.GetLevels().size());
    EXPECT_EQ(4, fromV1.GetLevels()[0].skinWeights);
    // syncToVBL true becomes a count of 1.
    EXPECT_EQ(1, fromV1.GetLevels()[0].vSyncCount);
    // A field the stored level lacks keeps the value of the level read over.
    EXPECT_STREQ("Very Low", fromV1.GetLevels()[0].name.c_str());
}

TEST_F(QualitySettingsTests, ThePreferencePicksTheLevelAtWakeUp)
{
    struct Case
    {
        std::optional<int> preference;
        int expected;
    };
    // Without a preference the index set beforehand, 2, stays. A stored 1 is taken as it is, 17 is
    // clamped to the last level, 5, and -3 to the first, 0.
    const Case cases[] = { { std::nullopt, 2 }, { 1, 1 }, { 17, 5 }, { -3, 0 } };
    for (const Case& c : cases)
    {
        s_Preference = c.preference;
        QualitySettings& settings = Make();
        // Make has already woken the object with this preference, so the index is set to a known
        // value before the wake-up under test.
        settings.SetCurrentIndexForTests(2);
        settings.AwakeFromLoad(kDidLoadFromDisk);
        // The -100 just labels the case without a preference in a failure message.
        EXPECT_EQ(c.expected, settings.GetCurrentIndex()) << (c.preference ? *c.preference : -100);
    }
}

TEST_F(QualitySettingsTests, ApplySettingsPushesTheCurrentLevel)
{
    QualitySettings& settings = Make();
    settings.SetCurrentIndexForTests(2);
    settings.GetLevels()[2].maximumLODLevel = 1;
    settings.GetLevels()[2].streamingMipmapsRenderersPerFrame = 100;
    settings.ApplySettings(-1, false);
    // The whole log is compared, so this fixes the order of the pushes and also shows that no
    // "display" entry appears when compare is false.
    EXPECT_EQ((std::vector<std::string>{ "aniso 1", "limit 0 reload", "bias 0.700000", "maxlod 1", "streaming off", "budget 512", "renderers 100" }),
              s_Applied);

    // Medium and High share anti-aliasing and vertical sync; Very High does not.
    s_Applied.clear();
    settings.SetCurrentIndexForTests(3);
    // The caller names the previous level by index, after the new index has been set.
    settings.ApplySettings(2, true);
    // The bias is the third push, after the anisotropic mode and the texture limit.
    EXPECT_EQ(std::string("bias 1.000000"), s_Applied[2]);
    EXPECT_EQ(s_Applied.end(), std::find(s_Applied.begin(), s_Applied.end(), "display"));
    s_Applied.clear();
    settings.SetCurrentIndexForTests(4);
    settings.ApplySettings(3, true);
    // The display is asked last, once the other values of the level have been pushed.
    EXPECT_EQ("display", s_Applied.back());
}

TEST_F(QualitySettingsTests, TheReadersTakeTheCurrentLevel)
{
    // The manager slot is still empty, so these three show the fallbacks: no lights, no shadows
    // and the caller's own sample count.
    EXPECT_EQ(0, GetQualityPixelLightCount());
    EXPECT_FALSE(GetQualityShadowsEnabled());
    EXPECT_EQ(3, GetQualitySurfaceAntiAliasing(3));
    QualitySettings& settings = Make();
    // Make does not fill the slot, and the readers find the settings through it.
    SetManagerBySlot(ManagerContext::kQualitySettings, &settings);
    EXPECT_EQ(4, GetQualityPixelLightCount());
    EXPECT_TRUE(GetQualityShadowsEnabled());
    // "Ultra" has 2 samples; the default of 3 no longer counts once settings exist.
    EXPECT_EQ(2, GetQualitySurfaceAntiAliasing(3));
    settings.GetLevels()[5].antiAliasing = 8;
    // A level may hold 8 samples, but the surface takes at most 4.
    EXPECT_EQ(4, GetQualitySurfaceAntiAliasing(1));
    settings.SetCurrentIndexForTests(0);
    // The lowest level has no anti-aliasing, which the reader raises to 1; the default of 4 is not
    // used.
    EXPECT_EQ(1, GetQualitySurfaceAntiAliasing(4));
    EXPECT_FALSE(GetQualityShadowsEnabled());
}

namespace
{
    // The applier is a lambda without captures, as a function pointer requires, so it reaches the
    // settings through this pointer.
    QualitySettings* s_Emptied = nullptr;
}

// An applier is foreign code and may change the list in the middle of an apply. The values pushed
// after it must still be those of the level that was current at the start, so ApplySettings cannot
// go back to the list between calls.
TEST_F(QualitySettingsTests, AnApplierThatChangesTheLevelsLeavesTheRestOfTheApplyWhole)
{
    QualitySettings& settings = Make();
    s_Emptied = &settings;
    QualitySettingsAppliers appliers;
    // This is the first push of an apply, so the levels are gone before any of the later values is
    // due. The appliers left null must be passed over.
    appliers.setAnisotropicFiltering = [](int) { s_Emptied->GetLevels().clear(); };
    appliers.setLODBias = [](float bias) { s_Applied.push_back("bias " + std::to_string(bias)); };
    appliers.reapplyDisplaySettings = [] { s_Applied.push_back("display"); };
    SetQualitySettingsAppliers(appliers);
    settings.SetCurrentIndexForTests(5);
    settings.ApplySettings(0, true);
    // 2.0 is the bias of "Ultra", and "display" comes from comparing levels 0 and 5, though
    // neither exists any more when the display is asked.
    EXPECT_EQ((std::vector<std::string>{ "bias 2.000000", "display" }), s_Applied);
    EXPECT_TRUE(settings.GetLevels().empty());
    s_Emptied = nullptr;
}
