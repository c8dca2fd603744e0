// The analytics script API over its internal calls and a core whose held events the tests read:
// the transaction's checks and texts, custom events from dictionaries by the exact type of each
// value (through the decimal type for floats), the refusals that send nothing, the answer while
// analytics is not initialised; the session and remote-settings notices raised through the
// engine's invokers in handler order, a handler removed from inside a raise, and the native parts
// freed by disposal or the finaliser; the advertising settings read back.
#include "Modules/TrelmAnalytics/Public/RemoteConfigSettings.h"
#include "Modules/TrelmAnalytics/TrelmAnalyticsScriptingClasses.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Platform/Tarnix/Action.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Decimal.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Analytics/Analytics.h"
#include "Scripts/Engine/Analytics/AnalyticsScriptTestSupport.h"
#include "Scripts/Engine/Analytics/AnalyticsSessionInfo.h"
#include "Scripts/Engine/Analytics/AnalyticsTestScripts.h"
#include "Scripts/Engine/Analytics/CustomEventData.h"
#include "Scripts/Engine/Analytics/RemoteSettings.h"
#include "Scripts/Engine/Analytics/TrelmAdsSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace AnalyticsScriptTest
{
namespace
{
using AnalyticsTest::AnalyticsListener;
using Tarnix::String;
using TrelmEngine::Analytics::AnalyticsResultCode;
using TrelmEngine::Analytics::AnalyticsSessionState;
typedef TrelmEngine::Analytics::Analytics ScriptAnalytics;
typedef Tarnix::Dictionary<String*, Tarnix::Object*> Parameters;

// Null stays null instead of becoming an empty string, so a test can pass the two cases
// separately.
String* Text(const char* text)
{
    return text != nullptr ? String::New(text) : nullptr;
}

// "Namespace.Class: message" of what the call raised, "" when it raised nothing.
std::string Raised(const std::function<void()>& call)
{
    // Only managed exceptions become text. Any other C++ exception passes through and fails the
    // test by itself.
    try
    {
        call();
        return "";
    }
    catch (const Tarnix::ManagedException& e)
    {
        Tarnix::Exception* exception = e.GetException();
        std::string text = exception->GetClass()->GetFullName();
        text += ": ";
        text += Tarnix::Utf8Of(exception->GetMessage());
        return text;
    }
}

// Takes the amount as a float and converts it with FromSingle, so the tests cover the rounding of
// the decimal type as well as the sending. A null text stays a null string on its way to the
// script call.
AnalyticsResultCode Transaction(const char* product, float amount, const char* currency, const char* receipt, const char* signature)
{
    return ScriptAnalytics::Transaction(Text(product), Tarnix::Decimal::FromSingle(amount), Text(currency), Text(receipt), Text(signature), false);
}
} // namespace

// Adds to the shared fixture the clearing of everything static that these tests touch: the event
// fields, the listener's call record and its one pending callback. Without it a handler added by
// one test would still be called in the next.
class AnalyticsScriptTests : public AnalyticsCoreFixture
{
protected:
    void SetUp() override
    {
        AnalyticsCoreFixture::SetUp();
        // The call record is shared by all listeners, so it has to start empty for the comparisons
        // with whole expected lists to hold.
        AnalyticsListener::Calls().clear();
    }
    void TearDown() override
    {
        // The event fields are set to null directly, which drops every handler at once, whatever a
        // test left behind when an assertion ended it early.
        TrelmEngine::RemoteSettings::s_Updated = nullptr;
        TrelmEngine::RemoteSettings::s_BeforeFetchFromServer = nullptr;
        TrelmEngine::RemoteSettings::s_UpdateCompleted = nullptr;
        TrelmEngine::Analytics::AnalyticsSessionInfo::s_StateChanged = nullptr;
        AnalyticsListener::s_OnNextCall = nullptr;
        AnalyticsCoreFixture::TearDown();
    }

    // The custom event the dictionary's entries make, as the core holds it: its parameters.
    rapidjson::Document Reported(Parameters* entries)
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void. After a failed report the code goes on, and the caller's own
        // check of the returned document decides.
        EXPECT_EQ(AnalyticsResultCode::Ok, ScriptAnalytics::ReportCustomEvent(Text("typed"), entries));
        rapidjson::Document event = LastHeld();
        rapidjson::Document parameters;
        // The parameters are copied into the returned document's own allocator, since the event
        // that holds them is destroyed on return. Without custom_params the result stays a null
        // document, for which IsObject is false.
        if (event.IsObject() && event["msg"].HasMember("custom_params"))
            parameters.CopyFrom(event["msg"]["custom_params"], parameters.GetAllocator());
        return parameters;
    }
};

