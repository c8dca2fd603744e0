/*
 * Feeds continuous events with samples got by calling "Invoke" on managed objects. A registry
 * entry makes a factory over one object; the factory makes an event with its own collector, and
 * keeps that collector by name so that a later rebind can reach it. On a sample, the collector
 * calls the method and accepts the boxed result only if its class matches T, otherwise giving 0.
 * Factory and collector each hold the object by their own strong handle, so a rebind has to change
 * both.
 */
#include "Modules/TrelmAnalytics/ContinuousEvent/ScriptingCollector.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Modules/TrelmAnalytics/ContinuousEvent/Collector"

namespace TrelmEngine::Analytics::ContinuousEvent
{
    namespace
    {
        // The boxed class a member reads: its managed type's name in "System".
        template<class T>
        const char* BoxedName();
        // These are the runtime's names, not C++'s: they are compared with a boxed result's class,
        // used to look up an array's element class and printed in errors. The primary template has
        // no body, so a new value type needs its own line here.
        template<>
        const char* BoxedName<float>() { return "Single"; }
        template<>
        const char* BoxedName<double>() { return "Double"; }
        template<>
        const char* BoxedName<int>() { return "Int32"; }
        template<>
        const char* BoxedName<long long>() { return "Int64"; }

        bool IsSystemClass(ScriptingClassPtr klass, const char* name)
        {
            // The namespace counts too: a class named Single outside System is not read as a
            // float.
            return klass != nullptr && std::strcmp(Scripting::GetClassName(klass), name) == 0 &&
                   std::strcmp(Scripting::GetClassNamespace(klass), "System") == 0;
        }
    }

    // ---------------------------------------------------------------- collectors
    template<class T>
    void CollectorScriptingObjectT<T>::Bind(ScriptingObjectPtr object)
    {
        // A rebind comes here with an object already held, so the old handle is let go before the
        // new one is taken.
        m_Object.ReleaseAndClear();
        m_Object.AcquireStrong(object);
        // Cleared before the null check, so that a collector bound to null does not keep the
        // method of its former object's class.
        m_Invoke = nullptr;
        if (object == nullptr)
            return;
        ScriptingClassPtr klass = Scripting::GetObjectClass(object);
        m_Invoke = Scripting::FindMethodFiltered(klass, "Invoke", 0, Scripting::kInstanceOnly);
        if (m_Invoke == nullptr)
            TRELM_WARNING("The collector's class '%s' has no Invoke method without parameters: its samples are 0", Scripting::GetClassName(klass));
    }

    template<class T>
    T CollectorScriptingObjectT<T>::Collect()
    {
        ScriptingObjectPtr object = m_Object.GetTarget();
        if (object == nullptr || m_Invoke == nullptr)
            return T();
        // The method was looked up once in Bind; a sample only pays for the call.
        ScriptingInvocation invocation(object, m_Invoke);
        ScriptingObjectPtr boxed = invocation.Invoke();
        // A raised exception was reported by the invocation and answers null; a result of another
        // type is not read as this one.
        if (boxed == nullptr || !IsSystemClass(Scripting::GetObjectClass(boxed), BoxedName<T>()))
            return T();
        T value;
        // The class check above is what makes this copy valid: the boxed payload is then exactly a
        // T, sizeof(T) bytes long.
        std::memcpy(&value, Scripting::Unbox(boxed), sizeof(T));
        return value;
    }

    // ---------------------------------------------------------------- factories
    template<class T>
    FactoryForScriptingObjectT<T>::~FactoryForScriptingObjectT()
    {
        // Drops the map's references only; a collector whose event is still alive lives on with
        // its own handle to the object.
        for (auto& [name, collector] : m_Collectors)
            collector->Release();
        m_Object.ReleaseAndClear();
    }

    template<class T>
    EventData* FactoryForScriptingObjectT<T>::CreateEventData(const EventDataConfig& config)
    {
        auto* collector = TRELM_NEW(CollectorScriptingObjectT<T>, kMemCloudService)(m_Object.GetTarget());
        EventData* event = TRELM_NEW(EventDataT<T>, kMemCloudService)(collector);
        // When the name is new, the map takes over the reference the collector was created with.
        // When it is taken, the map is unchanged and that reference is released below, leaving the
        // collector to its event.
        if (m_Collectors.emplace(config.collector_name, collector).second)
            return event;
        collector->Release();
        return event;
    }

