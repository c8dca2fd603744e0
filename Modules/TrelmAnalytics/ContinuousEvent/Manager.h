#pragma once
// The continuous events of the analytics core: collectors registered by name (the first
// registration of a name wins), events made when the configuration names a collector, or a
// profiler marker (its time in nanoseconds per interval), advanced on every analytics tick and
// reported through the core as analytics events ("<prefix>.<name>.v<version>" of the event's
// name). Managed objects feed events through the managed-type registry's factories. Main
// thread, except the marker callbacks, which take the mutex.
#include "Modules/TrelmAnalytics/ContinuousEvent/EventData.h"
#include "Modules/TrelmAnalytics/ContinuousEvent/Factory.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsNameLess.h"

#include <map>
#include <mutex>
#include <vector>

struct ProfilerMarker;

namespace TrelmEngine::Analytics
{
    class BaseTrelmAnalytics;
}

namespace TrelmEngine::Analytics::ContinuousEvent
{
    struct PendingEventConfig
    {
        core::string eventName;
        bool enabled = true;
        EventDataConfig config;
    };

    class Manager;
    class ScriptingObjectTypeToFactory;

    // One profiler marker feeding an event; its address is the callback's user data.
    struct MarkerBinding
    {
        Manager* manager = nullptr;
        const ProfilerMarker* marker = nullptr;
        EventData* event = nullptr; // resolved by name on the first delivery
        double startTicks = 0.0;
        double accumulatedNs = 0.0; // intervals that ended before the event existed
    };

    class Manager : public IEventDataDispatcher
    {
    public:
        explicit Manager(BaseTrelmAnalytics& owner);
        ~Manager();
        Manager(const Manager&) = delete;
        Manager& operator=(const Manager&) = delete;

        // Keeps a reference when the name is new; the caller keeps its own.
        void RegisterCollector(const char* name, Factory* factory);
        // The event of that name, made (from a factory or a marker) or reconfigured (keeping its
        // collector and statistics); null when nothing can feed it or the request was parked.
        EventData* ConfigureEvent(const core::string& eventName, bool enabled, const EventDataConfig& config);
        // Each named configuration with a collector name and a period above 0.
        void ApplyEventConfigs(const NamedLimitEventConfigMap& configs);
        EventData* FindEventData(const core::string& eventName) const;
        // The managed-type registry's entry for "System.Single", "System.Double", "System.Int32"
        // or "System.Int64" (no reference added); null for another name, or after Clear.
        ScriptingObjectTypeToFactory* FindTypeFactory(const core::string& typeName) const;

        // The marker samples of the frame, then every event advanced by dt.
        void Update(float dt);
        // Every event reports now (those with samples send).
        void FlushAll();
        // Every event starts afresh with a new sampling clock.
        void ResetAll();
        void MarkStarted() { m_Started = true; }
        bool IsStarted() const { return m_Started; }
        // A flush when started, the marker callbacks removed, everything released.
        void Clear();

        void Dispatch(EventData& event) override;

        size_t GetPendingConfigCount() const { return m_PendingConfigs.size(); }
        size_t GetEventCount() const { return m_Events.size(); }

    private:
        static void OnMarkerEvent(const ProfilerMarker* marker, uint32_t eventType, const void* data, uint32_t size, void* userData);

        BaseTrelmAnalytics& m_Owner;
        bool m_Started = false;
        std::map<core::string, Factory*, AnalyticsNameLess> m_Factories;
        std::multimap<core::string, PendingEventConfig, AnalyticsNameLess> m_PendingConfigs;
        std::map<core::string, EventData*, AnalyticsNameLess> m_Events;
        std::map<core::string, ScriptingObjectTypeToFactory*, AnalyticsNameLess> m_TypeFactories;
        std::map<core::string, MarkerBinding, AnalyticsNameLess> m_MarkerBindings;
        // Each finished interval with its own nanoseconds, so several in one frame stay apart.
        std::vector<std::pair<MarkerBinding*, double>> m_MarkerSamples;
        std::mutex m_Mutex;
    };
}
