// The 18 internal calls of the analytics, remote-configuration and advertising script classes,
// called by their signatures over an analytics core whose held events the tests read: each add's
// value and size, a repeated key, a released event, the transaction's refusals and its empty
// texts, the null event, the advertising record read back and its one game id.
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"
#include "Modules/TrelmAnalytics/Public/Events/UserCustomEvent.h"
#include "Modules/TrelmAnalytics/Public/RemoteConfigSettings.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/Analytics/AnalyticsScriptTestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

namespace AnalyticsExportTest
{
using ExportTest::RaisedBy;
using ExportTest::Resolve;
using AnalyticsScriptTest::Parsed;
using TrelmEngine::Analytics::UserCustomEvent;
typedef ScriptingObjectPtr Ref;
typedef ScriptingStringPtr Str;
// Script booleans cross the boundary as one byte, which lets a test pass values other than 0 and
// 1.
typedef unsigned char NativeBool;

// These repeat the class prefixes of the binding table, so each test names a call by its full
// signature. A mismatch in the text means the call is not found.
#define EVENT_CALL(signature) "TrelmEngine.Analytics.CustomEventData::" signature
#define ANALYTICS_CALL(signature) "TrelmEngine.Analytics.Analytics::" signature
#define ADS_CALL(signature) "TrelmEngine.Advertisements.TrelmAdsSettings::" signature

// A null C string stays a null script string, so tests can tell a null argument from an empty one.
Str Text(const char* text)
{
    return text != nullptr ? Scripting::NewString(text) : nullptr;
}

// Adds to the core fixture one script object with a native pointer field, used in the place of a
// script-side event object. The bindings read the event from m_Ptr, so a test picks a live or a
// released event simply by what it stores there.
class AnalyticsExportTests : public AnalyticsScriptTest::AnalyticsCoreFixture
{
protected:
    void SetUp() override
    {
        AnalyticsCoreFixture::SetUp();
        m_Handle = static_cast<ExportTest::NativeHandle*>(ExportTest::NativeHandle::StaticClass()->NewObject());
    }
    void TearDown() override
    {
        // The event is freed before the base fixture goes down, while the core still exists. The
        // handle is null if SetUp stopped early, and a zero m_Ptr is harmless to Destroy. A test
        // that frees the event itself must zero m_Ptr, or it would be freed twice here.
        if (m_Handle != nullptr)
            UserCustomEvent::Destroy(static_cast<UserCustomEvent*>(m_Handle->m_Ptr));
        AnalyticsCoreFixture::TearDown();
    }

    // A script object whose first field holds a new custom event of that name.
    Ref NewEvent(const char* name)
    {
        // Overwrites m_Ptr without freeing what it held, so call this once per test or release the
        // earlier event first.
        m_Handle->m_Ptr = Resolve<void*(Ref, Str)>(EVENT_CALL("Internal_Create(TrelmEngine.Analytics.CustomEventData,System.String)"))(
            m_Handle, Text(name));
        return m_Handle;
    }
    // Dereferences without a check: valid only between NewEvent and the release of the event.
    UserCustomEvent& Event() { return *static_cast<UserCustomEvent*>(m_Handle->m_Ptr); }
    // The event's "custom_params" as the core would send them.
    rapidjson::Document Parameters()
    {
        core::string text;
        TrelmEngine::Analytics::SerializeEvent(Event(), text, 1, "analytics");
        rapidjson::Document event = Parsed(text.c_str());
        rapidjson::Document parameters;
        // An event with no parameters has no "custom_params" member, and the result then stays a
        // JSON null. Callers that are not sure of a parameter must test IsObject() first.
        if (event.IsObject() && event["msg"].HasMember("custom_params"))
            parameters.CopyFrom(event["msg"]["custom_params"], parameters.GetAllocator());
        // The values were copied with the result's own allocator, because the document they were
        // parsed into is destroyed on return.
        return parameters;
    }
    // Goes through the resolved script call with the arguments in the script's order, and lets
    // null texts through as null script strings.
    int32_t Transaction(const char* product, double amount, const char* currency, const char* receipt, const char* signature, bool service)
    {
        return Resolve<int32_t(Str, double, Str, Str, Str, NativeBool)>(
            ANALYTICS_CALL("Transaction(System.String,System.Double,System.String,System.String,System.String,System.Boolean)"))(
            Text(product), amount, Text(currency), Text(receipt), Text(signature), service ? 1 : 0);
    }

