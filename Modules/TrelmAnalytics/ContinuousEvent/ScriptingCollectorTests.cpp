// Continuous events fed by managed objects: each managed-type entry's factory makes events whose
// samples are the object's "Invoke" results, held through a collection; a rebind moves the
// collector to another object; histogram bounds come from a managed array of the member's type;
// a collector whose call raises, has no Invoke or answers another type samples 0.
#include "Modules/TrelmAnalytics/ContinuousEvent/ScriptingCollector.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace TrelmEngine::Analytics::ContinuousEvent;

namespace ScriptingCollectorTesting
{
// One managed class per value type: Invoke answers value and counts the calls.
#define COLLECTOR_TEST_SOURCE(Name, T)              \
    class Name : public Tarnix::Object              \
    {                                               \
        TARNIX_CLASS(Name, Tarnix::Object)          \
    public:                                         \
        using Value = T;                            \
        T Invoke()                                  \
        {                                           \
            ++calls;                                \
            return value;                           \
        }                                           \
        T value;                                    \
        int32_t calls;                              \
    };
// The field types are the managed widths, 32 and 64 bits, whatever the member's C++ type is
// called.
COLLECTOR_TEST_SOURCE(FloatSource, float)
COLLECTOR_TEST_SOURCE(DoubleSource, double)
COLLECTOR_TEST_SOURCE(IntSource, int32_t)
COLLECTOR_TEST_SOURCE(LongSource, int64_t)
#undef COLLECTOR_TEST_SOURCE

// The managed class of each member's value type.
template<class T>
struct SourceOf;
// Keyed by the event member's type rather than by the field's: int64_t may be long on some
// platforms, while the member is long long.
template<>
struct SourceOf<float> { using Type = FloatSource; };
template<>
struct SourceOf<double> { using Type = DoubleSource; };
template<>
struct SourceOf<int> { using Type = IntSource; };
template<>
struct SourceOf<long long> { using Type = LongSource; };
template<class T>
using Source = typename SourceOf<T>::Type;

// Has an Invoke of the right signature, so binding succeeds and the 0 comes from the raised
// exception alone.
class RaisingSource : public Tarnix::Object
{
    TARNIX_CLASS(RaisingSource, Tarnix::Object)
public:
    float Invoke() { Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "no sample today"); }
};

// Registered without any method, so the lookup in Bind finds nothing and warns.
class SilentSource : public Tarnix::Object
{
    TARNIX_CLASS(SilentSource, Tarnix::Object)
};

template<class S>
void RegisterSource(Tarnix::Image* image, const char* name)
{
    // The string "Invoke" is what the collector searches for; under another name the source would
    // sample 0.
    Tarnix::ClassBuilder<S>(image, "Tests", name).Field("value", &S::value).Field("calls", &S::calls).Method("Invoke", &S::Invoke);
}

// Called by the program's main with the module's test image, before the runtime starts.
void RegisterScriptingCollectorTestImage()
{
    Tarnix::Image* image = Tarnix::Image::Create("ContinuousEventTests.dll");
    RegisterSource<FloatSource>(image, "FloatSource");
    RegisterSource<DoubleSource>(image, "DoubleSource");
    RegisterSource<IntSource>(image, "IntSource");
    RegisterSource<LongSource>(image, "LongSource");
    Tarnix::ClassBuilder<RaisingSource>(image, "Tests", "RaisingSource").Method("Invoke", &RaisingSource::Invoke);
    Tarnix::ClassBuilder<SilentSource>(image, "Tests", "SilentSource");
}

// Update needs a dispatcher, but the tests read the statistics from the event itself, so what is
// dispatched is dropped.
class NoDispatch : public IEventDataDispatcher
{
public:
    void Dispatch(EventData&) override {}
};

EventDataConfig Config(const char* collector)
{
    EventDataConfig config;
    config.collector_name = collector;
    // With an interval of 0 each Update takes a sample, and a period of 1000 is far beyond the few
    // steps of 0.25 made here, so the statistics are read before a period ends.
    config.interval = 0.0f;
    config.period = 1000.0f;
    return config;
}

template<class T>
Source<T>* NewSource(T value)
{
    auto* source = static_cast<Source<T>*>(Source<T>::StaticClass()->NewObject());
    // Only value is set; the tests rely on calls being 0 in a new object.
    source->value = value;
    return source;
}

