/*
 * Makes continuous events from configurations and carries their samples and reports to the
 * analytics core. A new event is fed by a registered factory's collector or, when no factory has
 * that name, by a profiler marker. The choice is made once, at creation, so a factory has to be
 * registered before a configuration names it. Marker callbacks queue finished intervals under the
 * mutex, and Update drains the queue before it advances the events, so a report due in that tick
 * includes them. Events report back through Dispatch, which checks the limits and queues the
 * result with the owner.
 */
#include "Modules/TrelmAnalytics/ContinuousEvent/Manager.h"

#include "Modules/TrelmAnalytics/ContinuousEvent/ScriptingCollector.h"

#include "Modules/TrelmAnalytics/CoreStats/BaseTrelmAnalytics.h"
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"
#include "Modules/TrelmAnalytics/Public/Events/UserCustomEvent.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/PluginInterface/PluginInterfaceProfilerCallbacks.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Threads/TickClock.h"

#include <cfloat>
#include <cmath>

namespace TrelmEngine::Analytics::ContinuousEvent
{
    namespace
    {
        // Returns null when there is no plugin registry or it has no lookup function, so callers
        // test the result and go without marker callbacks.
        const PluginProfilerCallbacksTable* ProfilerCallbacks()
        {
            const PluginInterfaceRegistryTable* registry = GetPluginInterfaceRegistry();
            if (registry == nullptr || registry->LookUpInterfaceByHalves == nullptr)
                return nullptr;
            return static_cast<const PluginProfilerCallbacksTable*>(
                registry->LookUpInterfaceByHalves(kPluginProfilerCallbacksGUID.high, kPluginProfilerCallbacksGUID.low));
        }

        // The float fields are compared with an absolute tolerance of about 1.2e-7: periods of 5
        // and 5.5 differ, while a rounding difference near 0.1 does not make a second request.
        bool SamePending(const PendingEventConfig& a, const PendingEventConfig& b)
        {
            return a.eventName == b.eventName && a.enabled == b.enabled && a.config.collector_name == b.config.collector_name &&
                   a.config.histogram_thresholds == b.config.histogram_thresholds && a.config.custom == b.config.custom &&
                   std::fabs(a.config.interval - b.config.interval) < FLT_EPSILON && std::fabs(a.config.period - b.config.period) < FLT_EPSILON;
        }
    }

    Manager::Manager(BaseTrelmAnalytics& owner)
        : m_Owner(owner)
    {
        // The map takes over the creation reference of each factory, and Clear releases it.
        m_TypeFactories.emplace("System.Single", TRELM_NEW(ScriptingObjectTypeToFactoryT<float>, kMemCloudService)());
        m_TypeFactories.emplace("System.Double", TRELM_NEW(ScriptingObjectTypeToFactoryT<double>, kMemCloudService)());
        m_TypeFactories.emplace("System.Int32", TRELM_NEW(ScriptingObjectTypeToFactoryT<int>, kMemCloudService)());
        m_TypeFactories.emplace("System.Int64", TRELM_NEW(ScriptingObjectTypeToFactoryT<long long>, kMemCloudService)());
    }

    ScriptingObjectTypeToFactory* Manager::FindTypeFactory(const core::string& typeName) const
    {
        const auto found = m_TypeFactories.find(typeName);
        return found != m_TypeFactories.end() ? found->second : nullptr;
    }

    Manager::~Manager()
    {
        Clear();
    }

    void Manager::RegisterCollector(const char* name, Factory* factory)
    {
        if (factory == nullptr)
            return;
        const core::string key(name);
        // The name is checked before AddRef, so a refused factory keeps its reference count and
        // stays entirely the caller's.
        if (m_Factories.count(key) != 0)
            return;
        factory->AddRef();
        m_Factories.emplace(key, factory);
    }

