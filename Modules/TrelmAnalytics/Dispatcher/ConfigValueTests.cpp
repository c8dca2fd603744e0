// The analytics configuration records read from documents: defaults for absent keys, the list
// rule of the seconds lists, the zero that keeps the resume window, the limit maps' three forms
// and their duplicates, and the dispatch record built from a document.
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsJSONForms.h"
#include "Modules/TrelmAnalytics/Dispatcher/ConfigValue.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchConfig.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Reads from the document's root over what the record already holds, so repeated calls on one
// record show what a later document keeps. ASSERT needs a function returning void, and a failure
// leaves this helper without ending the calling test.
template<class Record>
void Read(Record& record, const char* text)
{
    JSONRead reader(text, 0, kMemTempAlloc);
    ASSERT_FALSE(reader.HasParseError()) << text;
    record.Transfer(reader);
}

// A standard vector can be compared with a literal list, and gtest prints its entries on a
// mismatch.
std::vector<int32_t> Values(const dynamic_array<int32_t>& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}

// The names come in the map's own order, so a comparison checks the ordering as well as the
// content.
std::vector<std::string> Names(const NamedLimitEventConfigMap& map)
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : map)
        names.push_back(name.c_str());
    return names;
}
} // namespace

TEST(ConfigValueTests, ADocumentWithoutSessionKeepsEveryDefault)
{
    TestLogCapture log;
    ConfigValue config;
    // Three keys are given and "session" is missing altogether, so the nested session and grouping
    // records must come through with their constructed values.
    Read(config, "{\"enabled\":false,\"events_end_point\":\"http://127.0.0.1:9/events\",\"protocol_version\":3}");
    EXPECT_FALSE(config.enabled);
    EXPECT_EQ("http://127.0.0.1:9/events", std::string(config.events_end_point.c_str()));
    EXPECT_EQ(3, config.protocol_version);
    EXPECT_FALSE(config.limit_user_tracking);
    EXPECT_EQ((std::vector<int32_t>{60, 120, 120, 300, 600, 900}), Values(config.app_running_timeout_in_sec));
    const SessionConfig& session = config.session;
    EXPECT_EQ(1800, session.resume_timeout_in_sec);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 30, 60, 120, 300}), Values(session.dispatch_retry_in_sec));
    const GroupingConfig& g = session.grouping;
    EXPECT_EQ(300u, g.max_num_in_queue);
    EXPECT_EQ(30u, g.max_num_in_group);
    EXPECT_EQ(300u, g.max_kbytes_in_group);
    EXPECT_EQ(300u, g.max_timeout_in_sec);
    EXPECT_EQ(2592000u, g.archived_session_expiry_time_in_sec);
    EXPECT_EQ(20u, g.max_continuous_request);
    EXPECT_EQ(60u, g.max_continuous_request_timeout_in_sec);
    EXPECT_TRUE(config.events.limits.empty());
    // An absent key is not worth a message: nothing at all was logged.
    EXPECT_EQ(0u, log.Count());
}

TEST(ConfigValueTests, SecondsListsKeepTwentyNonZeroEntriesOrTheOldList)
{
    struct Case
    {
        const char* list;
        std::vector<int32_t> expected;
    };
    // Zeros are dropped from [0, 5, 0, 7]. Of 25 entries the first 20 stay. In the case with
    // twenty zeros the 9 is entry 21, past the limit, so the list counts as having no non-zero
    // entry, like the empty one and null.
    const Case cases[] = {
        {"[0, 0]", {1, 2, 30, 60, 120, 300}},
        {"[]", {1, 2, 30, 60, 120, 300}},
        {"[0, 5, 0, 7]", {5, 7}},
        {"[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25]",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,9]", {1, 2, 30, 60, 120, 300}},
        {"null", {1, 2, 30, 60, 120, 300}},
    };
    for (const Case& c : cases)
    {
        // A new record per case, so the list to fall back on is the constructor's and not the
        // previous case's result.
        SessionConfig session;
        const std::string text = std::string("{\"dispatch_retry_in_sec\":") + c.list + "}";
        Read(session, text.c_str());
        EXPECT_EQ(c.expected, Values(session.dispatch_retry_in_sec)) << c.list;
    }
    ConfigValue config;
    // The other list of seconds follows the same rule: the 0 goes, the 30 replaces all six
    // defaults.
    Read(config, "{\"app_running_timeout_in_sec\":[0, 30]}");
    EXPECT_EQ(std::vector<int32_t>{30}, Values(config.app_running_timeout_in_sec));
}

