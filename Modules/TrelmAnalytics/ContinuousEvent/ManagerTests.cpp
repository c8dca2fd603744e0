// The continuous-event manager inside an analytics core (not started: its events are held, so
// the tests read them): the factory registry, the configurations it skips, reconfiguration,
// profiler-marker events fed from another thread, the report names, the pause's flush and the
// clear.
#include "Modules/TrelmAnalytics/ContinuousEvent/Manager.h"
#include "Modules/TrelmAnalytics/ContinuousEvent/ScriptingCollector.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsCoreTestSupport.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>

#include <string>
#include <thread>
#include <vector>

using namespace TrelmEngine::Analytics;
using namespace TrelmEngine::Analytics::ContinuousEvent;

namespace ContinuousManagerTesting
{
// The factory takes a function without arguments, so the tests set the value it samples through
// this variable.
unsigned long long s_Value = 0;
unsigned long long Value()
{
    return s_Value;
}
// Returns a different type from Value, so an event's type tag tells which of the two factories
// made it.
long long Other()
{
    return 5;
}

// Static, so it outlives the core of each test, whose manager keeps a pointer to the marker it is
// bound to.
ProfilerMarker s_Marker(3, "AnalyticsTest.Marker");

EventDataConfig Config(const char* collector, float interval, float period, const char* thresholds = "")
{
    EventDataConfig config;
    config.collector_name = collector;
    config.interval = interval;
    config.period = period;
    config.histogram_thresholds = thresholds;
    return config;
}

class ContinuousManagerTests : public AnalyticsCoreTest
{
protected:
    void SetUp() override
    {
        AnalyticsCoreTest::SetUp();
        Settings(1);
        m_Core = std::make_unique<TestAnalyticsCore>();
    }
    void TearDown() override
    {
        // The core is destroyed before the base fixture's state, in the reverse of SetUp, since it
        // was built on top of that state.
        m_Core.reset();
        AnalyticsCoreTest::TearDown();
    }
    Manager& Events() { return m_Core->GetContinuousEvents(); }
    // The held reports' type names.
    std::vector<std::string> Reported()
    {
        // Reading leaves the held reports in the core, so repeated calls see the same reports and
        // any added since.
        std::vector<std::string> types;
        for (const std::string& text : m_Core->PendingTexts())
        {
            rapidjson::Document event;
            event.Parse(text.c_str());
            types.emplace_back(event["type"].GetString());
        }
        return types;
    }

