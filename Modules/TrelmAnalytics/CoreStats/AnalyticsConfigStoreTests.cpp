// The configuration store: texts applied only when changed, sections told whether they are
// present, the parsed values' kinds, the ready callbacks; and the remote-settings notifier over
// it, with the script calls recorded and the main thread's jobs run by the test.
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"
#include "Modules/TrelmAnalytics/CoreStats/RemoteSettingsNotifier.h"
#include "Modules/TrelmAnalytics/Dispatcher/ConfigValue.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What the notifier's script functions were called with, in call order. It is shared by all tests
// of the fixture, so SetUp clears it.
std::vector<std::string> s_Calls;

// The user data of OnSection and OnReady: both append to the same list, which lets a test check
// the order between section and ready callbacks.
struct SectionRecord
{
    std::vector<std::string> calls;
    ConfigValue connect;
};

void OnSection(const void* data, const core::string& key, JSONRead& reader, bool responded, bool present)
{
    // The callback array hands the user data back as const; the tests register a non-const record,
    // so writing through the cast is allowed.
    SectionRecord& record = *const_cast<SectionRecord*>(static_cast<const SectionRecord*>(data));
    record.calls.push_back(std::string(key.c_str()) + (responded ? " responded" : "") + (present ? " present" : " absent"));
    // The reader stands at the document's root, so the section is read by its name. An absent
    // section is not read and leaves connect as it was.
    if (present && key == core::string("connect"))
        reader.Transfer(record.connect, "connect");
}

void OnReady(const void* data, bool responded, bool changed, int32_t code)
{
    SectionRecord& record = *const_cast<SectionRecord*>(static_cast<const SectionRecord*>(data));
    // Code 200 with both flags set gives "ready 11 200": responded first, then changed.
    record.calls.push_back(std::string("ready ") + (responded ? "1" : "0") + (changed ? "1 " : "0 ") + std::to_string(code));
}

class ConfigStoreTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The queue outlives the single test: it is created once and then reused.
        if (GetBackgroundJobQueue() == nullptr)
            CreateBackgroundJobQueue();
        // Jobs left over from before must run ahead of the clear, or they could add their calls to
        // this test's list.
        RunMainThreadJobs();
        s_Calls.clear();
        m_Store = TRELM_NEW(AnalyticsConfigStore, kMemCloudService)();
    }
    void TearDown() override
    {
        RunMainThreadJobs();
        m_Store->Release();
    }
    static void RunMainThreadJobs() { GetBackgroundJobQueue()->ExecuteMainThreadJobs(); }

    AnalyticsConfigStore* m_Store = nullptr;
};

// Script functions that write their name and arguments to s_Calls instead of calling scripts.
RemoteSettingsCalls RecordingCalls()
{
    RemoteSettingsCalls calls;
    calls.updated = [](bool responded) { s_Calls.push_back(std::string("RemoteSettingsUpdated ") + (responded ? "1" : "0")); };
    calls.beforeFetch = [] { s_Calls.push_back("RemoteSettingsBeforeFetchFromServer"); };
    calls.updateCompleted = [](bool responded, bool changed, int32_t code) {
        s_Calls.push_back(std::string("RemoteSettingsUpdateCompleted ") + (responded ? "1" : "0") + (changed ? "1 " : "0 ") + std::to_string(code));
    };
    return calls;
}
} // namespace

// Four texts are applied, but only the first and the last reach the sections, while the ready
// callbacks run four times.
TEST_F(ConfigStoreTests, OnlyAChangedTextReachesTheSections)
{
    SectionRecord record;
    m_Store->GetSectionCallbacks("connect").Register(&OnSection, &record);
    m_Store->GetSectionCallbacks("prefs").Register(&OnSection, &record);
    m_Store->GetReadyCallbacks().Register(&OnReady, &record);
    const core::string text("{\"connect\":{\"enabled\":false,\"protocol_version\":4}}");
    m_Store->ApplyText(text, true, true, 200);
    // The same hash as before: no section is told, and ready reports changed as 0.
    m_Store->ApplyText(text, true, true, 200);
    // Without success the text is not even hashed, so the stored hash and values stay as they
    // were.
    m_Store->ApplyText(core::string(), false, false, 0);
    // Makes the text below count as new although its hash equals the last one.
    m_Store->ForgetHash();
    m_Store->ApplyText(text, false, true, 304);
    // The sections come in the map's key order, not in the order of registration. The ForgetHash
    // round is the one without "responded", since it was applied with false.
    EXPECT_EQ((std::vector<std::string>{"connect responded present", "prefs responded absent", "ready 11 200", "ready 10 200", "ready 00 0",
                                        "connect present", "prefs absent", "ready 01 304"}),
              record.calls);
    EXPECT_FALSE(record.connect.enabled);
    EXPECT_EQ(4, record.connect.protocol_version);
    EXPECT_FALSE(m_Store->GetResponded()) << "the flag the last changed text came with";
}

