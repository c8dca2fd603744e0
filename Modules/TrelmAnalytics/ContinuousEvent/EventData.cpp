/*
 * Folds samples into running statistics and an optional histogram, and passes a period's result to
 * a dispatcher. Update drives it: a due sample goes from the collector to Accumulate, which also
 * picks its bucket, and a due period then goes to Report. Report turns the running sums into final
 * figures in place, dispatches and resets, so WriteParams gives the finished variance and
 * collection time only while Dispatch runs. What differs by value type, such as parsing, limits
 * and written form, sits in EventDataTraits.
 */
#include "Modules/TrelmAnalytics/ContinuousEvent/EventData.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/TickClock.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

namespace TrelmEngine::Analytics::ContinuousEvent
{
    void RefCount::Release()
    {
        // Whoever takes the count from 1 to 0 deletes the object. The acquire-release order makes
        // writes by other threads before their own Release visible to the destructor.
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            RefCount* self = this;
            TRELM_DELETE(self, kMemCloudService);
        }
    }

    namespace
    {
        // A double truncated toward zero into I; out-of-range values and NaN clamp (the cast
        // alone would be undefined).
        template<class I>
        I Truncate(double value)
        {
            // NaN fails both range comparisons below and would reach the cast, so it leaves here.
            if (std::isnan(value))
                return 0;
            const double low = double(std::numeric_limits<I>::min());
            // For 64-bit types the maximum has no exact double: INT64_MAX becomes 2^63, one past
            // the range. Hence the >= below: 2^63 clamps, while the next lower double, 2^63 -
            // 1024, still fits the cast.
            const double high = double(std::numeric_limits<I>::max());
            if (value <= low)
                return std::numeric_limits<I>::min();
            if (value >= high)
                return std::numeric_limits<I>::max();
            return I(value);
        }

        core::string TrimPiece(const core::string& piece)
        {
            return Trim(std::string_view(piece.c_str(), piece.size()), " \t");
        }
    }

    // The member types: the reset values, the threshold sentinel, the parser, the written form
    // and the histogram label.
    template<class T>
    struct EventDataTraits;

    template<>
    struct EventDataTraits<float>
    {
        using Stat = float;
        static inline const char kTag = 0;
        // The reset values sit at the far ends so that a first ordinary sample replaces both:
        // after a single 5, min and max are 5.
        static constexpr Stat kResetMin = FLT_MAX;
        static constexpr Stat kResetMax = -FLT_MAX;
        static constexpr float kSentinel = -FLT_MAX;
        static float Parse(const core::string& text) { return ParseSimpleFloat(text.c_str()); }
        static float ToValue(Stat x) { return x; }
        static void Write(JSONWrite& writer, Stat value, const char* key)
        {
            double widened = value;
            writer.Transfer(widened, key);
        }
        static std::string Label(float bound)
        {
            // The longest finite text, that of -FLT_MAX, takes 47 characters, so it fits.
            char text[64];
            snprintf(text, sizeof(text), "%6.6f", double(bound));
            return text;
        }
    };

    template<>
    struct EventDataTraits<double>
    {
        using Stat = double;
        static inline const char kTag = 0;
        static constexpr Stat kResetMin = DBL_MAX;
        static constexpr Stat kResetMax = -DBL_MAX;
        static constexpr double kSentinel = -DBL_MAX;
        static double Parse(const core::string& text) { return double(ParseSimpleFloat(text.c_str())); }
        static double ToValue(Stat x) { return x; }
        static void Write(JSONWrite& writer, Stat value, const char* key) { writer.Transfer(value, key); }
        static std::string Label(double bound)
        {
            // A double needs far more room than a float: -DBL_MAX prints as 317 characters.
            char text[400];
            snprintf(text, sizeof(text), "%6.6f", bound);
            return text;
        }
    };

    template<>
    struct EventDataTraits<int>
    {
        using Stat = double;
        static inline const char kTag = 0;
        static constexpr Stat kResetMin = 2147483647.0;
        static constexpr Stat kResetMax = -2147483647.0;
        static constexpr int kSentinel = -2147483647;
        static int Parse(const core::string& text) { return StringToInt(std::string_view(text.c_str(), text.size())); }
        static int ToValue(Stat x) { return Truncate<int32_t>(x); }
        static void Write(JSONWrite& writer, Stat value, const char* key)
        {
            int32_t number = Truncate<int32_t>(value);
            writer.Transfer(number, key);
        }
        static std::string Label(int bound) { return std::to_string(bound); }
    };

    template<>
    struct EventDataTraits<long long>
    {
        using Stat = double;
        static inline const char kTag = 0;
        // This is 2^63, which INT64_MAX also becomes as a double; Write clamps it back to
        // 9223372036854775807.
        static constexpr Stat kResetMin = 9223372036854775808.0;
        static constexpr Stat kResetMax = -9223372036854775808.0;
        static constexpr long long kSentinel = -9223372036854775807LL;
        static long long Parse(const core::string& text) { return StringToInt64(std::string_view(text.c_str(), text.size())); }
        static long long ToValue(Stat x) { return Truncate<int64_t>(x); }
        static void Write(JSONWrite& writer, Stat value, const char* key)
        {
            int64_t number = Truncate<int64_t>(value);
            writer.Transfer(number, key);
        }
        static std::string Label(long long bound) { return std::to_string(bound); }
    };

    template<>
    struct EventDataTraits<unsigned long long>
    {
        using Stat = double;
        static inline const char kTag = 0;
        static constexpr Stat kResetMin = 18446744073709551616.0;
        // Zero is the lowest unsigned value, so a period of nothing but zeros rightly keeps 0 as
        // its maximum.
        static constexpr Stat kResetMax = 0.0;
        static constexpr unsigned long long kSentinel = 0;
        static unsigned long long Parse(const core::string& text) { return StringToUInt64(std::string_view(text.c_str(), text.size())); }
        static unsigned long long ToValue(Stat x) { return Truncate<uint64_t>(x); }
        static void Write(JSONWrite& writer, Stat value, const char* key)
        {
            uint64_t number = Truncate<uint64_t>(value);
            writer.Transfer(number, key);
        }
        static std::string Label(unsigned long long bound) { return std::to_string(bound); }
    };

    void EventData::Configure(const core::string& name, bool enabled, const EventDataConfig& config)
    {
        m_Name = name;
        m_Enabled = enabled;
        m_Interval = config.interval;
        m_Period = config.period;
        m_Custom = config.custom;
    }

    template<class T>
    EventDataT<T>::EventDataT(CollectorT<T>* collector)
        : m_Min(EventDataTraits<T>::kResetMin)
        , m_Max(EventDataTraits<T>::kResetMax)
        , m_Collector(collector)
        , m_Thresholds(kMemCloudService)
        , m_Buckets(kMemCloudService)
    {
        // The reference taken here is given back in the destructor, so the collector outlives the
        // event's use of it.
        if (m_Collector != nullptr)
            m_Collector->AddRef();
        Reset(false);
    }

    template<class T>
    EventDataT<T>::~EventDataT()
    {
        if (m_Collector != nullptr)
            m_Collector->Release();
    }

    template<class T>
    const void* EventDataT<T>::TypeTag()
    {
        // The address is the identity, not the value, which is 0 in all five traits.
        return &EventDataTraits<T>::kTag;
    }

    template<class T>
    const void* EventDataT<T>::GetTypeTag() const
    {
        return TypeTag();
    }

    template<class T>
    void EventDataT<T>::Update(IEventDataDispatcher* dispatcher, float dt)
    {
        if (!m_Enabled)
            return;
        m_SinceSample += dt;
        m_SinceReport += dt;
        // Sampling comes before the report, so a sample due in the same update still counts in the
        // ending period.
        if (m_SinceSample >= m_Interval)
        {
            if (m_Collector != nullptr)
            {
                const uint64_t start = GetTimeSinceStartupTicks();
                const T value = m_Collector->Collect();
                const uint64_t end = GetTimeSinceStartupTicks();
                // Adding 0.5 rounds to the nearest nanosecond. The sum stays a total until Report
                // divides it by the count.
                m_CollectorNs += uint64_t(double(end - start) * TicksToNanosecondsFactor() + 0.5);
                Accumulate(Stat(value));
            }
            // Subtracting keeps the remainder: with interval 1 and two steps of 0.6, the clock
            // stands at 1.2, samples and goes on from 0.2. After one step of 5 it keeps 4, so the
            // following updates sample too until that is used up.
            m_SinceSample -= m_Interval;
        }
        if (m_SinceReport >= m_Period)
        {
            // Must come before the subtraction, since WriteParams reads m_SinceReport for the
            // elapsed time: 1.25 seconds on the clock are written as 1250.
            Report(dispatcher);
            m_SinceReport -= m_Period;
        }
    }

    template<class T>
    void EventDataT<T>::Accumulate(Stat x)
    {
        if (x < m_Min)
            m_Min = x;
        if (x > m_Max)
            m_Max = x;
        ++m_Count;
        const Stat n = Stat(m_Count);
        // Both branches are the same Welford step, mirrored so that the differences are not
        // negative. Samples 2, 4 and 9 give means 2, 3 and 5 and m_M2 0, 2 and 26; Report then
        // makes 26 / 2 = 13, the sample variance.
        if (x > m_Mean)
        {
            const Stat d = x - m_Mean;
            m_Mean += d / n;
            m_M2 += d * (x - m_Mean);
        }
        else
        {
            const Stat d = m_Mean - x;
            m_Mean -= d / n;
            m_M2 += d * (m_Mean - x);
        }
        // Relies on m_Buckets being as long as m_Thresholds, which SetThresholds ensures. BucketOf
        // also needs at least one threshold, or its size() - 1 would wrap.
        if (!m_Thresholds.empty())
            ++m_Buckets[BucketOf(x)];
    }

    template<class T>
    size_t EventDataT<T>::BucketOf(Stat x) const
    {
        const T value = EventDataTraits<T>::ToValue(x);
        const size_t last = m_Thresholds.size() - 1;
        // A bucket's threshold is its inclusive upper bound, except that the last one takes
        // whatever is left. With "10,20" on an int event the bounds are -2147483647, 10 and 20: a
        // sample of 10 goes to bucket 1, 11 to bucket 2, and 500 to bucket 2 as well.
        for (size_t i = 0; i < last; ++i)
            if (value <= m_Thresholds[i])
                return i;
        return last;
    }

    template<class T>
    void EventDataT<T>::SetThresholds(int32_t count, const T* values)
    {
        // Cleared before values is read, so values must not point into m_Thresholds itself.
        // Returning early leaves both arrays empty, which switches the histogram off.
        m_Thresholds.clear();
        m_Buckets.clear();
        if (count <= 0 || values == nullptr)
            return;
        m_Thresholds.push_back(EventDataTraits<T>::kSentinel);
        for (int32_t i = 0; i < count; ++i)
            m_Thresholds.push_back(values[i]);
        std::sort(m_Thresholds.begin(), m_Thresholds.end());
        // One bucket per threshold, the extra one for the sentinel. Counts gathered under earlier
        // thresholds are gone.
        m_Buckets.resize_initialized(size_t(count) + 1, 0);
    }

    template<class T>
    void EventDataT<T>::Report(IEventDataDispatcher* dispatcher)
    {
        if (m_Count > 0)
        {
            m_CollectorNs /= uint64_t(m_Count);
            // Fewer samples need no division: with two the divisor would be 1, and with one m_M2
            // is already 0.
            if (m_Count >= 3)
                m_M2 /= Stat(m_Count - 1);
            if (dispatcher != nullptr)
                dispatcher->Dispatch(*this);
        }
        // Needed even after a dispatch, because m_M2 and m_CollectorNs now hold averages that
        // further samples must not be added to. A period without samples sends nothing.
        Reset(false);
    }

    template<class T>
    void EventDataT<T>::Reset(bool resetClock)
    {
        m_Min = EventDataTraits<T>::kResetMin;
        m_Max = EventDataTraits<T>::kResetMax;
        m_Mean = 0;
        m_M2 = 0;
        m_Count = 0;
        m_CollectorNs = 0;
        for (int32_t& bucket : m_Buckets)
            bucket = 0;
        // The report clock is left alone either way; only Update moves it.
        if (resetClock)
            m_SinceSample = 0.0f;
    }

    template<class T>
    void EventDataT<T>::WriteParams(JSONWrite& params)
    {
        EventDataTraits<T>::Write(params, m_Min, "min");
        EventDataTraits<T>::Write(params, m_Max, "max");
        EventDataTraits<T>::Write(params, m_Mean, "mean");
        EventDataTraits<T>::Write(params, m_M2, "variance");
        int32_t count = m_Count;
        params.Transfer(count, "count");
        uint64_t elapsed = Truncate<uint64_t>(double(m_SinceReport * 1000.0f));
        params.Transfer(elapsed, "elapsed_time_ms");
        if (m_Collector != nullptr)
        {
            uint64_t perf = m_CollectorNs;
            params.Transfer(perf, "collector_perf_ns");
        }
        if (m_Thresholds.empty())
            return;
        // Labels in byte order; of two buckets with one label the lower one's count.
        std::map<std::string, int32_t> histogram;
        // Empty buckets are left out. Labels can meet when bounds differ past the sixth decimal:
        // 0.1234561 and 0.1234562 both give "0.123456". Byte order also puts "100" before "20".
        for (size_t i = 0; i < m_Buckets.size(); ++i)
            if (m_Buckets[i] != 0)
                histogram.emplace(EventDataTraits<T>::Label(m_Thresholds[i]), m_Buckets[i]);
        params.BeginNode("histogram");
        for (auto& [label, bucketCount] : histogram)
        {
            int32_t value = bucketCount;
            params.Transfer(value, label.c_str());
        }
        params.EndNode();
    }

    template<class T>
    void EventDataT<T>::Configure(const core::string& name, bool enabled, const EventDataConfig& config)
    {
        // Changes the settings only: the clocks and the running statistics carry on, even in the
        // middle of a period.
        EventData::Configure(name, enabled, config);
        if (config.histogram_thresholds.empty())
            return;
        dynamic_array<core::string> pieces(kMemTempAlloc);
        Split(std::string_view(config.histogram_thresholds.c_str(), config.histogram_thresholds.size()), ',', pieces);
        dynamic_array<T> values(kMemTempAlloc);
        // For an int event "10, 20" splits into "10" and " 20", is trimmed and parsed to 10 and
        // 20, and ends as three bounds with the sentinel.
        for (const core::string& piece : pieces)
            values.push_back(EventDataTraits<T>::Parse(TrimPiece(piece)));
        SetThresholds(int32_t(values.size()), values.data());
    }

    // The template bodies live in this source file, so these instantiations serve the extern
    // declarations in the header. A further value type needs its own EventDataTraits, a line here
    // and one there.
    template class EventDataT<float>;
    template class EventDataT<double>;
    template class EventDataT<int>;
    template class EventDataT<long long>;
    template class EventDataT<unsigned long long>;
}
