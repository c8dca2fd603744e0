#pragma once
// One configured continuous event: it samples its collector every interval and, every period,
// reports the period's statistics (count, min, max, mean, sample variance by Welford's update,
// the mean collection time in nanoseconds and an optional histogram) through its dispatcher,
// then starts a new period. One generic member, EventDataT, for five value types; the integer
// members keep their statistics as double and write them truncated. Main thread.
#include "Modules/TrelmAnalytics/ContinuousEvent/RefCount.h"
#include "Modules/TrelmAnalytics/Dispatcher/ConfigValue.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class JSONWrite;

namespace TrelmEngine::Analytics::ContinuousEvent
{
    class EventData;

    // What a report goes through: the manager, which sends the event and calls WriteParams.
    class IEventDataDispatcher
    {
    public:
        virtual void Dispatch(EventData& event) = 0;

    protected:
        ~IEventDataDispatcher() = default;
    };

    class Collector : public RefCount
    {
    };

    template<class T>
    class CollectorT : public Collector
    {
    public:
        virtual T Collect() = 0;
    };

    // A plain function's value.
    template<class T>
    class CollectorFunctorT : public CollectorT<T>
    {
    public:
        explicit CollectorFunctorT(T (*function)()) : m_Function(function) {}
        T Collect() override { return m_Function(); }

    private:
        T (*m_Function)();
    };

    class EventData : public RefCount, public TemplateTypeSafety
    {
    public:
        // Advances both clocks by dt: at most one sample when the interval passed, a report when
        // the period did (each clock then loses one interval or period). Nothing while disabled.
        virtual void Update(IEventDataDispatcher* dispatcher, float dt) = 0;
        // Statistics to their reset values and the buckets to 0; with resetClock the sampling
        // clock too.
        virtual void Reset(bool resetClock) = 0;
        const TemplateTypeSafety& GetTypeSafety() const { return *this; }
        // With a sample: the mean collection time and the sample variance made, then dispatched.
        // Always reset after.
        virtual void Report(IEventDataDispatcher* dispatcher) = 0;
        // "min", "max", "mean", "variance", "count", "elapsed_time_ms", then "collector_perf_ns"
        // (with a collector) and "histogram" (with thresholds).
        virtual void WriteParams(JSONWrite& params) = 0;
        // The name, switch, interval, period and custom flag; thresholds from their text unless
        // it is empty (the old histogram stays).
        virtual void Configure(const core::string& name, bool enabled, const EventDataConfig& config);

        const core::string& GetName() const { return m_Name; }
        bool IsEnabled() const { return m_Enabled; }
        bool IsCustom() const { return m_Custom; }
        int32_t GetCount() const { return m_Count; }
        float GetInterval() const { return m_Interval; }
        float GetPeriod() const { return m_Period; }

    protected:
        core::string m_Name;
        float m_SinceSample = 0.0f;
        float m_SinceReport = 0.0f;
        float m_Interval = 0.0f;
        float m_Period = 0.0f;
        bool m_Enabled = true;
        bool m_Custom = false;
        int32_t m_Count = 0;
    };

    // The statistics type of a member: its own for float and double, double for the integers.
    template<class T>
    struct EventDataStat
    {
        using Type = double;
    };
    template<>
    struct EventDataStat<float>
    {
        using Type = float;
    };

    template<class T>
    class EventDataT : public EventData
    {
    public:
        using Stat = typename EventDataStat<T>::Type;

        // The collector (or none: the manager adds the samples) gains a reference.
        explicit EventDataT(CollectorT<T>* collector);
        ~EventDataT() override;

        void Update(IEventDataDispatcher* dispatcher, float dt) override;
        void Reset(bool resetClock) override;
        void Report(IEventDataDispatcher* dispatcher) override;
        void WriteParams(JSONWrite& params) override;
        void Configure(const core::string& name, bool enabled, const EventDataConfig& config) override;
        const void* GetTypeTag() const override;
        // The tag GetTypeTag answers for this member.
        static const void* TypeTag();

        void Accumulate(Stat x);
        // The sentinel then the values, sorted; no histogram for count <= 0 or no values.
        void SetThresholds(int32_t count, const T* values);

        Stat GetMin() const { return m_Min; }
        Stat GetMax() const { return m_Max; }
        Stat GetMean() const { return m_Mean; }
        Stat GetM2() const { return m_M2; }
        const dynamic_array<T>& GetThresholds() const { return m_Thresholds; }
        const dynamic_array<int32_t>& GetBuckets() const { return m_Buckets; }
        CollectorT<T>* GetCollector() const { return m_Collector; }

    private:
        size_t BucketOf(Stat x) const;

        Stat m_Min;
        Stat m_Max;
        Stat m_Mean = 0;
        Stat m_M2 = 0;
        uint64_t m_CollectorNs = 0;
        CollectorT<T>* m_Collector;
        dynamic_array<T> m_Thresholds;
        dynamic_array<int32_t> m_Buckets;
    };

    extern template class EventDataT<float>;
    extern template class EventDataT<double>;
    extern template class EventDataT<int>;
    extern template class EventDataT<long long>;
    extern template class EventDataT<unsigned long long>;
}