TEST_F(AnalyticsScriptTests, ATransactionChecksItsTextsAndSendsTheDecimalAmount)
{
    EXPECT_EQ("System.ArgumentException: A transaction needs a product id.", Raised([] { Transaction(nullptr, 1.0f, "EUR", "r", "s"); }));
    EXPECT_EQ("System.ArgumentException: A transaction needs a product id.", Raised([] { Transaction("", 1.0f, "EUR", "r", "s"); }));
    EXPECT_EQ("System.ArgumentException: A transaction needs a currency.", Raised([] { Transaction("gems", 1.0f, "", "r", "s"); }));
    // The three refused calls above left nothing in the core, so the next successful one is the
    // first transaction held.
    EXPECT_EQ(0u, Held("analytics.transaction.v1"));

    // Null receipt and signature go as empty texts: no receipt record.
    EXPECT_EQ(AnalyticsResultCode::Ok, Transaction("gems", 0.99f, "EUR", nullptr, nullptr));
    ASSERT_EQ(1u, Held("analytics.transaction.v1"));
    rapidjson::Document sent = LastHeld();
    EXPECT_STREQ("gems", sent["msg"]["productid"].GetString());
    EXPECT_STREQ("EUR", sent["msg"]["currency"].GetString());
    // 0.99f through the decimal type is the double 0.99, not the float's 0.9900000095...
    EXPECT_EQ(0.99, sent["msg"]["amount"].GetDouble());
    EXPECT_FALSE(sent["msg"].HasMember("receipt"));

    // A receipt text alone is enough for the receipt record; the null signature does not suppress
    // it.
    EXPECT_EQ(AnalyticsResultCode::Ok, Transaction("gems", 2.0f, "EUR", "receipt", nullptr));
    EXPECT_STREQ("receipt", LastHeld()["msg"]["receipt"]["data"].GetString());
}

TEST_F(AnalyticsScriptTests, ANullDictionarySendsTheNameOnlyAndAnEmptyOneNoParameters)
{
    EXPECT_EQ(AnalyticsResultCode::Ok, ScriptAnalytics::ReportCustomEvent(Text("bare"), nullptr));
    rapidjson::Document sent = LastHeld();
    EXPECT_STREQ("bare", sent["msg"]["name"].GetString());
    EXPECT_FALSE(sent["msg"].HasMember("custom_params"));

    // An empty dictionary still sends its event. The held event looks the same as for a null
    // dictionary apart from the name, and both count towards the two expected below.
    EXPECT_EQ(AnalyticsResultCode::Ok, ScriptAnalytics::ReportCustomEvent(Text("empty"), Parameters::New()));
    sent = LastHeld();
    EXPECT_STREQ("empty", sent["msg"]["name"].GetString());
    EXPECT_FALSE(sent["msg"].HasMember("custom_params"));
    EXPECT_EQ(2u, Held("analytics.custom.v1"));

    EXPECT_EQ("System.ArgumentException: A custom event needs a name.", Raised([] { ScriptAnalytics::ReportCustomEvent(Text(""), nullptr); }));
    EXPECT_EQ("System.ArgumentException: A custom event needs a name.", Raised([] { ScriptAnalytics::ReportCustomEvent(nullptr, nullptr); }));
    // Still two: the refused names added no event.
    EXPECT_EQ(2u, Held("analytics.custom.v1"));
}

