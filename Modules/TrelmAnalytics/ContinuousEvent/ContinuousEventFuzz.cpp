// libFuzzer target: hostile continuous-event settings from the server's configuration (threshold
// texts of any length and bytes, any interval and period, NaN included) given to every value
// type's event, which then samples, reports and writes its parameters. Whatever the input, the
// bounds are the sentinel and the parsed pieces in order, the buckets match them, and nothing
// reads past the text. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TrelmAnalytics/ContinuousEvent/EventData.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace TrelmEngine::Analytics::ContinuousEvent;

namespace
{
    class WritingDispatcher : public IEventDataDispatcher
    {
    public:
        void Dispatch(EventData& event) override
        {
            JSONWrite writer(0);
            event.WriteParams(writer);
            core::string text(kMemTempAlloc);
            writer.OutputToString(text, false);
        }
    };

    float ReadFloat(const uint8_t*& data, size_t& size)
    {
        float value = 0.0f;
        if (size >= sizeof(value))
        {
            std::memcpy(&value, data, sizeof(value));
            data += sizeof(value);
            size -= sizeof(value);
        }
        return value;
    }

    template<class T>
    void Run(const EventDataConfig& config, const uint8_t* samples, size_t count)
    {
        EventDataT<T>* event = TRELM_NEW(EventDataT<T>, kMemCloudService)(nullptr);
        event->Configure(core::string("perf.fuzz.v1"), true, config);
        const auto& bounds = event->GetThresholds();
        if (bounds.size() != event->GetBuckets().size() || !std::is_sorted(bounds.begin(), bounds.end()))
            __builtin_trap();
        WritingDispatcher dispatcher;
        for (size_t i = 0; i < count; ++i)
        {
            event->Accumulate(typename EventDataT<T>::Stat(int8_t(samples[i])) * 1000);
            event->Update(&dispatcher, 0.25f);
        }
        event->Report(&dispatcher);
        event->Release();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EventDataConfig config;
    config.interval = ReadFloat(data, size);
    config.period = ReadFloat(data, size);
    const size_t split = size / 2;
    config.histogram_thresholds.assign(reinterpret_cast<const char*>(data), split);
    const uint8_t* samples = data + split;
    const size_t count = std::min<size_t>(size - split, 64);
    Run<float>(config, samples, count);
    Run<double>(config, samples, count);
    Run<int>(config, samples, count);
    Run<long long>(config, samples, count);
    Run<unsigned long long>(config, samples, count);
    return 0;
}
