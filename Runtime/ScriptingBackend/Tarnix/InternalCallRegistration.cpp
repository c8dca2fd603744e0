/*
 * Passes internal-call registrations to the runtime after telling the observers on a list. Nothing
 * is replayed to a late observer, so it has to be added before the registrations it needs to see.
 */
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include "Platform/Tarnix/InternalCalls.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    // Filled on the main thread during start-up; not locked.
    dynamic_array<InternalCallObserver>& Observers()
    {
        // Built on first use, so observers can be added from static initialisers of other source
        // files, whose order the language does not fix.
        static dynamic_array<InternalCallObserver> s_Observers(kMemDynamicArray);
        return s_Observers;
    }

    // The runtime clean-up of engine shutdown empties the list.
    RegisterRuntimeInitializeAndCleanup s_ObserverCleanup(nullptr, [](void*) { ClearInternalCallObservers(); });
}

void AddInternalCall(const char* name, const void* function)
{
    dynamic_array<InternalCallObserver>& observers = Observers();
    for (size_t i = 0; i < observers.size(); ++i)
        observers[i](name, function);
    Tarnix::AddInternalCall(name, function);
}

const void* GetNotImplementedInternalCall()
{
    return Tarnix::GetNotImplementedInternalCall();
}

void AddInternalCallObserver(InternalCallObserver observer)
{
    Observers().push_back(observer);
}

void ClearInternalCallObservers()
{
    Observers().clear_dealloc();
}