TEST(ConfigValueTests, AZeroResumeWindowKeepsTheCurrentOne)
{
    SessionConfig session;
    Read(session, "{\"resume_timeout_in_sec\":0}");
    EXPECT_EQ(1800, session.resume_timeout_in_sec);
    Read(session, "{\"resume_timeout_in_sec\":60}");
    EXPECT_EQ(60, session.resume_timeout_in_sec);
    // The 0 keeps the 60 read just before; it does not bring back the default of 1800.
    Read(session, "{\"resume_timeout_in_sec\":0}");
    EXPECT_EQ(60, session.resume_timeout_in_sec);
}

TEST(ConfigValueTests, LimitMapsReadAsObjectsArraysAndNull)
{
    // Both texts hold the same three entries, with "a" first at 5 and again at 7, so the value
    // left under "a" shows which duplicate won.
    const char* kObject = "{\"limits\":{\"a\":{\"limits\":5},\"b\":{\"enabled\":false},\"a\":{\"limits\":7}}}";
    const char* kArray = "{\"limits\":[{\"first\":\"a\",\"second\":{\"limits\":5}},{\"first\":\"b\",\"second\":{\"enabled\":false}},"
                         "{\"first\":\"a\",\"second\":{\"limits\":7}}]}";
    EventsConfig object, array;
    Read(object, kObject);
    Read(array, kArray);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names(object.limits));
    EXPECT_EQ(Names(object.limits), Names(array.limits));
    EXPECT_EQ(7u, object.limits.at("a").limits) << "the object form keeps the last duplicate";
    EXPECT_EQ(5u, array.limits.at("a").limits) << "the array form keeps the first";
    EXPECT_FALSE(object.limits.at("b").enabled);
    // The document gives "b" nothing but its switch, so the numbers checked here come from
    // NamedLimitEventConfig's initial values.
    EXPECT_EQ(100u, object.limits.at("b").max_event_per_hour) << "an entry starts from the defaults";
    EXPECT_EQ(500u, array.limits.at("b").max_total_items_size);

    // A "second" without "first" files under the empty name unless it is taken; a "first"
    // without "second" gets the defaults; an element that is no object has neither.
    EventsConfig pairs;
    // The first element files 1 under the empty name. The second finds that name taken and its 2
    // is dropped. "x" gets the default 100, and the bare 5 also falls to the empty name, which is
    // taken, so two entries remain.
    Read(pairs, "{\"limits\":[{\"second\":{\"limits\":1}},{\"second\":{\"limits\":2}},{\"first\":\"x\"},5]}");
    EXPECT_EQ((std::vector<std::string>{"", "x"}), Names(pairs.limits));
    EXPECT_EQ(1u, pairs.limits.at("").limits);
    EXPECT_EQ(100u, pairs.limits.at("x").limits);

    {
        TestLogCapture log;
        // The record still holds "a" and "b" from the object form above, which is what lets the
        // size check prove that a wrong kind keeps the map.
        Read(object, "{\"limits\":5}");
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Unexpected node type.", log.Messages()[0]);
        EXPECT_EQ(2u, object.limits.size()) << "kept";
    }
    // An object without members leaves no entry, so the object form replaces the old map and does
    // not merge into it.
    Read(object, "{\"limits\":{}}");
    EXPECT_TRUE(object.limits.empty());
    Read(array, "{\"limits\":null}");
    EXPECT_TRUE(array.limits.empty());
}