    std::unique_ptr<TestAnalyticsCore> m_Core;
};

TEST_F(ContinuousManagerTests, TheFirstFactoryOfANameStays)
{
    auto* first = TRELM_NEW(FactoryForFunctorT<unsigned long long>, kMemCloudService)(&Value);
    auto* second = TRELM_NEW(FactoryForFunctorT<long long>, kMemCloudService)(&Other);
    Events().RegisterCollector("c", first);
    Events().RegisterCollector("c", second);
    // The accepted factory has the test's reference and the manager's. The refused one has only
    // the test's.
    EXPECT_EQ(2, first->GetRefCount());
    EXPECT_EQ(1, second->GetRefCount());
    EventData* event = Events().ConfigureEvent(core::string("e"), true, Config("c", 1.0f, 10.0f));
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(EventDataT<unsigned long long>::TypeTag(), event->GetTypeTag());
    // These give back the test's own references; the manager keeps the first factory until it is
    // cleared.
    first->Release();
    second->Release();
}

TEST_F(ContinuousManagerTests, ConfigurationsWithoutAPeriodOrACollectorAreSkipped)
{
    auto* factory = TRELM_NEW(FactoryForFunctorT<unsigned long long>, kMemCloudService)(&Value);
    Events().RegisterCollector("c", factory);
    factory->Release();
    NamedLimitEventConfigMap configs;
    configs[core::string("zero")].continuous_event_config = Config("c", 1.0f, 0.0f);
    configs[core::string("negative")].continuous_event_config = Config("c", 1.0f, -1.0f);
    configs[core::string("nameless")].continuous_event_config = Config("", 1.0f, 5.0f);
    configs[core::string("kept")].continuous_event_config = Config("c", 1.0f, 5.0f);
    Events().ApplyEventConfigs(configs);
    // Only "kept" has both a collector name and a period above 0, so the other three leave no
    // event behind.
    EXPECT_EQ(1u, Events().GetEventCount());
    EXPECT_NE(nullptr, Events().FindEventData(core::string("kept")));
    // A collector that is neither registered nor a marker: nothing.
    EXPECT_EQ(nullptr, Events().ConfigureEvent(core::string("lost"), true, Config("NoSuchCollector", 1.0f, 5.0f)));
}

TEST_F(ContinuousManagerTests, ReconfiguringKeepsTheCollectorAndTheStatistics)
{
    auto* factory = TRELM_NEW(FactoryForFunctorT<unsigned long long>, kMemCloudService)(&Value);
    Events().RegisterCollector("c", factory);
    factory->Release();
    // The interval of 0 makes each Update take a sample, and the text "10" gives two bounds, the
    // sentinel and 10.
    auto* event = static_cast<EventDataT<unsigned long long>*>(Events().ConfigureEvent(core::string("e"), true, Config("c", 0.0f, 100.0f, "10")));
    s_Value = 4;
    Events().Update(0.5f);
    CollectorT<unsigned long long>* collector = event->GetCollector();
    // No factory is registered as "other". The call still succeeds because the event already
    // exists and its collector is not looked up again.
    EXPECT_EQ(event, Events().ConfigureEvent(core::string("e"), true, Config("other", 2.0f, 50.0f)));
    EXPECT_EQ(collector, event->GetCollector());
    EXPECT_EQ(1, event->GetCount());
    EXPECT_EQ(2.0f, event->GetInterval());
    EXPECT_EQ(2u, event->GetThresholds().size()); // empty text: the old bounds
}

TEST_F(ContinuousManagerTests, AMarkerEventTakesOneSampleInNanosecondsPerInterval)
{
    // Without a profiler manager the configuration would be parked and no event made, so the rest
    // of the test depends on it.
    ASSERT_NE(nullptr, GetProfilerManager());
    // The event has the marker's own name because the manager finds the event for a finished
    // interval by that name.
    auto* event = static_cast<EventDataT<unsigned long long>*>(
        Events().ConfigureEvent(core::string("AnalyticsTest.Marker"), true, Config("AnalyticsTest.Marker", 100.0f, 100.0f)));
    ASSERT_NE(nullptr, event);
    std::thread worker([] {
        // Two separate intervals before one Update must become two samples, not one sum, which the
        // count of 2 below shows.
        for (int i = 0; i < 2; ++i)
        {
            s_Marker.Begin();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            s_Marker.End();
        }
    });
    // Joining first makes sure both intervals have ended and are queued before Update drains them.
    worker.join();
    // A step of 0 adds nothing towards the period of 100 s, so no report resets the statistics
    // before they are read.
    Events().Update(0.0f);
    EXPECT_EQ(2, event->GetCount());
    // A sleep may last longer than asked but not shorter, so only a lower bound can be tested.
    EXPECT_GE(event->GetMin(), 2000000.0); // at least the 2 ms slept, in nanoseconds

    // Clear releases the manager's reference, so the event pointer must not be used from here on.
    Events().Clear();
    EXPECT_EQ(0u, Events().GetEventCount());
    s_Marker.Begin(); // no callback reaches the cleared manager
    s_Marker.End();
    Events().Update(0.0f);
}

TEST_F(ContinuousManagerTests, ReportsNameTheirTypeFromTheEventName)
{
    auto* factory = TRELM_NEW(FactoryForFunctorT<unsigned long long>, kMemCloudService)(&Value);
    Events().RegisterCollector("c", factory);
    factory->Release();
    for (const char* name : {"a", "p.n", "p.n.v3.x"})
        Events().ConfigureEvent(core::string(name), true, Config("c", 0.0f, 100.0f));
    // With an interval of 0 this gives each event one sample; without a sample the flush would
    // send nothing for it.
    Events().Update(0.1f);
    Events().MarkStarted();
    // The pause's flush: every event with a sample sends.
    Events().FlushAll();
    // "a" has no prefix and gets "analytics", and a missing version becomes 1. In "p.n.v3.x" the
    // version is taken from the name and the part after it is dropped.
    EXPECT_EQ((std::vector<std::string>{"analytics.a.v1", "p.n.v1", "p.n.v3"}), Reported());
    Events().FlushAll(); // right after a report: nothing
    // The three reports of the first flush are still held, so an unchanged total means that the
    // second flush added none.
    EXPECT_EQ(3u, Reported().size());
}

TEST_F(ContinuousManagerTests, TheManagedTypeRegistryHoldsFourTypesUntilTheClear)
{
    for (const char* name : {"System.Single", "System.Double", "System.Int32", "System.Int64"})
        EXPECT_NE(nullptr, Events().FindTypeFactory(core::string(name))) << name;
    // The registry has no unsigned type, although native collectors and marker events use one.
    EXPECT_EQ(nullptr, Events().FindTypeFactory(core::string("System.UInt64")));
    // Names are not trimmed, so a trailing space makes a different name.
    EXPECT_EQ(nullptr, Events().FindTypeFactory(core::string("System.Single ")));
    Events().Clear();
    // The entries are erased along with the release, so a lookup after the clear gives null and
    // not a stale pointer.
    EXPECT_EQ(nullptr, Events().FindTypeFactory(core::string("System.Single")));
}
}
