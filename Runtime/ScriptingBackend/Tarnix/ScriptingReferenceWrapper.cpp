#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include "Platform/Tarnix/Collector.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <cstdint>

void ScriptingReferenceWrapper::Assign(void* slot, ScriptingObjectPtr value)
{
    // An address in this frame: the slot is on the caller's stack when it lies above it and
    // not beyond the recorded top (stacks grow down).
    volatile char frameMarker = 0;
    const uintptr_t frame = reinterpret_cast<uintptr_t>(&frameMarker);
    const uintptr_t top = reinterpret_cast<uintptr_t>(GetCurrentThreadStackTop());
    const uintptr_t at = reinterpret_cast<uintptr_t>(slot);
    if (top != 0 && at >= frame && at <= top)
        *static_cast<ScriptingObjectPtr*>(slot) = value;
    else
        Tarnix::Collector::StoreReference(slot, value);
}