    EventData* Manager::ConfigureEvent(const core::string& eventName, bool enabled, const EventDataConfig& config)
    {
        // An existing event is found before the collector name is looked at, so a changed
        // collector_name has no effect on it.
        const auto existing = m_Events.find(eventName);
        if (existing != m_Events.end())
        {
            existing->second->Configure(eventName, enabled, config);
            m_Owner.RegisterDefaultLimits(eventName, enabled);
            return existing->second;
        }
        EventData* event = nullptr;
        const auto factory = m_Factories.find(config.collector_name);
        if (factory != m_Factories.end())
            event = factory->second->CreateEventData(config);
        else
        {
            // Without a profiler manager it cannot be known whether the name is a marker, so the
            // request is parked. With one, a name that is no marker gives null and nothing is
            // kept.
            ProfilerManager* profiler = GetProfilerManager();
            if (profiler == nullptr)
            {
                PendingEventConfig pending{eventName, enabled, config};
                // Several events may wait for the same collector, hence the multimap. Only a
                // request equal in every field is turned away.
                const auto range = m_PendingConfigs.equal_range(config.collector_name);
                for (auto it = range.first; it != range.second; ++it)
                {
                    if (SamePending(it->second, pending))
                    {
                        printf_console("ContinuousEvent::Manager : already have a pending event config for collector named %s\n", config.collector_name.c_str());
                        return nullptr;
                    }
                }
                m_PendingConfigs.emplace(config.collector_name, pending);
                return nullptr;
            }
            ProfilerMarker* marker = profiler->GetMarker(std::string_view(config.collector_name.c_str(), config.collector_name.size()));
            if (marker == nullptr)
                return nullptr;
            // A marker event has no collector to poll; Update feeds it through Accumulate. The
            // unsigned member matches the type tag tested there.
            event = TRELM_NEW(EventDataT<unsigned long long>, kMemCloudService)(nullptr);
            if (const PluginProfilerCallbacksTable* callbacks = ProfilerCallbacks())
            {
                std::lock_guard hold(m_Mutex);
                const core::string markerName(marker->name != nullptr ? marker->name : "");
                // The callback keeps the address of the mapped binding. Nodes of a std::map do not
                // move when others are added, so the address holds until Clear erases it.
                auto inserted = m_MarkerBindings.emplace(markerName, MarkerBinding{this, marker, nullptr, 0.0, 0.0});
                callbacks->AddMarkerEventCallback(marker, &OnMarkerEvent, &inserted.first->second);
            }
        }
        // The map keeps the creation reference; the pointer returned to the caller is borrowed and
        // ends with Clear.
        m_Events.emplace(eventName, event);
        event->Configure(eventName, enabled, config);
        m_Owner.RegisterDefaultLimits(eventName, enabled);
        return event;
    }

    void Manager::ApplyEventConfigs(const NamedLimitEventConfigMap& configs)
    {
        for (const auto& [name, entry] : configs)
        {
            const EventDataConfig& config = entry.continuous_event_config;
            // Written as a negated comparison so that a NaN period is skipped along with zero and
            // negative ones.
            if (config.collector_name.empty() || !(config.period > 0.0f))
                continue;
            ConfigureEvent(name, entry.enabled, config);
        }
    }

    EventData* Manager::FindEventData(const core::string& eventName) const
    {
        const auto found = m_Events.find(eventName);
        return found != m_Events.end() ? found->second : nullptr;
    }

    void Manager::OnMarkerEvent(const ProfilerMarker*, uint32_t eventType, const void*, uint32_t, void* userData)
    {
        MarkerBinding& binding = *static_cast<MarkerBinding*>(userData);
        if (eventType == kProfilerMarkerEventBegin)
        {
            binding.startTicks = double(GetTimeSinceStartupTicks());
            return;
        }
        if (eventType != kProfilerMarkerEventEnd)
            return;
        // The clock is read before the lock is taken, so time spent waiting for the mutex is not
        // counted in the interval.
        const uint64_t now = GetTimeSinceStartupTicks();
        std::lock_guard hold(binding.manager->m_Mutex);
        const uint64_t ticks = now - uint64_t(binding.startTicks);
        // Adding 0.5 before the cut to an integer rounds to the nearest nanosecond: 1234.6 becomes
        // 1235.
        const double nanoseconds = double(uint64_t(double(ticks) * TicksToNanosecondsFactor() + 0.5));
        binding.manager->m_MarkerSamples.emplace_back(&binding, nanoseconds);
    }