// An event of the member T made by the entry's factory over source, sampled once per value.
template<class T>
EventDataT<T>* SampledEvent(ScriptingObjectTypeToFactory& entry, Factory*& factory, Source<T>* source, std::initializer_list<T> values)
{
    // The factory goes back through the reference parameter because the caller owns both it and
    // the event and has to release the two.
    factory = entry.CreateFactory(reinterpret_cast<ScriptingObjectPtr>(source));
    auto* event = static_cast<EventDataT<T>*>(factory->CreateEventData(Config("collector")));
    // The event gets its name and configuration here, before the first Update.
    event->Configure(core::string("perf.test.v1"), true, Config("collector"));
    NoDispatch dispatcher;
    for (T value : values)
    {
        // Set just before the Update that reads it, so the values {1.5, 3.5} become two samples in
        // that order. An empty list leaves the event configured but without samples.
        source->value = value;
        event->Update(&dispatcher, 0.25f);
    }
    return event;
}

template<class T>
void ExpectStatistics(double low, double high)
{
    // The entry lives on the stack, so it must never be released: its count starts at 1 and the
    // last Release would delete it.
    ScriptingObjectTypeToFactoryT<T> entry;
    Factory* factory = nullptr;
    Source<T>* source = NewSource<T>(T(0));
    EventDataT<T>* event = SampledEvent<T>(entry, factory, source, {T(low), T(high)});
    EXPECT_EQ(2, event->GetCount());
    // Two calls for two samples: neither binding nor reading the statistics invokes the object.
    EXPECT_EQ(2, source->calls);
    EXPECT_DOUBLE_EQ(low, double(event->GetMin()));
    EXPECT_DOUBLE_EQ(high, double(event->GetMax()));
    EXPECT_DOUBLE_EQ((low + high) / 2.0, double(event->GetMean()));
    event->Release();
    factory->Release();
}
} // namespace ScriptingCollectorTesting

using namespace ScriptingCollectorTesting;

TEST(ScriptingCollectorTests, EachManagedTypeSamplesItsObjectsInvokeResult)
{
    // Each pair is exact in its type, so the results can be compared closely: here the mean is
    // 2.5.
    ExpectStatistics<float>(1.5, 3.5);
    // 1e300 is outside a float's range, so a sample narrowed on its way would fail.
    ExpectStatistics<double>(0.125, 1e300);
    // The mean is 1073741496.5, so it must keep its fraction although the samples are ints.
    ExpectStatistics<int>(-7, 2147483000);
    // Past 32 bits: an Int64 object's values are not cut to an int.
    ExpectStatistics<long long>(-4e12, 1e15);
}

TEST(ScriptingCollectorTests, TheFactoryHoldsItsObjectThroughACollection)
{
    ScriptingObjectTypeToFactoryT<float> entry;
    // The test keeps no pointer to the object; from here on the engine's strong handles are what
    // it counts on to keep it alive.
    Factory* factory = entry.CreateFactory(reinterpret_cast<ScriptingObjectPtr>(NewSource<float>(4.0f)));
    auto* event = static_cast<EventDataT<float>*>(factory->CreateEventData(Config("collector")));
    event->Configure(core::string("perf.held.v1"), true, Config("collector"));
    Tarnix::Collector::Collect();
    Tarnix::Collector::Collect();
    NoDispatch dispatcher;
    event->Update(&dispatcher, 0.25f);
    EXPECT_EQ(1, event->GetCount());
    // The value written before the collections is still read through Invoke afterwards.
    EXPECT_FLOAT_EQ(4.0f, event->GetMax());
    event->Release();
    factory->Release();
}

TEST(ScriptingCollectorTests, ARebindMovesTheNamedCollectorsToTheNewObject)
{
    ScriptingObjectTypeToFactoryT<int> entry;
    Factory* factory = nullptr;
    Source<int>* first = NewSource<int>(0);
    EventDataT<int>* event = SampledEvent<int>(entry, factory, first, {10});
    Source<int>* second = NewSource<int>(30);
    EXPECT_TRUE(entry.RebindCollectors(*factory, core::string("collector"), reinterpret_cast<ScriptingObjectPtr>(second)));
    NoDispatch dispatcher;
    event->Update(&dispatcher, 0.25f);
    // The first object stays at the one call made before the rebind, and the second gets the next
    // one.
    EXPECT_EQ(1, first->calls);
    EXPECT_EQ(1, second->calls);
    // The rebind keeps the statistics gathered so far: samples 10 and 30 give a mean of 20.
    EXPECT_DOUBLE_EQ(20.0, event->GetMean());

    // A factory of another member's entry is refused, with its reason.
    ScriptingObjectTypeToFactoryT<float> floats;
    // Capturing starts after the accepted rebind, so the one error counted is the refusal's.
    TestLogCapture log;
    EXPECT_FALSE(floats.RebindCollectors(*factory, core::string("collector"), reinterpret_cast<ScriptingObjectPtr>(second)));
    EXPECT_EQ(1u, log.Errors().size());
    event->Release();
    factory->Release();
}

