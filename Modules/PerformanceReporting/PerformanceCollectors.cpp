/*
 * Supplies frame time and memory figures as functions without arguments, and wraps such a function
 * in a factory that it registers with the event manager under a name.
 */
#include "Modules/PerformanceReporting/PerformanceCollectors.h"

#include "Modules/TrelmAnalytics/ContinuousEvent/Manager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

unsigned long long FrameDeltaTimeMs()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return 0;
    // The added half rounds to the nearest millisecond: 16.6 becomes 17.1, then 17.
    const float ms = time->GetDeltaTime() * 1000.0f + 0.5f;
    if (!(ms > 0.0f))
        return 0;
    // The limit is 2^32, the first value too large for the cast; from there the result stays at
    // UINT32_MAX.
    return ms < 4294967296.0f ? uint32_t(ms) : UINT32_MAX;
}

unsigned long long NativeMemoryUsed()
{
    return GetMemoryManager().GetTotalAllocatedMemory();
}

unsigned long long NativeMemoryReserved()
{
    return GetMemoryManager().GetTotalReservedMemory();
}

long long ManagedHeapUsed()
{
    return (long long)Scripting::GetUsedHeapSize();
}

long long ManagedHeapReserved()
{
    return (long long)Scripting::GetHeapSize();
}

template<class T>
void RegisterFunctorCollector(TrelmEngine::Analytics::ContinuousEvent::Manager& manager, const char* name, T (*function)())
{
    auto* factory = TRELM_NEW(TrelmEngine::Analytics::ContinuousEvent::FactoryForFunctorT<T>, kMemCloudService)(function);
    manager.RegisterCollector(name, factory);
    // Gives up this function's own reference, so factory must not be used afterwards.
    factory->Release();
}

// The template's body is visible only here, so another return type needs its own instantiation.
template void RegisterFunctorCollector<unsigned long long>(TrelmEngine::Analytics::ContinuousEvent::Manager&, const char*, unsigned long long (*)());
template void RegisterFunctorCollector<long long>(TrelmEngine::Analytics::ContinuousEvent::Manager&, const char*, long long (*)());
