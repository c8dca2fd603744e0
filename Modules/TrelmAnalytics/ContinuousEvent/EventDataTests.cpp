// The continuous events' statistics: sampling on the interval, reports on the period, Welford's
// mean and variance, the histogram's bounds, buckets and labels, and the written types of the
// five members. The parameters are parsed back with RapidJSON.
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TrelmAnalytics/ContinuousEvent/EventData.h"
#include "Modules/TrelmAnalytics/ContinuousEvent/Factory.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

using namespace TrelmEngine::Analytics::ContinuousEvent;

namespace ContinuousEventTesting
{
// Records the reports and their parameters' text.
class RecordingDispatcher : public IEventDataDispatcher
{
public:
    // Called from inside the event's Report while the statistics of the period are still in place,
    // so the JSON captured here shows them as they stood before the reset. The text is copied to a
    // std::string because the core string uses the temporary allocator.
    void Dispatch(EventData& event) override
    {
        JSONWrite writer(0);
        event.WriteParams(writer);
        core::string text(kMemTempAlloc);
        writer.OutputToString(text, false);
        reports.emplace_back(text.c_str());
    }
    std::vector<std::string> reports;
};

// The collector takes a plain function pointer, which cannot carry state, so the value the next
// sample returns is set through this variable.
double s_Next = 0.0;
double NextSample()
{
    return s_Next;
}

// The event gets no collector, so its samples come only from the test's own Accumulate calls. The
// caller holds the single reference and has to Release it.
template<class T>
EventDataT<T>* MakeEvent(float interval, float period, const char* thresholds = "")
{
    EventDataT<T>* event = TRELM_NEW(EventDataT<T>, kMemCloudService)(nullptr);
    EventDataConfig config;
    config.interval = interval;
    config.period = period;
    config.histogram_thresholds = thresholds;
    event->Configure(core::string("perf.test.v1"), true, config);
    return event;
}

// The document owns its values. Reading a member straight from the returned temporary works only
// within that one expression; to keep references to members, store the document first.
rapidjson::Document Parse(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document;
}

TEST(EventDataTests, SamplesOnTheIntervalAndReportsOnThePeriod)
{
    s_Next = 1.0;
    auto* collector = TRELM_NEW(CollectorFunctorT<double>, kMemCloudService)(&NextSample);
    EventDataT<double>* every = TRELM_NEW(EventDataT<double>, kMemCloudService)(collector);
    // The event has taken its own reference to the collector, so the test gives up the one from
    // creation at once.
    collector->Release();
    EventDataConfig config;
    config.interval = 0.0f;
    config.period = 100.0f;
    every->Configure(core::string("a"), true, config);
    for (int i = 0; i < 3; ++i)
        every->Update(nullptr, 0.1f);
    EXPECT_EQ(3, every->GetCount()); // interval 0: every update

    auto* slowCollector = TRELM_NEW(CollectorFunctorT<double>, kMemCloudService)(&NextSample);
    EventDataT<double>* slow = TRELM_NEW(EventDataT<double>, kMemCloudService)(slowCollector);
    slowCollector->Release();
    config.interval = 1.0f;
    slow->Configure(core::string("b"), true, config);
    slow->Update(nullptr, 2.5f); // one sample; 1.5 s carried
    EXPECT_EQ(1, slow->GetCount());
    slow->Update(nullptr, 0.0f); // the carried time takes the next
    EXPECT_EQ(2, slow->GetCount());
    // The second sample used 1 s of the carried 1.5 s and left 0.5 s, so 0.5 + 0.4 stays below the
    // interval of 1 s.
    slow->Update(nullptr, 0.4f); // 0.9 s: none
    EXPECT_EQ(2, slow->GetCount());

    RecordingDispatcher dispatcher;
    config.period = 1.0f;
    config.interval = 0.5f;
    every->Configure(core::string("a"), true, config); // statistics kept
    EXPECT_EQ(3, every->GetCount());
    // This one step reaches both the 0.5 s interval and the 1 s period. The sample is taken before
    // the report, so the report counts 3 + 1 = 4, and a step spanning two intervals still adds a
    // single sample.
    every->Update(&dispatcher, 1.0f);
    ASSERT_EQ(1u, dispatcher.reports.size());
    const rapidjson::Document report = Parse(dispatcher.reports[0]);
    EXPECT_EQ(4, report["count"].GetInt());
    EXPECT_TRUE(report.HasMember("collector_perf_ns"));
    // A report starts the statistics over, so the next period counts from zero.
    EXPECT_EQ(0, every->GetCount());
    every->Release();
    slow->Release();
}

TEST(EventDataTests, MeanAndVarianceFollowWelford)
{
    RecordingDispatcher dispatcher;
    EventDataT<float>* event = MakeEvent<float>(1.0f, 10.0f);
    // After 1 the mean is 1. The 3 moves it to 1 + (3 - 1) / 2 = 2 and adds (3 - 1) * (3 - 2) = 2
    // to the sum of squares, so the variance is 2 / (2 - 1) = 2. Dividing by n would give 1.
    event->Accumulate(1.0f);
    event->Accumulate(3.0f);
    event->Report(&dispatcher);
    event->Accumulate(5.0f);
    event->Report(&dispatcher);
    event->Report(&dispatcher); // no sample: nothing sent
    ASSERT_EQ(2u, dispatcher.reports.size());
    const rapidjson::Document two = Parse(dispatcher.reports[0]);
    // RapidJSON keeps members in written order, so this checks the order as well as the names. It
    // also shows that an event without thresholds and collector writes neither a histogram nor a
    // collector time.
    EXPECT_EQ((std::vector<std::string>{"min", "max", "mean", "variance", "count", "elapsed_time_ms"}),
              [&] {
                  std::vector<std::string> keys;
                  for (auto m = two.MemberBegin(); m != two.MemberEnd(); ++m)
                      keys.emplace_back(m->name.GetString());
                  return keys;
              }());
    EXPECT_DOUBLE_EQ(2.0, two["mean"].GetDouble());
    EXPECT_DOUBLE_EQ(2.0, two["variance"].GetDouble());
    EXPECT_DOUBLE_EQ(1.0, two["min"].GetDouble());
    EXPECT_DOUBLE_EQ(3.0, two["max"].GetDouble());
    // With one sample n - 1 is 0, so the variance is written as 0 instead of being divided.
    EXPECT_DOUBLE_EQ(0.0, Parse(dispatcher.reports[1])["variance"].GetDouble());

    // Three samples 2, 4, 9: the sum of squared deviations over n - 1.
    EventDataT<double>* three = MakeEvent<double>(1.0f, 10.0f);
    // The running mean goes 2, 3, 5 and the sum of squares 0, 2, 26, the last step adding (9 - 3)
    // * (9 - 5) = 24. The variance is 26 / 2 = 13.
    for (double x : {2.0, 4.0, 9.0})
        three->Accumulate(x);
    three->Report(&dispatcher);
    EXPECT_DOUBLE_EQ(13.0, Parse(dispatcher.reports[2])["variance"].GetDouble());
    event->Release();
    three->Release();
}

TEST(EventDataTests, ThresholdsSortWithTheSentinelAndSamplesFindTheirBuckets)
{
    RecordingDispatcher dispatcher;
    EventDataT<int>* event = MakeEvent<int>(1.0f, 10.0f, "5, 1 ,3");
    EXPECT_EQ((std::vector<int>{-2147483647, 1, 3, 5}), std::vector<int>(event->GetThresholds().begin(), event->GetThresholds().end()));
    // A sample belongs to the lowest bound that is not below it, and one above the last bound goes
    // to the last bucket: 1 goes to 1, 2 and 3 to 3, 4 and 7 to 5.
    for (double x : {1.0, 2.0, 3.0, 4.0, 7.0})
        event->Accumulate(x);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2}), std::vector<int32_t>(event->GetBuckets().begin(), event->GetBuckets().end()));
    event->Report(&dispatcher);
    rapidjson::Document report = Parse(dispatcher.reports[0]);
    EXPECT_EQ(3, report["mean"].GetInt()); // 3.4 truncated
    // This reference points into report, so it must not be used once report is assigned again
    // further down.
    const rapidjson::Value& histogram = report["histogram"];
    EXPECT_EQ(3u, histogram.MemberCount()); // the sentinel's bucket is empty
    EXPECT_EQ(1, histogram["1"].GetInt());
    EXPECT_EQ(2, histogram["3"].GetInt());
    EXPECT_EQ(2, histogram["5"].GetInt());

    // Samples at or below the sentinel have its bucket; empty thresholds keep the histogram.
    event->Accumulate(-2147483648.0);
    event->Accumulate(2.0);
    event->Accumulate(3.0);
    EventDataConfig keep;
    keep.interval = 1.0f;
    keep.period = 10.0f;
    // The event is reconfigured with three samples already taken; the next report shows that both
    // the bounds and the counts survive.
    event->Configure(core::string("perf.test.v1"), true, keep);
    EXPECT_EQ(4u, event->GetThresholds().size());
    event->Report(&dispatcher);
    report = Parse(dispatcher.reports[1]);
    EXPECT_EQ(1, report["histogram"]["-2147483647"].GetInt());
    EXPECT_EQ(2, report["histogram"]["3"].GetInt()); // 2 and 3
    // The first report had 2 under this label. Its absence shows that reporting also cleared the
    // bucket counts, since empty buckets are left out.
    EXPECT_FALSE(report["histogram"].HasMember("5"));
    // A mean of 2.5 is written 2.
    event->Accumulate(2.0);
    event->Accumulate(3.0);
    event->Report(&dispatcher);
    EXPECT_EQ(2, Parse(dispatcher.reports[2])["mean"].GetInt());
    event->Release();
}

