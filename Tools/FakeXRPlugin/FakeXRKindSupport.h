#pragma once
// What the fake kind providers share: finding a kind's interface, tracing, and registering a
// descriptor's lifecycle provider quietly unless the manifest lists it.

#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRLifecycle.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <cstdarg>
#include <cstdio>

#define FAKE_XR_EXPORT extern "C" __attribute__((visibility("default")))

namespace FakeXRKind
{
template<class Interface>
const Interface* Find(const PluginInterfaceRegistryTable* registry, const XRInterfaceGUID& guid)
{
    return registry != nullptr ? static_cast<const Interface*>(registry->LookUpInterfaceByHalves(guid.high, guid.low)) : nullptr;
}

// "<descriptor> <text>" at the plug-in's level.
inline void Trace(const XRTraceInterface* trace, const char* descriptor, const char* format, ...) __attribute__((format(printf, 3, 4)));
inline void Trace(const XRTraceInterface* trace, const char* descriptor, const char* format, ...)
{
    if (trace == nullptr)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    trace->Trace(3, "%s %s\n", descriptor, text);
}

template<class Interface>
void Register(const Interface& kind, const XRTraceInterface* trace, const char* descriptor, const XRLifecycleProvider& lifecycle)
{
    if (kind.RegisterLifecycleProvider("FakeXR", descriptor, &lifecycle) == 0 && trace != nullptr)
        trace->Trace(3, "FakeXR registered %s: 0\n", descriptor);
}
}