// Each value by its exact run-time type; an enumeration by its member's name, not its integer.
TEST_F(AnalyticsScriptTests, EachValueIsAddedByItsExactType)
{
    // One parameter to report: its key, the boxed value handed to the script call, and a check of
    // both the JSON type and the value that came out.
    struct Row
    {
        const char* key;
        Tarnix::Object* value;
        std::function<bool(const rapidjson::Value&)> holds;
    };
    // Several values are chosen so that a wrong path shows. 4000000000 is above the int32 maximum
    // of 2147483647, and 18000000000000000000 is above the int64 maximum, so each fits only the
    // unsigned type of its width. 0.1f widened straight to double would be 0.10000000149..., which
    // is not equal to 0.1. A null value arrives as the text "null", and the session state 9, which
    // has no registered name, as its digits.
    const Row rows[] = {
        {"byte", Tarnix::Box(uint8_t(200)), [](const rapidjson::Value& v) { return v.IsInt() && v.GetInt() == 200; }},
        {"sbyte", Tarnix::Box(int8_t(-3)), [](const rapidjson::Value& v) { return v.IsInt() && v.GetInt() == -3; }},
        {"short", Tarnix::Box(int16_t(-5)), [](const rapidjson::Value& v) { return v.IsInt() && v.GetInt() == -5; }},
        {"ushort", Tarnix::Box(uint16_t(65535)), [](const rapidjson::Value& v) { return v.IsUint() && v.GetUint() == 65535u; }},
        {"int", Tarnix::Box(int32_t(-70000)), [](const rapidjson::Value& v) { return v.IsInt() && v.GetInt() == -70000; }},
        {"uint", Tarnix::Box(uint32_t(4000000000u)), [](const rapidjson::Value& v) { return v.IsUint() && v.GetUint() == 4000000000u; }},
        {"long", Tarnix::Box(int64_t(-5000000000)), [](const rapidjson::Value& v) { return v.IsInt64() && v.GetInt64() == -5000000000; }},
        {"ulong", Tarnix::Box(uint64_t(18000000000000000000u)),
         [](const rapidjson::Value& v) { return v.IsUint64() && v.GetUint64() == 18000000000000000000u; }},
        {"bool", Tarnix::Box(true), [](const rapidjson::Value& v) { return v.IsBool() && v.GetBool(); }},
        {"char", Tarnix::Box(char16_t(u'é')), [](const rapidjson::Value& v) { return v.IsString() && v.GetString() == std::string("é"); }},
        {"string", Text("words"), [](const rapidjson::Value& v) { return v.IsString() && v.GetString() == std::string("words"); }},
        {"null", nullptr, [](const rapidjson::Value& v) { return v.IsString() && v.GetString() == std::string("null"); }},
        {"float", Tarnix::Box(0.1f), [](const rapidjson::Value& v) { return v.IsDouble() && v.GetDouble() == 0.1; }},
        {"double", Tarnix::Box(2.5), [](const rapidjson::Value& v) { return v.IsDouble() && v.GetDouble() == 2.5; }},
        {"decimal", Tarnix::Box(Tarnix::Decimal::FromDouble(12.34)), [](const rapidjson::Value& v) { return v.IsDouble() && v.GetDouble() == 12.34; }},
        {"enum", Tarnix::Box(AnalyticsSessionState::kSessionPaused),
         [](const rapidjson::Value& v) { return v.IsString() && v.GetString() == std::string("kSessionPaused"); }},
        {"unnamed", Tarnix::Box(static_cast<AnalyticsSessionState>(9)), [](const rapidjson::Value& v) { return v.IsString() && v.GetString() == std::string("9"); }},
    };
    // The service takes ten parameters an event: two events, each in its dictionary's order.
    const size_t count = sizeof(rows) / sizeof(rows[0]);
    // Nine entries a round stays under the limit of ten. With 17 rows the rounds cover rows 0 to 8
    // and 9 to 16; begin is then 18 and the loop ends.
    for (size_t begin = 0; begin < count; begin += 9)
    {
        const size_t end = begin + 9 < count ? begin + 9 : count;
        Parameters* entries = Parameters::New();
        for (size_t i = begin; i < end; ++i)
            entries->Add(Text(rows[i].key), rows[i].value);
        const rapidjson::Document parameters = Reported(entries);
        // Fatal, because rapidjson asserts when MemberCount or MemberBegin is called on something
        // that is not an object.
        ASSERT_TRUE(parameters.IsObject());
        EXPECT_EQ(end - begin, parameters.MemberCount());
        // Rows and members are walked in step, which checks the order as well as the content. The
        // test against MemberEnd keeps the walk inside the object when fewer members came back
        // than were added.
        auto member = parameters.MemberBegin();
        for (size_t i = begin; i < end && member != parameters.MemberEnd(); ++i, ++member)
        {
            // Puts the row's key in the failure message, as the lines below are the same for every
            // row.
            SCOPED_TRACE(rows[i].key);
            EXPECT_STREQ(rows[i].key, member->name.GetString());
            EXPECT_TRUE(rows[i].holds(member->value));
        }
    }
}