    ExportTest::NativeHandle* m_Handle = nullptr;
};

// Each kind of value: the writer it goes through and the size it adds (the key's bytes plus 4, 8,
// 1 or the text's bytes).
TEST_F(AnalyticsExportTests, EachAddWritesItsValueAndGrowsTheSizeByKeyAndValue)
{
    // One add to try: the key, the call that makes it, the bytes by which the event's total size
    // must rise, and a check of the value after it has been serialized and parsed again.
    struct Row
    {
        const char* key;
        std::function<NativeBool(Ref, Str)> add;
        uint64_t grows;
        std::function<bool(const rapidjson::Value&)> holds;
    };
    // The sizes count UTF-8 bytes, not characters: "name" with "abc" is 4 + 3 = 7, and "é✓" is 2 +
    // 3 = 5 bytes on top of the 4 of "wide". A null text adds only its key. The numbers are chosen
    // to fail in a wrong width or sign: 4000000000 is beyond int32_t, -5000000000 needs 64 bits,
    // and the last one is the largest uint64_t.
    const Row rows[] = {
        {"name", [](Ref e, Str k) { return Resolve<NativeBool(Ref, Str, Str)>(EVENT_CALL("AddString(System.String,System.String)"))(e, k, Text("abc")); },
         7, [](const rapidjson::Value& v) { return v.IsString() && v.GetString() == std::string("abc"); }},
        {"wide", [](Ref e, Str k) { return Resolve<NativeBool(Ref, Str, Str)>(EVENT_CALL("AddString(System.String,System.String)"))(e, k, Text("é✓")); },
         4 + 5, [](const rapidjson::Value& v) { return v.IsString() && v.GetString() == std::string("é✓"); }},
        {"none", [](Ref e, Str k) { return Resolve<NativeBool(Ref, Str, Str)>(EVENT_CALL("AddString(System.String,System.String)"))(e, k, nullptr); },
         4, [](const rapidjson::Value& v) { return v.IsString() && v.GetStringLength() == 0; }},
        {"level", [](Ref e, Str k) { return Resolve<NativeBool(Ref, Str, int32_t)>(EVENT_CALL("AddInt32(System.String,System.Int32)"))(e, k, -3); },
         9, [](const rapidjson::Value& v) { return v.IsInt() && v.GetInt() == -3; }},
        {"u32", [](Ref e, Str k) { return Resolve<NativeBool(Ref, Str, uint32_t)>(EVENT_CALL("AddUInt32(System.String,System.UInt32)"))(e, k, 4000000000u); },
         7, [](const rapidjson::Value& v) { return v.IsUint() && v.GetUint() == 4000000000u; }},
        {"i64", [](Ref e, Str k) { return Resolve<NativeBool(Ref, Str, int64_t)>(EVENT_CALL("AddInt64(System.String,System.Int64)"))(e, k, -5000000000); },
         11, [](const rapidjson::Value& v) { return v.IsInt64() && v.GetInt64() == -5000000000; }},
        {"u64", [](Ref e, Str k) { return Resolve<NativeBool(Ref, Str, uint64_t)>(EVENT_CALL("AddUInt64(System.String,System.UInt64)"))(e, k, 18446744073709551615u); },
         11, [](const rapidjson::Value& v) { return v.IsUint64() && v.GetUint64() == 18446744073709551615u; }},
        // A script bool may hold any byte: it is written as true.
        {"ok", [](Ref e, Str k) { return Resolve<NativeBool(Ref, Str, NativeBool)>(EVENT_CALL("AddBool(System.String,System.Boolean)"))(e, k, 7); },
         3, [](const rapidjson::Value& v) { return v.IsBool() && v.GetBool(); }},
        {"x", [](Ref e, Str k) { return Resolve<NativeBool(Ref, Str, double)>(EVENT_CALL("AddDouble(System.String,System.Double)"))(e, k, 1.5); },
         9, [](const rapidjson::Value& v) { return v.IsDouble() && v.GetDouble() == 1.5; }},
    };
    // All rows go into the same event, so their keys must differ; a repeated key would be refused.
    // It also shows that later adds work on an event that already has parameters.
    Ref event = NewEvent("typed");
    uint64_t size = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(1, row.add(event, Text(row.key)));
        // The size starts at 0, so the event's name is not counted. It then runs 7, 16, 20, 29,
        // 36, 47, 58, 61 and 70.
        EXPECT_EQ(size + row.grows, Event().GetTotalSize());
        size = Event().GetTotalSize();
        const rapidjson::Document parameters = Parameters();
        // Asserted rather than expected, because the next line indexes the member and must not run
        // without it.
        ASSERT_TRUE(parameters.IsObject() && parameters.HasMember(row.key));
        EXPECT_TRUE(row.holds(parameters[row.key]));
    }
    EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), Event().GetParamCount());
}

