#pragma once
// What the manager creates events through: a factory per collector name. The native one makes
// a function collector for each event it creates (the event holds the only reference to it).
#include "Modules/TrelmAnalytics/ContinuousEvent/EventData.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace TrelmEngine::Analytics::ContinuousEvent
{
    class Factory : public RefCount
    {
    public:
        // A new event (one reference, the caller's) over a new collector.
        virtual EventData* CreateEventData(const EventDataConfig& config) = 0;
    };

    template<class T>
    class FactoryForFunctorT : public Factory
    {
    public:
        explicit FactoryForFunctorT(T (*function)()) : m_Function(function) {}

        EventData* CreateEventData(const EventDataConfig&) override
        {
            CollectorFunctorT<T>* collector = TRELM_NEW(CollectorFunctorT<T>, kMemCloudService)(m_Function);
            EventData* event = TRELM_NEW(EventDataT<T>, kMemCloudService)(collector);
            collector->Release();
            return event;
        }

    private:
        T (*m_Function)();
    };
}
