#pragma once
// The five native collectors performance reporting gives the continuous events, and their
// registration under a name (the manager keeps the first factory of a name). Main thread.
#include <cstdint>

namespace TrelmEngine::Analytics::ContinuousEvent
{
    class Manager;
}

// The time manager's scaled frame time in whole milliseconds, rounded (0 without one).
unsigned long long FrameDeltaTimeMs();
// Bytes in use and reserved, summed over the memory manager's allocators.
unsigned long long NativeMemoryUsed();
unsigned long long NativeMemoryReserved();
// The managed heap: its size less its free bytes, and its size.
long long ManagedHeapUsed();
long long ManagedHeapReserved();

template<class T>
void RegisterFunctorCollector(TrelmEngine::Analytics::ContinuousEvent::Manager& manager, const char* name, T (*function)());