TEST(EventDataTests, ThresholdTextsAndLabelsFollowTheMemberType)
{
    const struct
    {
        const char* text;
        size_t bounds; // with the sentinel
    } rows[] = {{"1,,2", 3}, {" , 4", 3}, {",,", 1}, {"", 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        EventDataT<float>* event = MakeEvent<float>(1.0f, 10.0f, row.text);
        // Empty pieces are dropped but a piece of spaces counts as 0, so "1,,2" and " , 4" both
        // give two bounds plus the sentinel. When only the sentinel would remain, as for ",,", no
        // bounds are kept at all.
        EXPECT_EQ(row.bounds == 1 ? 0u : row.bounds, event->GetThresholds().size());
        event->Release();
    }
    EventDataT<float>* blank = MakeEvent<float>(1.0f, 10.0f, " , 4");
    // Index 0 is the sentinel, so the first parsed bound is at 1.
    EXPECT_EQ(0.0f, blank->GetThresholds()[1]); // the blank piece is 0

    RecordingDispatcher dispatcher;
    blank->Accumulate(0.0f); // equal to a bound: that bound's bucket
    blank->Accumulate(4.0f);
    blank->Accumulate(10.0f);
    blank->Report(&dispatcher);
    const rapidjson::Document report = Parse(dispatcher.reports[0]);
    EXPECT_EQ(1, report["histogram"]["0.000000"].GetInt());
    // The 10 lies above the last bound and is counted with the 4. Labels of a float member have
    // six decimals, where those of an int are plain digits.
    EXPECT_EQ(2, report["histogram"]["4.000000"].GetInt());
    blank->Release();

    EventDataT<unsigned long long>* marker = MakeEvent<unsigned long long>(1.0f, 10.0f);
    // The larger sample comes first, so the minimum has to move down to a later sample while the
    // maximum stays.
    marker->Accumulate(700.0);
    marker->Accumulate(300.0);
    marker->Report(&dispatcher);
    const rapidjson::Document unsignedReport = Parse(dispatcher.reports[1]);
    EXPECT_EQ(300u, unsignedReport["min"].GetUint64());
    EXPECT_EQ(700u, unsignedReport["max"].GetUint64());
    EXPECT_FALSE(unsignedReport.HasMember("collector_perf_ns")); // no collector
    marker->Release();
}

uint64_t s_Calls = 0;
unsigned long long CountCalls()
{
    return ++s_Calls;
}

// The native factory's event holds the only reference to its new collector.
TEST(EventDataTests, TheNativeFactoryGivesEachEventItsOwnCollector)
{
    FactoryForFunctorT<unsigned long long>* factory = TRELM_NEW(FactoryForFunctorT<unsigned long long>, kMemCloudService)(&CountCalls);
    // The downcast holds because this factory creates events of its own member type.
    auto* event = static_cast<EventDataT<unsigned long long>*>(factory->CreateEventData(EventDataConfig()));
    factory->Release();
    ASSERT_NE(nullptr, event->GetCollector());
    // The factory dropped its creation reference after the event took one, which leaves exactly
    // the event's.
    EXPECT_EQ(1, event->GetCollector()->GetRefCount());
    EXPECT_EQ(EventDataT<unsigned long long>::TypeTag(), event->GetTypeTag());
    // Signed and unsigned 64-bit members need distinct tags, because the manager compares the tag
    // before it casts an event.
    EXPECT_NE(EventDataT<long long>::TypeTag(), event->GetTypeTag());
    s_Calls = 0;
    event->Update(nullptr, 0.0f);
    EXPECT_EQ(1u, s_Calls);
    event->Release();
}

TEST(EventDataTests, ADisabledEventStaysFrozen)
{
    EventDataT<long long>* event = MakeEvent<long long>(0.0f, 1.0f);
    EventDataConfig off;
    off.period = 1.0f;
    event->Configure(core::string("x"), false, off);
    event->Accumulate(3.0);
    RecordingDispatcher dispatcher;
    // The step of 5 s is well past the period of 1 s, yet a disabled event does not report. The
    // sample passed directly to Accumulate is still counted and stays there.
    event->Update(&dispatcher, 5.0f);
    EXPECT_TRUE(dispatcher.reports.empty());
    EXPECT_EQ(1, event->GetCount());
    event->Release();
}
}