// Each JSON literal has to arrive through the TreeBuilder method of its own kind, and the root
// must answer only for members that are objects.
TEST_F(ConfigStoreTests, ParsedValuesKeepTheirKinds)
{
    // The integers are chosen by range: -1 fits 32 bits, 5000000000 is above 2147483647 and needs
    // 64, and 18446744073709551615 is the largest unsigned 64-bit value, beyond any signed one.
    m_Store->ApplyText(core::string("{\"prefs\":{\"i\":-1,\"big\":5000000000,\"u\":18446744073709551615,\"d\":1.5,\"b\":true,\"s\":\"x\","
                                    "\"a\":[1,null,[2]],\"o\":{\"k\":1,\"k\":2}},\"n\":5}"),
                       true, true, 200);
    const AnalyticsConfigValue* prefs = m_Store->FindObject("prefs");
    ASSERT_NE(nullptr, prefs);
    struct Case
    {
        const char* key;
        AnalyticsConfigValue::Kind kind;
    };
    const Case cases[] = {{"i", AnalyticsConfigValue::kInt32}, {"big", AnalyticsConfigValue::kInt64}, {"u", AnalyticsConfigValue::kUInt64},
                          {"d", AnalyticsConfigValue::kDouble}, {"b", AnalyticsConfigValue::kBool}, {"s", AnalyticsConfigValue::kString},
                          {"a", AnalyticsConfigValue::kArray}, {"o", AnalyticsConfigValue::kObject}};
    for (const Case& c : cases)
    {
        const AnalyticsConfigValue* value = prefs->Find(c.key);
        ASSERT_NE(nullptr, value) << c.key;
        EXPECT_EQ(c.kind, value->kind) << c.key;
    }
    EXPECT_EQ(5000000000, prefs->Find("big")->integer);
    EXPECT_EQ(UINT64_MAX, prefs->Find("u")->unsignedValue);
    const AnalyticsConfigValue& array = *prefs->Find("a");
    // The null takes a place of its own, so [1,null,[2]] has three elements and the inner array
    // sits at index 2.
    ASSERT_EQ(3u, array.elements.size());
    EXPECT_EQ(AnalyticsConfigValue::kNull, array.elements[1].kind);
    EXPECT_EQ(AnalyticsConfigValue::kArray, array.elements[2].kind);
    EXPECT_EQ(2, prefs->Find("o")->Find("k")->integer) << "a later duplicate wins";
    EXPECT_EQ(nullptr, m_Store->FindObject("n")) << "not an object";
    EXPECT_EQ(nullptr, m_Store->FindObject("missing"));
}

// Follows the two ways a notice travels: the before-request call goes straight through, while the
// update and completion calls are queued as main-thread jobs.
TEST_F(ConfigStoreTests, TheNotifierTellsScriptsOnTheMainThread)
{
    RemoteSettingsNotifier notifier("prefs", RecordingCalls(), false);
    notifier.Attach(m_Store);
    // The store has no values yet, so attaching finds no section and queues no notice.
    EXPECT_EQ(nullptr, notifier.GetSection());
    m_Store->GetBeforeRequestCallbacks().Invoke();
    EXPECT_EQ(std::vector<std::string>{"RemoteSettingsBeforeFetchFromServer"}, s_Calls) << "at once, on the requesting thread";
    m_Store->ApplyText(core::string("{\"prefs\":{\"volume\":3}}"), true, true, 200);
    EXPECT_EQ(1u, s_Calls.size()) << "the others wait for the main thread";
    ASSERT_NE(nullptr, notifier.GetSection());
    RunMainThreadJobs();
    // The update notice comes ahead of the completion because ApplyText runs the section callbacks
    // before the ready ones.
    EXPECT_EQ((std::vector<std::string>{"RemoteSettingsBeforeFetchFromServer", "RemoteSettingsUpdated 1", "RemoteSettingsUpdateCompleted 11 200"}), s_Calls);

    // A section that is no object: no update notice, the completion still.
    s_Calls.clear();
    // The section callback still gets present as true here, since the key exists. It is the
    // value's kind that holds back the update notice and makes GetSection null.
    m_Store->ApplyText(core::string("{\"prefs\":5}"), true, true, 200);
    RunMainThreadJobs();
    EXPECT_EQ(std::vector<std::string>{"RemoteSettingsUpdateCompleted 11 200"}, s_Calls);
    EXPECT_EQ(nullptr, notifier.GetSection());
}

TEST_F(ConfigStoreTests, ANotifierThatSkipsRequestsOrWentAwayTellsNoMore)
{
    // Applied before any notifier exists, with responded false, so that Attach meets a store that
    // already has the section.
    m_Store->ApplyText(core::string("{\"prefs\":{}}"), false, true, 0);
    {
        // With true as the last argument, neither the request nor the completion reaches the
        // scripts; only section updates do.
        RemoteSettingsNotifier quiet("prefs", RecordingCalls(), true);
        quiet.Attach(m_Store);
        quiet.Attach(m_Store); // once
        m_Store->GetBeforeRequestCallbacks().Invoke();
        m_Store->ApplyText(core::string("{\"prefs\":{\"a\":1}}"), true, true, 200);
    } // destroyed with two notices queued: they carry what they tell
    RunMainThreadJobs();
    // The first notice comes from Attach finding the section and carries the stored responded
    // flag, 0; the second comes from the changed text. A second registration by the repeated
    // Attach would have shown up as one more entry.
    EXPECT_EQ((std::vector<std::string>{"RemoteSettingsUpdated 0", "RemoteSettingsUpdated 1"}), s_Calls);
    s_Calls.clear();
    // The text differs from the last one, so the store does run its callbacks; an empty list
    // therefore shows that the destroyed notifier is no longer registered.
    m_Store->ApplyText(core::string("{\"prefs\":{\"a\":2}}"), true, true, 200);
    RunMainThreadJobs();
    EXPECT_TRUE(s_Calls.empty()) << "detached";
}