    template<class T>
    void FactoryForScriptingObjectT<T>::Rebind(const core::string& collectorName, ScriptingObjectPtr object)
    {
        // The factory's own object changes even if no collector has this name, so events created
        // later sample the new object. Collectors under other names keep the old one.
        m_Object.ReleaseAndClear();
        m_Object.AcquireStrong(object);
        const auto found = m_Collectors.find(collectorName);
        if (found != m_Collectors.end())
            found->second->Bind(object);
    }

    // ---------------------------------------------------------------- the managed-type registry
    template<class T>
    Factory* ScriptingObjectTypeToFactoryT<T>::CreateFactory(ScriptingObjectPtr object)
    {
        return TRELM_NEW(FactoryForScriptingObjectT<T>, kMemCloudService)(object);
    }

    template<class T>
    bool ScriptingObjectTypeToFactoryT<T>::RebindCollectors(Factory& factory, const core::string& collectorName, ScriptingObjectPtr object)
    {
        // Factories of the four value types are unrelated classes, so a factory of another entry
        // gives null here instead of a wrong cast.
        auto* typed = dynamic_cast<FactoryForScriptingObjectT<T>*>(&factory);
        if (typed == nullptr)
        {
            TRELM_ERROR("Cannot rebind the collector '%s': its factory is not one of System.%s objects", collectorName.c_str(), BoxedName<T>());
            return false;
        }
        typed->Rebind(collectorName, object);
        return true;
    }

    template<class T>
    bool ScriptingObjectTypeToFactoryT<T>::SetHistogramThresholds(EventData& event, int32_t count, ScriptingArrayPtr values)
    {
        // The tag has to match before the static_cast below, which checks nothing itself.
        if (event.GetTypeTag() != EventDataT<T>::TypeTag())
        {
            TRELM_ERROR("The event '%s' does not hold System.%s values: its histogram thresholds are not set", event.GetName().c_str(), BoxedName<T>());
            return false;
        }
        auto& typed = static_cast<EventDataT<T>&>(event);
        if (values == nullptr || count <= 0)
        {
            // Null values or a count of 0 or less is a valid request for no bounds, not an error.
            typed.SetThresholds(0, nullptr);
            return true;
        }
        ScriptingClassPtr elementClass = Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System", BoxedName<T>());
        ScriptingClassPtr arrayClass = Scripting::GetObjectClass(reinterpret_cast<ScriptingObjectPtr>(values));
        // The array's class must be exactly the one-dimensional array of T, since its elements are
        // read below as raw T.
        if (elementClass == nullptr || arrayClass != Scripting::GetArrayClass(elementClass, 1))
        {
            TRELM_ERROR("The histogram thresholds of '%s' are not an array of System.%s", event.GetName().c_str(), BoxedName<T>());
            return false;
        }
        // A count of 99 with an array of 3 takes 3; an empty array gives 0 and a null pointer,
        // with no element address asked for.
        const int32_t taken = std::min(count, int32_t(Scripting::GetArrayLength(values)));
        const T* first = taken > 0 ? static_cast<const T*>(Scripting::GetArrayElementAddress(values, 0, int(sizeof(T)))) : nullptr;
        typed.SetThresholds(taken, first);
        return true;
    }

    // The member bodies are visible only in this file, so each value type has to be instantiated
    // here; the header declares the registry entries extern.
    template class CollectorScriptingObjectT<float>;
    template class CollectorScriptingObjectT<double>;
    template class CollectorScriptingObjectT<int>;
    template class CollectorScriptingObjectT<long long>;
    template class FactoryForScriptingObjectT<float>;
    template class FactoryForScriptingObjectT<double>;
    template class FactoryForScriptingObjectT<int>;
    template class FactoryForScriptingObjectT<long long>;
    template class ScriptingObjectTypeToFactoryT<float>;
    template class ScriptingObjectTypeToFactoryT<double>;
    template class ScriptingObjectTypeToFactoryT<int>;
    template class ScriptingObjectTypeToFactoryT<long long>;
}