TEST_F(AnalyticsExportTests, TheFirstValueOfAKeyStaysAndARepeatAnswersFalse)
{
    auto addInt = Resolve<NativeBool(Ref, Str, int32_t)>(EVENT_CALL("AddInt32(System.String,System.Int32)"));
    auto addString = Resolve<NativeBool(Ref, Str, Str)>(EVENT_CALL("AddString(System.String,System.String)"));
    Ref event = NewEvent("level up");
    EXPECT_EQ(1, addInt(event, Text("level"), 3));
    // The repeat is refused by key alone: the same type with a new value fails, and so does a text
    // under the key of an integer.
    EXPECT_EQ(0, addInt(event, Text("level"), 4));
    EXPECT_EQ(0, addString(event, Text("level"), Text("four")));
    // Still the first add only: 5 bytes of "level" plus 4 for the int32_t. A refused add must not
    // leave its size behind.
    EXPECT_EQ(9u, Event().GetTotalSize());
    EXPECT_EQ(3, Parameters()["level"].GetInt());
    // A null key adds nothing.
    EXPECT_EQ(0, addInt(event, nullptr, 5));
    // The two repeats and the null key all left the count at one.
    EXPECT_EQ(1u, Event().GetParamCount());
}

TEST_F(AnalyticsExportTests, AnAddOnAReleasedOrNullEventRaisesBeforeAnythingIsAdded)
{
    // Each typed add is listed, although they share a helper, so a binding that stopped looking up
    // its event first would show up here.
    const std::vector<std::function<void(Ref)>> adds = {
        [](Ref e) { Resolve<NativeBool(Ref, Str, Str)>(EVENT_CALL("AddString(System.String,System.String)"))(e, Text("k"), Text("v")); },
        [](Ref e) { Resolve<NativeBool(Ref, Str, int32_t)>(EVENT_CALL("AddInt32(System.String,System.Int32)"))(e, Text("k"), 1); },
        [](Ref e) { Resolve<NativeBool(Ref, Str, uint32_t)>(EVENT_CALL("AddUInt32(System.String,System.UInt32)"))(e, Text("k"), 1); },
        [](Ref e) { Resolve<NativeBool(Ref, Str, int64_t)>(EVENT_CALL("AddInt64(System.String,System.Int64)"))(e, Text("k"), 1); },
        [](Ref e) { Resolve<NativeBool(Ref, Str, uint64_t)>(EVENT_CALL("AddUInt64(System.String,System.UInt64)"))(e, Text("k"), 1); },
        [](Ref e) { Resolve<NativeBool(Ref, Str, NativeBool)>(EVENT_CALL("AddBool(System.String,System.Boolean)"))(e, Text("k"), 1); },
        [](Ref e) { Resolve<NativeBool(Ref, Str, double)>(EVENT_CALL("AddDouble(System.String,System.Double)"))(e, Text("k"), 1.0); },
    };
    for (size_t i = 0; i < adds.size(); ++i)
    {
        SCOPED_TRACE(i);
        // A zero pointer is what a released event looks like to the bindings. No event is created
        // in this test, so TearDown has nothing to free.
        m_Handle->m_Ptr = nullptr;
        EXPECT_EQ(ExportTest::kSelfRefused, RaisedBy([&] { adds[i](m_Handle); }));
        // A null script object must raise the same exception as a released one.
        EXPECT_EQ(ExportTest::kSelfRefused, RaisedBy([&] { adds[i](nullptr); }));
    }
}