TEST(ScriptingCollectorTests, HistogramBoundsComeFromAManagedArrayOfTheMembersType)
{
    ScriptingObjectTypeToFactoryT<int> entry;
    Factory* factory = nullptr;
    // No samples are needed, since the bounds are checked on the event alone.
    EventDataT<int>* event = SampledEvent<int>(entry, factory, NewSource<int>(0), {});
    auto* bounds = Tarnix::ArrayOf<int32_t>::New(3);
    (*bounds)[0] = 5;
    (*bounds)[1] = 1;
    (*bounds)[2] = 3;
    // A count past the array's length takes the array.
    ASSERT_TRUE(entry.SetHistogramThresholds(*event, 99, reinterpret_cast<ScriptingArrayPtr>(bounds)));
    // The array's 5, 1, 3 come back sorted, with a lowest bound of -2147483647 put in front.
    EXPECT_EQ((std::vector<int>{-2147483647, 1, 3, 5}), std::vector<int>(event->GetThresholds().begin(), event->GetThresholds().end()));
    ASSERT_TRUE(entry.SetHistogramThresholds(*event, 1, reinterpret_cast<ScriptingArrayPtr>(bounds)));
    // A count of 1 takes the array's first element, 5, not its smallest, and replaces the earlier
    // bounds instead of adding to them.
    EXPECT_EQ((std::vector<int>{-2147483647, 5}), std::vector<int>(event->GetThresholds().begin(), event->GetThresholds().end()));

    TestLogCapture log;
    auto* floats = Tarnix::ArrayOf<float>::New(2);
    // The event's type fits this entry, so it is the array's class that is refused.
    EXPECT_FALSE(entry.SetHistogramThresholds(*event, 2, reinterpret_cast<ScriptingArrayPtr>(floats))) << "a float array is not Int32 bounds";
    ScriptingObjectTypeToFactoryT<double> doubles;
    // Here the event's tag is refused first; the array is not looked at.
    EXPECT_FALSE(doubles.SetHistogramThresholds(*event, 3, reinterpret_cast<ScriptingArrayPtr>(bounds))) << "an Int32 event is not a Double one";
    EXPECT_EQ(2u, log.Errors().size());
    // Still the two bounds of the last accepted call, since both checks come before anything is
    // set.
    EXPECT_EQ(2u, event->GetThresholds().size()) << "a refusal leaves the bounds";
    event->Release();
    factory->Release();
}

TEST(ScriptingCollectorTests, ACollectorThatRaisesHasNoInvokeOrAnswersAnotherTypeSamplesZero)
{
    NoDispatch dispatcher;
    struct Case
    {
        const char* what;
        ScriptingObjectPtr object;
        // How many messages the whole case logs, from the factory's creation to the sample.
        size_t logged;
    };
    // The raise is reported once by the invocation, the missing method once by Bind, and a result
    // of the wrong type is turned into 0 without a message.
    const Case cases[] = {
        {"raises", reinterpret_cast<ScriptingObjectPtr>(RaisingSource::StaticClass()->NewObject()), 1},
        {"no Invoke", reinterpret_cast<ScriptingObjectPtr>(SilentSource::StaticClass()->NewObject()), 1},
        {"a double, not a float", reinterpret_cast<ScriptingObjectPtr>(NewSource<double>(9.0)), 0},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case and before the event, because the missing Invoke is warned about
        // while the collector is constructed, not when it samples.
        TestLogCapture log;
        ScriptingObjectTypeToFactoryT<float> entry;
        Factory* factory = entry.CreateFactory(c.object);
        auto* event = static_cast<EventDataT<float>*>(factory->CreateEventData(Config("collector")));
        event->Configure(core::string("perf.bad.v1"), true, Config("collector"));
        event->Update(&dispatcher, 0.25f);
        // The failed call still counts as a sample, so its 0 enters the minimum, maximum and mean
        // like a real value.
        EXPECT_EQ(1, event->GetCount()) << c.what;
        EXPECT_FLOAT_EQ(0.0f, event->GetMax()) << c.what;
        EXPECT_EQ(c.logged, log.Count()) << c.what;
        event->Release();
        factory->Release();
    }
}