// An entry of another type, or a float the decimal type cannot hold, raises and nothing goes; the
// event made for it is left to its finaliser.
TEST_F(AnalyticsScriptTests, AValueItCannotReportRaisesAndNothingIsSent)
{
    // A value that must be refused and the whole text Raised gives for it, exception class
    // included.
    struct Row
    {
        Tarnix::Object* value;
        const char* raised;
    };
    // Two kinds of refusal. The date and the list are of types that cannot be reported at all, and
    // the message names the type. Infinity and NaN are floats, which is an accepted type, so they
    // fail later, in the conversion to decimal, with an OverflowException.
    const Row rows[] = {
        {Tarnix::Box(Tarnix::DateTime::New(2026, 12, 31, 23, 59, 0, Tarnix::DateTimeKind::Utc)),
         "System.ArgumentException: A custom event parameter cannot be of type System.DateTime."},
        {Tarnix::List<int32_t>::New(), "System.ArgumentException: A custom event parameter cannot be of type System.Collections.Generic.List`1<System.Int32>."},
        {Tarnix::Box(std::numeric_limits<float>::infinity()), "System.OverflowException: Value was either too large or too small for a Decimal."},
        {Tarnix::Box(std::nanf("")), "System.OverflowException: Value was either too large or too small for a Decimal."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.raised);
        Parameters* entries = Parameters::New();
        // A good entry goes in ahead of the bad one, so the refusal comes when the event already
        // has a parameter. The test thereby shows that a partly filled event is not sent either.
        entries->Add(Text("first"), Tarnix::Box(int32_t(1)));
        entries->Add(Text("bad"), row.value);
        EXPECT_EQ(row.raised, Raised([&] { ScriptAnalytics::ReportCustomEvent(Text("refused"), entries); }));
    }
    EXPECT_EQ(0u, Held("analytics.custom.v1"));
    // The abandoned events' native parts go with their finalisers (the leak check sees them).
    Tarnix::Collector::Collect();
    // Has to follow the collection, which is what finds the abandoned events and leaves their
    // finalisers pending.
    Tarnix::Finalizers::RunPending();

    // ReportCustomEvent takes a null dictionary to mean an event with a name only, so this null
    // has to be passed to AddFromDictionary directly to see it raise.
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              Raised([] { TrelmEngine::Analytics::CustomEventData::New(Text("x"))->AddFromDictionary(nullptr); }));
}