TEST_F(AnalyticsExportTests, DestroyFreesTheNativeObjectAndIgnoresZero)
{
    // Both destroy calls take the pointer itself, as System.IntPtr, so no script object is needed
    // to call them.
    auto destroyEvent = Resolve<void(void*)>(EVENT_CALL("Internal_Destroy(System.IntPtr)"));
    auto destroyConfig = Resolve<void(void*)>("TrelmEngine.RemoteConfigSettings::Internal_Destroy(System.IntPtr)");
    destroyEvent(nullptr);
    destroyConfig(nullptr);
    NewEvent("freed");
    destroyEvent(m_Handle->m_Ptr);
    // Without this, TearDown would destroy the same event a second time.
    m_Handle->m_Ptr = nullptr;
    // The sanitizer's leak check sees whether the objects were freed.
    destroyConfig(TrelmEngine::Analytics::RemoteConfigSettings::Create("prefs"));
}

TEST_F(AnalyticsExportTests, TransactionsNeedAProductAndACurrencyAndSendNullTextsAsEmpty)
{
    // An empty currency, a null currency and a null product are all refused with 6, which shows
    // that null and empty texts are treated alike.
    EXPECT_EQ(6, Transaction("gems", 1.0, "", "r", "s", false));
    EXPECT_EQ(6, Transaction("gems", 1.0, nullptr, "r", "s", false));
    EXPECT_EQ(6, Transaction(nullptr, 1.0, "EUR", "r", "s", false));
    // A refused transaction must leave nothing held, not merely answer with an error.
    EXPECT_EQ(0u, Held("analytics.transaction.v1"));

    EXPECT_EQ(0, Transaction("gems", 0.99, "EUR", "receipt", "signed", true));
    ASSERT_EQ(1u, Held("analytics.transaction.v1"));
    rapidjson::Document sent = LastHeld();
    EXPECT_STREQ("gems", sent["msg"]["productid"].GetString());
    // Compared exactly, so the amount must come through the JSON text without losing precision.
    EXPECT_EQ(0.99, sent["msg"]["amount"].GetDouble());
    EXPECT_STREQ("EUR", sent["msg"]["currency"].GetString());
    EXPECT_TRUE(sent["msg"]["iap_service"].GetBool());
    EXPECT_STREQ("receipt", sent["msg"]["receipt"]["data"].GetString());

    // Null receipt and signature: empty texts, so no receipt record at all.
    EXPECT_EQ(0, Transaction("gems", 2.0, "EUR", nullptr, nullptr, false));
    // The count is cumulative: the earlier accepted transaction is still held, so this must be 2
    // before the last one is read.
    ASSERT_EQ(2u, Held("analytics.transaction.v1"));
    sent = LastHeld();
    EXPECT_FALSE(sent["msg"].HasMember("receipt"));
    EXPECT_FALSE(sent["msg"]["iap_service"].GetBool());
}

