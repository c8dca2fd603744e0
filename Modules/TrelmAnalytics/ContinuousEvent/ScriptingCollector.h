#pragma once
// Collectors over managed objects: each sample is the object's parameterless "Invoke", its
// boxed result read as T. A factory per object keeps the collectors it made by collector name;
// the manager's managed-type registry ("System.Single", "System.Double", "System.Int32",
// "System.Int64") makes the factories. The objects are held by strong GC handles, since these
// records live in engine memory the collector does not scan. Main thread.
#include "Modules/TrelmAnalytics/ContinuousEvent/Factory.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsNameLess.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <map>

namespace TrelmEngine::Analytics::ContinuousEvent
{
    template<class T>
    class CollectorScriptingObjectT : public CollectorT<T>
    {
    public:
        explicit CollectorScriptingObjectT(ScriptingObjectPtr object) { Bind(object); }
        ~CollectorScriptingObjectT() override { m_Object.ReleaseAndClear(); }

        // Holds the object and finds its class's "Invoke" without parameters (warned once when it
        // has none: every sample is then 0).
        void Bind(ScriptingObjectPtr object);
        // 0 without an object or method, or when the call raises (the runtime reports it).
        T Collect() override;

    private:
        ScriptingGCHandle m_Object;
        ScriptingMethodPtr m_Invoke = nullptr;
    };

    template<class T>
    class FactoryForScriptingObjectT : public Factory
    {
    public:
        explicit FactoryForScriptingObjectT(ScriptingObjectPtr object) { m_Object.AcquireStrong(object); }
        ~FactoryForScriptingObjectT() override;

        // A collector over the factory's object, kept under the configuration's collector name
        // unless one is kept there already; the event holds its own reference.
        EventData* CreateEventData(const EventDataConfig& config) override;
        // The object, and every collector kept under collectorName bound to it.
        void Rebind(const core::string& collectorName, ScriptingObjectPtr object);
        size_t GetCollectorCount() const { return m_Collectors.size(); }

    private:
        ScriptingGCHandle m_Object;
        std::map<core::string, CollectorScriptingObjectT<T>*, AnalyticsNameLess> m_Collectors;
    };

    // An entry of the managed-type registry.
    class ScriptingObjectTypeToFactory : public RefCount
    {
    public:
        // A new factory (one reference, the caller's) over the object.
        virtual Factory* CreateFactory(ScriptingObjectPtr object) = 0;
        // False (logged) when the factory is not one this entry made.
        virtual bool RebindCollectors(Factory& factory, const core::string& collectorName, ScriptingObjectPtr object) = 0;
        // The first count elements of a managed array of T as the event's histogram bounds;
        // false (logged) for an event of another value type or an array of other elements. A
        // count past the array's length takes the whole array.
        virtual bool SetHistogramThresholds(EventData& event, int32_t count, ScriptingArrayPtr values) = 0;
    };

    template<class T>
    class ScriptingObjectTypeToFactoryT : public ScriptingObjectTypeToFactory
    {
    public:
        Factory* CreateFactory(ScriptingObjectPtr object) override;
        bool RebindCollectors(Factory& factory, const core::string& collectorName, ScriptingObjectPtr object) override;
        bool SetHistogramThresholds(EventData& event, int32_t count, ScriptingArrayPtr values) override;
    };

    extern template class ScriptingObjectTypeToFactoryT<float>;
    extern template class ScriptingObjectTypeToFactoryT<double>;
    extern template class ScriptingObjectTypeToFactoryT<int>;
    extern template class ScriptingObjectTypeToFactoryT<long long>;
}
