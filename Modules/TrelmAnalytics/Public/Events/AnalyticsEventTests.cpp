// The analytics events' texts, parsed back with RapidJSON and compared member by member in
// order: the envelope, the time fields, the header, the limit, custom and transaction events.
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"
#include "Modules/TrelmAnalytics/Public/Events/CommonHeader.h"
#include "Modules/TrelmAnalytics/Public/Events/LimitEvents.h"
#include "Modules/TrelmAnalytics/Public/Events/TransactionEvent.h"
#include "Modules/TrelmAnalytics/Public/Events/UserCustomEvent.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace EventTesting
{
using namespace TrelmEngine::Analytics;

// The member names of an object, in order.
std::vector<std::string> Keys(const rapidjson::Value& object)
{
    std::vector<std::string> keys;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member)
        keys.emplace_back(member->name.GetString());
    return keys;
}

struct Serialized
{
    std::string typeName;
    rapidjson::Document document;
};

void Serialize(BaseAnalyticsEvent& event, uint32_t version, Serialized& out)
{
    core::string text(kMemTempAlloc);
    out.typeName = SerializeEvent(event, text, version, "analytics").c_str();
    out.document.Parse(text.c_str());
    ASSERT_FALSE(out.document.HasParseError()) << text.c_str();
}

TEST(AnalyticsEventTests, TheEnvelopeNamesTheTypeAndHoldsTheMessage)
{
    BaseAnalyticsEventWithParam start("appStart", kEventFlagsLifeCycle);
    start.AddParam("previous_sessionid", uint64_t(9007199254740993ull));
    start.SetTimes(1600000000123ull, 0);
    Serialized out;
    Serialize(start, 1, out);
    EXPECT_EQ("analytics.appStart.v1", out.typeName);
    EXPECT_EQ((std::vector<std::string>{"type", "msg"}), Keys(out.document));
    EXPECT_STREQ("analytics.appStart.v1", out.document["type"].GetString());
    const rapidjson::Value& msg = out.document["msg"];
    EXPECT_EQ((std::vector<std::string>{"previous_sessionid", "ts"}), Keys(msg)); // no t_since_start at 0
    EXPECT_EQ(9007199254740993ull, msg["previous_sessionid"].GetUint64());
    EXPECT_EQ(1600000000123ull, msg["ts"].GetUint64());

    // Version 0: the name alone, the fields beside it.
    BaseAnalyticsEvent resume("appResume", kEventFlagsLifeCycle);
    resume.SetTimes(5, 42);
    Serialize(resume, 0, out);
    EXPECT_EQ("appResume", out.typeName);
    EXPECT_EQ((std::vector<std::string>{"type", "ts", "t_since_start"}), Keys(out.document));
    EXPECT_EQ(42u, out.document["t_since_start"].GetUint64());
}

TEST(AnalyticsEventTests, TheHeaderWritesItsOptionalMembersOnlyWhenSet)
{
    CommonHeader header;
    header.appid = "local.abc";
    header.userid = "u1";
    header.sessionid = 77;
    header.sdk_ver = "u2019.1.12f1";
    header.platform = "iPhonePlayer";
    header.platformid = 8;
    rapidjson::Document bare;
    bare.Parse(SerializeHeader(header).c_str());
    EXPECT_EQ((std::vector<std::string>{"appid", "userid", "sessionid", "platform", "platformid", "sdk_ver"}), Keys(bare));

    header.session_count = 3;
    header.debug_device = true;
    header.localprojectid = "abc";
    header.build_guid = "b";
    header.deviceid = "unknown";
    header.service_disabled = true;
    rapidjson::Document line;
    line.Parse(SerializeCommonLine(header, 1500, "common").c_str());
    EXPECT_EQ((std::vector<std::string>{"common"}), Keys(line));
    EXPECT_EQ((std::vector<std::string>{"appid", "userid", "sessionid", "platform", "platformid", "sdk_ver", "session_count", "debug_device",
                                        "localprojectid", "build_guid", "deviceid", "service_disabled", "t_since_start"}),
              Keys(line["common"]));
    EXPECT_EQ(1500u, line["common"]["t_since_start"].GetUint64());
}