TEST_F(AnalyticsExportTests, CustomEventsReachTheCoreAndANullEventIsRefused)
{
    auto send = Resolve<int32_t(Ref)>(ANALYTICS_CALL("SendCustomEvent(TrelmEngine.Analytics.CustomEventData)"));
    auto sendName = Resolve<int32_t(Str)>(ANALYTICS_CALL("SendCustomEventName(System.String)"));
    // Two forms of a null event: no script object at all, then an object whose pointer is zero.
    // Both give the error code and no exception, unlike the adds.
    EXPECT_EQ(6, send(nullptr));
    m_Handle->m_Ptr = nullptr;
    EXPECT_EQ(6, send(m_Handle));
    EXPECT_EQ(0u, Held("analytics.custom.v1"));

    Ref event = NewEvent("scored");
    Resolve<NativeBool(Ref, Str, int32_t)>(EVENT_CALL("AddInt32(System.String,System.Int32)"))(event, Text("points"), 12);
    // The parameter was added through the script call, so this follows the whole way from create
    // through add to send.
    EXPECT_EQ(0, send(event));
    rapidjson::Document sent = LastHeld();
    EXPECT_STREQ("scored", sent["msg"]["name"].GetString());
    EXPECT_EQ(12, sent["msg"]["custom_params"]["points"].GetInt());

    EXPECT_EQ(0, sendName(Text("started")));
    sent = LastHeld();
    EXPECT_STREQ("started", sent["msg"]["name"].GetString());
    // Without parameters the member is left out altogether, not sent as an empty object.
    EXPECT_FALSE(sent["msg"].HasMember("custom_params"));
    EXPECT_EQ(2u, Held("analytics.custom.v1"));
}

TEST_F(AnalyticsExportTests, WithoutACoreAnalyticsIsNotInitializedAndTheSendsAnswerOne)
{
    auto initialized = Resolve<NativeBool()>(ANALYTICS_CALL("IsInitialized()"));
    EXPECT_EQ(1, initialized());
    RemoveCore();
    // The same resolved function now answers differently, so it must look the core up on each
    // call.
    EXPECT_EQ(0, initialized());
    // Product and currency are valid here, so the 1 can only come from the absent core and not
    // from the argument check, which answers 6.
    EXPECT_EQ(1, Transaction("gems", 1.0, "EUR", "", "", false));
    EXPECT_EQ(1, Resolve<int32_t(Str)>(ANALYTICS_CALL("SendCustomEventName(System.String)"))(Text("x")));
}

TEST_F(AnalyticsExportTests, TheAdsGettersReadTheConnectedSettingsAndOneGameIdServesEveryPlatform)
{
    auto enabled = Resolve<NativeBool()>(ADS_CALL("get_enabled()"));
    auto onStartup = Resolve<NativeBool()>(ADS_CALL("get_initializeOnStartup()"));
    auto testMode = Resolve<NativeBool()>(ADS_CALL("get_testMode()"));
    auto gameId = Resolve<Str(int32_t)>(ADS_CALL("GetGameId(TrelmEngine.RuntimePlatform)"));
    // A reference into the fixture's settings object, so the values set below are the ones the
    // getters read.
    TrelmAdsSettings& ads = m_Settings->m_TrelmAdsSettings;
    // The startup switch differs from the other two, so a getter that read the wrong one of them
    // would be noticed.
    ads.m_Enabled = true;
    ads.m_InitializeOnStartup = false;
    ads.m_TestMode = true;
    ads.m_GameId = "1234567";
    EXPECT_EQ(1, enabled());
    EXPECT_EQ(0, onStartup());
    EXPECT_EQ(1, testMode());
    // The id must be the same whatever number is passed, even a negative one.
    for (int32_t platform : {0, 8, 11, 13, -1})
        EXPECT_EQ("1234567", Scripting::StringToCoreString(gameId(platform))) << platform;

    // With an empty slot there is no settings record, so the switches read 0 although the
    // fixture's object still holds true values.
    SetManagerBySlot(ManagerContext::kTrelmConnectSettings, nullptr);
    EXPECT_EQ(0, enabled());
    EXPECT_EQ(0, testMode());
    EXPECT_EQ("", Scripting::StringToCoreString(gameId(8)));
    // Puts the slot back as the test found it before TearDown runs. The checks above are EXPECT
    // and not ASSERT, so a failing one does not return before this line.
    SetManagerBySlot(ManagerContext::kTrelmConnectSettings, m_Settings);
}

#undef EVENT_CALL
#undef ANALYTICS_CALL
#undef ADS_CALL
} // namespace AnalyticsExportTest