TEST_F(AnalyticsScriptTests, WhileAnalyticsIsNotInitialisedEveryReportAnswersOneAndSendsNothing)
{
    // From here the global core pointer is null, which is what the reports see as not initialised.
    RemoveCore();
    EXPECT_EQ(AnalyticsResultCode::NotInitialized, Transaction("gems", 1.0f, "EUR", nullptr, nullptr));
    EXPECT_EQ(AnalyticsResultCode::NotInitialized, ScriptAnalytics::ReportCustomEvent(Text("x"), nullptr));
    // A date is refused with an exception while the core is in place. Getting NotInitialized here
    // shows that the entries are not looked at before the initialisation check.
    Parameters* entries = Parameters::New();
    entries->Add(Text("date"), Tarnix::Box(Tarnix::DateTime::New(2026, 1, 1, 0, 0, 0, Tarnix::DateTimeKind::Utc)));
    EXPECT_EQ(AnalyticsResultCode::NotInitialized, ScriptAnalytics::ReportCustomEvent(Text("x"), entries));
    // The argument checks come first.
    EXPECT_NE("", Raised([] { Transaction("gems", 1.0f, nullptr, nullptr, nullptr); }));
    // The same core comes back with whatever it held, so the count of zero covers the whole time
    // it was out of place.
    RestoreCore();
    EXPECT_EQ(0u, HeldTexts().size());
}

TEST_F(AnalyticsScriptTests, ACustomEventFreesItsNativePartOnceWhetherDisposedOrFinalised)
{
    auto* event = TrelmEngine::Analytics::CustomEventData::New(Text("once"));
    ASSERT_NE(nullptr, event->m_Ptr);
    // The first value for a key is taken and a second one for the same key is refused with false,
    // not with an exception.
    EXPECT_TRUE(event->AddInt32(Text("k"), 1));
    EXPECT_FALSE(event->AddInt32(Text("k"), 2));
    event->Dispose();
    // Dispose clears m_Ptr, and that null is how the second Dispose below knows there is nothing
    // left to free.
    EXPECT_EQ(nullptr, event->m_Ptr);
    event->Dispose();
    // A disposed event is treated differently by the two sides: adding to it raises, while sending
    // it answers InvalidData, the same answer as for a null event.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: _trelm_self", Raised([&] { event->AddBool(Text("b"), true); }));
    EXPECT_EQ(AnalyticsResultCode::InvalidData, ScriptAnalytics::SendCustomEvent(event));
    EXPECT_EQ(AnalyticsResultCode::InvalidData, ScriptAnalytics::SendCustomEvent(nullptr));
    // Never disposed: the finaliser frees it.
    TrelmEngine::Analytics::CustomEventData::New(Text("abandoned"));
    // The event created above was never stored in a variable, so the collection can find it
    // unreachable and the finaliser run that follows frees its native part.
    Tarnix::Collector::Collect();
    Tarnix::Finalizers::RunPending();
}

