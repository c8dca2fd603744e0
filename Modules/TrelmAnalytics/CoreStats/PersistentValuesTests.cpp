// The analytics persistent values: their text with the six keys in order, partial and broken
// texts, Reset, and the two stores (the service's "values" file, the preference).
#include "Modules/TrelmAnalytics/CoreStats/PersistentValues.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsFolder.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsTestSupport.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatcherService.h"
#include "Runtime/Interfaces/PlatformHooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

using TrelmEngine::Analytics::PersistentValues;

namespace
{
// The hook lambdas capture nothing, so what they write to has to be reachable without the fixture.
// It outlives a single test, hence the clear in SetUp.
std::map<std::string, std::string> s_Preferences;

// Puts an in-memory map behind the preference hooks and a scratch folder behind the analytics
// files, so the tests neither read nor change what the machine has stored.
class PersistentValuesTests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        s_Preferences.clear();
        // Kept for TearDown. The changed set starts as a copy of it, so the hooks other than these
        // two stay as they were.
        m_Saved = GetPlatformHooks();
        PlatformHooks hooks = m_Saved;
        hooks.preferences.setString = [](PlatformText key, PlatformText value) {
            s_Preferences[std::string(key.data, key.size)] = std::string(value.data, value.size);
            return true;
        };
        hooks.preferences.getString = [](PlatformText key, PlatformTextReceiver receive, void* context) {
            const auto found = s_Preferences.find(std::string(key.data, key.size));
            // A missing key returns before the receiver is called; that is the path LoadValues
            // takes when nothing is stored yet.
            if (found == s_Preferences.end())
                return false;
            receive(context, PlatformText{found->second.data(), found->second.size()});
            return true;
        };
        SetPlatformHooks(hooks);
        std::filesystem::create_directories(m_Scratch / "Documents");
        SetAnalyticsBaseFolderForTests((m_Scratch / "Documents").c_str());
    }
    void TearDown() override
    {
        // Both settings are global and would leak into the next test. They are undone before the
        // base fixture's own TearDown, the reverse of SetUp.
        SetAnalyticsBaseFolderForTests(nullptr);
        SetPlatformHooks(m_Saved);
        FileSystemTest::TearDown();
    }

    static void Fill(PersistentValues& values)
    {
        // The quotes belong to the value, so the text must escape them and the reader must undo
        // that.
        values.m_ConfigETag = "\"e1\"";
        values.m_AppInfoHash = 77;
        values.m_AppInstalled = true;
        values.m_EngineVersion = "2019.1.12f1";
        values.m_AppVersion = "1.0";
        // Inserted as b, a and expected as a, b: the text follows the set's order, not the order
        // of insertion.
        values.m_RegisteredEvents.insert(core::string("b"));
        values.m_RegisteredEvents.insert(core::string("a"));
    }

    PlatformHooks m_Saved;
};
} // namespace

TEST_F(PersistentValuesTests, TheTextHoldsTheSixKeysInOrder)
{
    PersistentValues values;
    Fill(values);
    EXPECT_EQ("{\"config_etag\":\"\\\"e1\\\"\",\"app_info_hash\":77,\"app_installed\":true,\"engine_ver\":\"2019.1.12f1\",\"app_ver\":\"1.0\","
              "\"registered_events\":[\"a\",\"b\"]}",
              std::string(values.ToText().c_str()));
    // Starts from defaults, so a key that Write stores and Read misses shows up as a difference
    // between the two texts.
    PersistentValues back;
    ASSERT_TRUE(back.FromText(values.ToText()));
    EXPECT_EQ(values.ToText(), back.ToText());
}

TEST_F(PersistentValuesTests, PartialAndBrokenTextsKeepWhatTheyDoNotHold)
{
    PersistentValues values;
    Fill(values);
    EXPECT_FALSE(values.FromText(core::string()));
    const core::string before = values.ToText();
    // Returns true although nothing could be taken from it; only the comparison below shows that
    // the fields survived.
    EXPECT_TRUE(values.FromText(core::string("{\"app_ver\":")));
    EXPECT_EQ(before, values.ToText()) << "a text that does not parse changes nothing";
    // Holds two of the six keys. The engine version is not among them and must keep the value Fill
    // gave it.
    EXPECT_TRUE(values.FromText(core::string("{\"app_ver\":\"2.0\",\"registered_events\":[\"z\"]}")));
    EXPECT_EQ("2.0", std::string(values.m_AppVersion.c_str()));
    EXPECT_EQ("2019.1.12f1", std::string(values.m_EngineVersion.c_str()));
    ASSERT_EQ(1u, values.m_RegisteredEvents.size()) << "an array replaces the set";
    EXPECT_EQ("z", std::string(values.m_RegisteredEvents.begin()->c_str()));

    // Runs on the mixed state from above: the hash, the flag and the ETag go, while "2.0" and the
    // one event stay.
    values.Reset();
    EXPECT_EQ(0u, values.m_AppInfoHash);
    EXPECT_FALSE(values.m_AppInstalled);
    EXPECT_EQ("", std::string(values.m_ConfigETag.c_str()));
    EXPECT_EQ("2.0", std::string(values.m_AppVersion.c_str()));
    EXPECT_EQ("2019.1.12f1", std::string(values.m_EngineVersion.c_str()));
    EXPECT_EQ(1u, values.m_RegisteredEvents.size());
}

TEST_F(PersistentValuesTests, TheValuesFileOrThePreferenceKeepsThem)
{
    DispatcherService service;
    service.SetServiceType(1);
    ASSERT_TRUE(service.Initialize("proj", 0));
    PersistentValues values;
    Fill(values);
    // The file goes first. The preference pass then expects to find nothing, which also proves
    // that saving to the file did not write the preference.
    for (bool dataFolder : {true, false})
    {
        SCOPED_TRACE(dataFolder);
        // New in each pass, so a match after loading cannot come from values left by the pass
        // before.
        PersistentValues loaded;
        EXPECT_FALSE(loaded.LoadValues(service, dataFolder)) << "nothing stored yet";
        ASSERT_TRUE(values.SaveValues(service, dataFolder));
        ASSERT_TRUE(loaded.LoadValues(service, dataFolder));
        EXPECT_EQ(values.ToText(), loaded.ToText());
    }
    // Compares the raw contents of both stores: each holds exactly the text of ToText, with
    // nothing added around it.
    EXPECT_EQ(std::string(values.ToText().c_str()), ReadFileText(std::string(service.GetFolder().c_str()) + "/values"));
    EXPECT_EQ(std::string(values.ToText().c_str()), s_Preferences.at("trelm.analytics_values"));
    service.Shutdown();
}