    void Manager::Update(float dt)
    {
        if (GetProfilerManager() != nullptr)
        {
            std::lock_guard hold(m_Mutex);
            for (auto& [binding, nanoseconds] : m_MarkerSamples)
            {
                // The event is looked up by the marker's name, not by the name it was configured
                // from, so samples reach an event named like its marker. The result is kept, and
                // the lookup repeats only while nothing is found.
                if (binding->event == nullptr && binding->marker->name != nullptr)
                    binding->event = FindEventData(core::string(binding->marker->name));
                // Only an event of the unsigned member takes nanoseconds; without one the time waits.
                if (binding->event == nullptr || binding->event->GetTypeTag() != EventDataT<unsigned long long>::TypeTag())
                {
                    binding->accumulatedNs += nanoseconds;
                    continue;
                }
                // Time that waited joins the first sample delivered: 100 and 200 ns held back,
                // then 300, give one sample of 600. It is set to zero afterwards so that it counts
                // once.
                static_cast<EventDataT<unsigned long long>*>(binding->event)->Accumulate(binding->accumulatedNs + nanoseconds);
                binding->accumulatedNs = 0.0;
            }
            m_MarkerSamples.clear();
        }
        for (auto& [name, event] : m_Events)
            event->Update(this, dt);
    }

    void Manager::FlushAll()
    {
        for (auto& [name, event] : m_Events)
            event->Report(this);
    }

    void Manager::ResetAll()
    {
        for (auto& [name, event] : m_Events)
            event->Reset(true);
    }

    void Manager::Clear()
    {
        if (m_Started)
        {
            // Lowered before the flush, so a later Clear, such as the destructor's after an
            // explicit one, does not flush again.
            m_Started = false;
            FlushAll();
        }
        // The callbacks go before the bindings are erased, because each one holds a binding's
        // address as its user data.
        if (const PluginProfilerCallbacksTable* callbacks = ProfilerCallbacks())
            callbacks->RemoveMarkerEventCallback(nullptr, &OnMarkerEvent, nullptr);
        for (auto& [name, event] : m_Events)
            event->Release();
        for (auto& [name, factory] : m_Factories)
            factory->Release();
        for (auto& [name, typeFactory] : m_TypeFactories)
            typeFactory->Release();
        // The maps are emptied after the releases, so a second Clear finds no pointer to release
        // again and lookups return null.
        m_Events.clear();
        m_Factories.clear();
        m_TypeFactories.clear();
        m_PendingConfigs.clear();
        std::lock_guard hold(m_Mutex);
        m_MarkerBindings.clear();
        m_MarkerSamples.clear();
    }

    void Manager::Dispatch(EventData& event)
    {
        if (m_Owner.CheckEventLimits(event.GetName(), false) != 0)
            return;
        core::string name, prefix;
        // Stays 1 when the name has no version part: "p.n" is reported as p.n.v1, and "p.n.v3.x"
        // as p.n.v3.
        uint32_t version = 1;
        BaseTrelmAnalytics::SplitTypeName(event.GetName(), name, version, prefix);
        if (!event.IsCustom())
        {
            BaseAnalyticsEventWithParam report(name.c_str(), 0);
            event.WriteParams(report.GetParams());
            m_Owner.QueueEvent(report, prefix.c_str(), version, false, true);
            return;
        }
        // A custom event takes only the name from the split; its prefix and version are the
        // owner's.
        UserCustomEvent report(name.c_str());
        event.WriteParams(report.GetParams());
        m_Owner.QueueEvent(report, m_Owner.GetPrefix(), m_Owner.GetProtocolVersion(), false, true);
    }
}