// The remote-settings notices through the engine's invokers: each event's handlers in the order
// they were added; Updated without the service's flag, whichever it is.
TEST_F(AnalyticsScriptTests, TheRemoteSettingsNoticesRaiseTheirEventsInHandlerOrder)
{
    using TrelmEngine::RemoteSettings;
    AnalyticsListener* first = AnalyticsListener::New("first");
    AnalyticsListener* second = AnalyticsListener::New("second");
    // All three events are raised before anything is added. Their fields are null then, and
    // raising must simply do nothing.
    Invoke_RemoteSettings_RemoteSettingsUpdated(true, nullptr);
    Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(nullptr);
    Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(true, true, 200, nullptr);
    EXPECT_TRUE(AnalyticsListener::Calls().empty());

    // Both listeners are added to each of the three events, first before second, so every raise
    // below must record its calls in that order.
    for (AnalyticsListener* listener : {first, second})
    {
        RemoteSettings::AddUpdated(listener->Handler<RemoteSettings::UpdateHandler>("OnUpdated"));
        RemoteSettings::AddBeforeFetchFromServer(listener->Handler<Tarnix::Action>("OnBeforeFetch"));
        RemoteSettings::AddUpdateCompleted(listener->Handler<RemoteSettings::CompletedHandler>("OnCompleted"));
    }
    Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(nullptr);
    Invoke_RemoteSettings_RemoteSettingsUpdated(true, nullptr);
    Invoke_RemoteSettings_RemoteSettingsUpdated(false, nullptr);
    // The listener writes booleans as 1 and 0, so true, false and 304 appear as "completed 1 0
    // 304" in the expected list.
    Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(true, false, 304, nullptr);
    const std::vector<std::string> expected = {
        "first before fetch", "second before fetch", "first updated",           "second updated",
        "first updated",      "second updated",      "first completed 1 0 304", "second completed 1 0 304",
    };
    EXPECT_EQ(expected, AnalyticsListener::Calls());

    // The handler to remove comes from a new Handler call with the same listener and method name,
    // and the removal must still find the one added in the loop. Only the Updated event loses it.
    RemoteSettings::RemoveUpdated(first->Handler<RemoteSettings::UpdateHandler>("OnUpdated"));
    // Emptied so that the comparison below sees the calls of the last raise alone.
    AnalyticsListener::Calls().clear();
    Invoke_RemoteSettings_RemoteSettingsUpdated(true, nullptr);
    EXPECT_EQ(std::vector<std::string>{"second updated"}, AnalyticsListener::Calls());
}

// A handler that removes the others while the event is raised: this raise still reaches them all,
// the next one only what is left.
TEST_F(AnalyticsScriptTests, AHandlerRemovedFromInsideARaiseIsGoneFromTheNextOne)
{
    using TrelmEngine::RemoteSettings;
    // Static so that the callback below can use it without a capture.
    static AnalyticsListener* s_Second = nullptr;
    AnalyticsListener* first = AnalyticsListener::New("first");
    s_Second = AnalyticsListener::New("second");
    RemoteSettings::AddUpdateCompleted(first->Handler<RemoteSettings::CompletedHandler>("OnCompleted"));
    RemoteSettings::AddUpdateCompleted(s_Second->Handler<RemoteSettings::CompletedHandler>("OnCompleted"));
    // Runs during the first listener's call in the first raise, when the second has not been
    // called yet. It takes the second handler off the event, then removes a null handler, which
    // must change nothing.
    AnalyticsListener::s_OnNextCall = [] {
        RemoteSettings::RemoveUpdateCompleted(s_Second->Handler<RemoteSettings::CompletedHandler>("OnCompleted"));
        RemoteSettings::RemoveUpdateCompleted(nullptr);
    };
    // The raise goes on with the handlers it started with, so the second listener still records "1
    // 1 200" after its removal.
    Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(true, true, 200, nullptr);
    // This raise reads the event again and finds the first handler only, hence the single "0 0
    // 500" entry.
    Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(false, false, 500, nullptr);
    const std::vector<std::string> expected = {"first completed 1 1 200", "second completed 1 1 200", "first completed 0 0 500"};
    EXPECT_EQ(expected, AnalyticsListener::Calls());
    // Drops the listener, which the static would otherwise keep pointing at after the test.
    s_Second = nullptr;
}