TEST(ConfigValueTests, TheRemoteAnalyticsSectionAndTheDispatchRecord)
{
    RemoteAnalyticsConfig remote;
    EXPECT_EQ(100u, remote.events.custom_event.max_event_per_hour);
    // The two maps use different forms in one document, custom_limits an object and limits an
    // array of pairs, and the array's entry carries a nested record one level deeper.
    Read(remote, "{\"events\":{\"custom_event\":{\"max_num_of_items\":3},\"custom_limits\":{\"buy\":{\"limits\":2}},"
                 "\"limits\":[{\"first\":\"appStart\",\"second\":{\"continuous_event_config\":{\"collector_name\":\"fps\",\"period\":2.5}}}]}}");
    EXPECT_EQ(3u, remote.events.custom_event.max_num_of_items);
    EXPECT_EQ(2u, remote.events.custom_limits.at("buy").limits);
    const EventDataConfig& continuous = remote.events.limits.at("appStart").continuous_event_config;
    EXPECT_EQ("fps", std::string(continuous.collector_name.c_str()));
    // 2.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(2.5f, continuous.period);

    ConfigValue config;
    // Gives the new end point but not the old one, so each side of the address choice is seen
    // once. The zeros in the grouping are real values: the rule that skips zeros belongs to the
    // lists of seconds.
    Read(config, "{\"events_new_end_point\":\"http://127.0.0.1:9/new\",\"session\":{\"dispatch_retry_in_sec\":[4],"
                 "\"grouping\":{\"max_num_in_group\":0,\"max_kbytes_in_group\":0}}}");
    DispatchConfig dispatch;
    dispatch.ApplyConfig(config, core::string("http://127.0.0.1:9/events"), core::string("http://127.0.0.1:9/fallback"));
    EXPECT_EQ("http://127.0.0.1:9/events", std::string(dispatch.objectBodyUrl.c_str())) << "the core's address when the document has none";
    EXPECT_EQ("http://127.0.0.1:9/new", std::string(dispatch.lineBodyUrl.c_str()));
    EXPECT_EQ(0u, dispatch.eventsPerRequest);
    EXPECT_EQ(0u, dispatch.kilobytesPerRequest);
    EXPECT_EQ(std::vector<int32_t>{4}, Values(dispatch.retryWaits));
    // ApplyConfig does not set this member, so it still has the value it was constructed with.
    EXPECT_EQ("header", std::string(dispatch.headerKey.c_str()));
}

TEST(AnalyticsJSONFormsTests, CountMapsReadAndWriteTheirPairArrays)
{
    AnalyticsCountMap map;
    {
        // "b" comes twice, with 2 and then 9, and "c" has no number, so four elements make three
        // entries.
        JSONRead reader("{\"m\":[{\"first\":\"b\",\"second\":2},{\"first\":\"a\",\"second\":1},{\"first\":\"b\",\"second\":9},{\"first\":\"c\"}]}", 0, kMemTempAlloc);
        ReadCountMap(reader, map, "m");
    }
    ASSERT_EQ(3u, map.size());
    EXPECT_EQ(2, map.at("b")) << "the first occurrence wins";
    EXPECT_EQ(0, map.at("c")) << "a missing second is 0";
    JSONWrite writer(0);
    WriteCountMap(writer, map, "m");
    // Inserted as z, y and expected below as y, z: the set is written in its sorted order, as the
    // map's pairs are.
    AnalyticsNameSet tags{core::string("z"), core::string("y")};
    WriteNameSet(writer, tags, "tags");
    core::string text(kMemTempAlloc);
    writer.OutputToString(text, false);
    EXPECT_EQ("{\"m\":[{\"first\":\"a\",\"second\":1},{\"first\":\"b\",\"second\":2},{\"first\":\"c\",\"second\":0}],\"tags\":[\"y\",\"z\"]}",
              std::string(text.c_str()));
    {
        TestLogCapture log;
        // The map still holds the three entries of the first read, so the size check shows that
        // the refused object changed nothing. Limit maps differ here, as they accept an object.
        JSONRead reader("{\"m\":{\"a\":1}}", 0, kMemTempAlloc);
        ReadCountMap(reader, map, "m");
        ASSERT_EQ(1u, log.Count()) << "an object is no form of this map";
        EXPECT_EQ("Unexpected node type.", log.Messages()[0]);
        EXPECT_EQ(3u, map.size());
    }
    // Unlike the refused object, null is an accepted form and empties the map.
    JSONRead cleared("{\"m\":null}", 0, kMemTempAlloc);
    ReadCountMap(cleared, map, "m");
    EXPECT_TRUE(map.empty());
}

TEST(AnalyticsJSONFormsTests, AReceiptWritesOnlyWhatItHas)
{
    struct Case
    {
        const char* data;
        const char* signature;
        const char* expected;
    };
    // An empty string leaves its key out instead of writing "", and with both empty the result is
    // still a valid object, {}.
    const Case cases[] = {{"", "sig", "{\"signature\":\"sig\"}"}, {"d", "", "{\"data\":\"d\"}"}, {"d", "s", "{\"data\":\"d\",\"signature\":\"s\"}"}, {"", "", "{}"}};
    for (const Case& c : cases)
    {
        // A writer of its own for each receipt, so the keys of one case cannot show up in the next
        // one's text.
        JSONWrite writer(0);
        WriteReceiptRecord(TransactionReceipt{core::string(c.data), core::string(c.signature)}, writer);
        core::string text(kMemTempAlloc);
        writer.OutputToString(text, false);
        EXPECT_EQ(c.expected, std::string(text.c_str()));
    }
}