// Reached 1,000,000 ms into the hour: the elapsed time under the "remaining" key and the
// time left under the other, as the server reads them.
TEST(AnalyticsEventTests, TheLimitEventsCarryTheirTimesAndTheNameWhenThereIsOne)
{
    EventLimitReachedEvent reached(false, 10000, 1000000, 2600000, core::string("analytics.appRunning.v1"));
    Serialized out;
    Serialize(reached, 1, out);
    EXPECT_EQ("analytics.eventLimitReached.v1", out.typeName);
    const rapidjson::Value& msg = out.document["msg"];
    EXPECT_EQ((std::vector<std::string>{"ts", "limit", "time_remaining_in_msec", "limit_reached_in_msec", "name"}), Keys(msg));
    EXPECT_EQ(10000u, msg["limit"].GetUint());
    EXPECT_EQ(1000000u, msg["time_remaining_in_msec"].GetUint64());
    EXPECT_EQ(2600000u, msg["limit_reached_in_msec"].GetUint64());

    EventLimitResumedEvent resumed(true, 12, core::string());
    Serialize(resumed, 1, out);
    EXPECT_EQ("analytics.customLimitResumed.v1", out.typeName);
    EXPECT_EQ((std::vector<std::string>{"ts", "dropped_events"}), Keys(out.document["msg"]));
    EXPECT_EQ(12u, out.document["msg"]["dropped_events"].GetUint());
}

TEST(AnalyticsEventTests, ACustomEventCountsItsParametersAndRefusesARepeatedKey)
{
    UserCustomEvent event("level_done");
    EXPECT_TRUE(event.AddString("where", "cave"));  // 5 + 4
    EXPECT_TRUE(event.AddInt32("score", 7));        // 5 + 4
    EXPECT_TRUE(event.AddUInt64("big", 1));         // 3 + 8
    EXPECT_TRUE(event.AddBool("won", true));        // 3 + 1
    EXPECT_TRUE(event.AddDouble("t", 1.5));         // 1 + 8
    EXPECT_FALSE(event.AddInt32("score", 9));
    EXPECT_EQ(42u, event.GetTotalSize());
    EXPECT_EQ(5u, event.GetParamCount());
    Serialized out;
    Serialize(event, 1, out);
    EXPECT_EQ("analytics.custom.v1", out.typeName);
    const rapidjson::Value& msg = out.document["msg"];
    EXPECT_EQ((std::vector<std::string>{"custom_params", "ts", "name"}), Keys(msg));
    EXPECT_EQ((std::vector<std::string>{"where", "score", "big", "won", "t"}), Keys(msg["custom_params"]));
    EXPECT_EQ(7, msg["custom_params"]["score"].GetInt()); // the first value kept
    EXPECT_STREQ("level_done", msg["name"].GetString());

    UserCustomEvent bare("x");
    Serialize(bare, 1, out);
    EXPECT_EQ((std::vector<std::string>{"ts", "name"}), Keys(out.document["msg"]));
    UserCustomEvent::Destroy(nullptr);
}

TEST(AnalyticsEventTests, ATransactionWritesItsReceiptOnlyWithSomethingInIt)
{
    const struct
    {
        const char* data;
        const char* signature;
        std::vector<std::string> receipt;
    } rows[] = {
        {"d", "", {"data"}},
        {"", "s", {"signature"}},
        {"d", "s", {"data", "signature"}},
        {"", "", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.data) + "/" + row.signature);
        TransactionEvent event("gems", 0.99, "EUR", 5, true, row.data, row.signature);
        Serialized out;
        Serialize(event, 1, out);
        const rapidjson::Value& msg = out.document["msg"];
        std::vector<std::string> keys{"ts", "productid", "amount", "currency", "transactionid", "iap_service"};
        if (!row.receipt.empty())
        {
            keys.push_back("receipt");
            EXPECT_EQ(row.receipt, Keys(msg["receipt"]));
        }
        EXPECT_EQ(keys, Keys(msg));
        EXPECT_DOUBLE_EQ(0.99, msg["amount"].GetDouble());
    }
}
}