TEST_F(AnalyticsScriptTests, TheSessionNoticeRaisesStateChangedWithItsFourValues)
{
    using TrelmEngine::Analytics::AnalyticsSessionInfo;
    AnalyticsListener* listener = AnalyticsListener::New("session");
    AnalyticsSessionInfo::AddStateChanged(listener->Handler<AnalyticsSessionInfo::SessionStateHandler>("OnSession"));
    // State 1, elapsed time 0 and the changed flag give "session session 1 1234567890123 0 1". The
    // session id does not fit in 32 bits, so a narrowing anywhere between the invoker and the
    // handler would change the text.
    Invoke_AnalyticsSessionInfo_CallSessionStateChanged(1, 1234567890123, 0, true, nullptr);
    Invoke_AnalyticsSessionInfo_CallSessionStateChanged(2, 1234567890123, 3000, false, nullptr);
    const std::vector<std::string> expected = {"session session 1 1234567890123 0 1", "session session 2 1234567890123 3000 0"};
    EXPECT_EQ(expected, AnalyticsListener::Calls());
    // This was the only handler, so the raise that follows has nobody to call and the count stays
    // at two.
    AnalyticsSessionInfo::RemoveStateChanged(listener->Handler<AnalyticsSessionInfo::SessionStateHandler>("OnSession"));
    Invoke_AnalyticsSessionInfo_CallSessionStateChanged(3, 1, 2, false, nullptr);
    EXPECT_EQ(2u, AnalyticsListener::Calls().size());
}

TEST_F(AnalyticsScriptTests, ARemoteConfigurationRaisesItsOwnUpdatedAndFreesItsNativePartOnce)
{
    using TrelmEngine::RemoteConfigSettings;
    auto* config = static_cast<RemoteConfigSettings*>(RemoteConfigSettings::StaticClass()->NewObject());
    // The using declaration above makes the short name the script class; the fully qualified one
    // is the native class of the same name. The script object takes over the native part put in
    // m_Ptr here, and frees it in Dispose or in its finaliser.
    config->m_Ptr = TrelmEngine::Analytics::RemoteConfigSettings::Create("prefs");
    // Nothing is listening yet, so this raise leaves no entry: the expected list below has two
    // entries for three raises.
    config->RemoteConfigSettingsUpdated(true);
    AnalyticsListener* listener = AnalyticsListener::New("config");
    config->AddUpdated(listener->Handler<RemoteConfigSettings::UpdatedHandler>("OnConfigUpdated"));
    config->RemoteConfigSettingsUpdated(true);
    config->RemoteConfigSettingsUpdated(false);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"config config 1", "config config 0"}), AnalyticsListener::Calls());
    config->Dispose();
    EXPECT_EQ(nullptr, config->m_Ptr);
    // The second call finds m_Ptr null and must not free the native part again.
    config->Dispose();
    // One never disposed: its finaliser frees it.
    auto* abandoned = static_cast<RemoteConfigSettings*>(RemoteConfigSettings::StaticClass()->NewObject());
    abandoned->m_Ptr = TrelmEngine::Analytics::RemoteConfigSettings::Create("other");
    // Clears the local reference so that it does not keep the object reachable during the
    // collection.
    abandoned = nullptr;
    Tarnix::Collector::Collect();
    Tarnix::Finalizers::RunPending();
}

TEST_F(AnalyticsScriptTests, TheAdsSettingsReadTheConnectedServiceSettings)
{
    using TrelmEngine::Advertisements::TrelmAdsSettings;
    // The settings are changed directly in the object the fixture put in the manager slot, so the
    // getters have to read through that slot to see them. Startup initialisation is the one flag
    // left off, so a getter that read a neighbouring flag instead would fail.
    m_Settings->m_TrelmAdsSettings.m_Enabled = true;
    m_Settings->m_TrelmAdsSettings.m_InitializeOnStartup = false;
    m_Settings->m_TrelmAdsSettings.m_TestMode = true;
    m_Settings->m_TrelmAdsSettings.m_GameId = "55501";
    EXPECT_TRUE(TrelmAdsSettings::GetEnabled());
    EXPECT_FALSE(TrelmAdsSettings::GetInitializeOnStartup());
    EXPECT_TRUE(TrelmAdsSettings::GetTestMode());
    EXPECT_EQ("55501", Tarnix::Utf8Of(TrelmAdsSettings::GetGameId(8)));
    // Both arguments must answer the one game id set above.
    EXPECT_EQ("55501", Tarnix::Utf8Of(TrelmAdsSettings::GetGameId(11)));
}
} // namespace AnalyticsScriptTest
