/*
 * Formats plug-in diagnostics into a stack buffer and prints them to the console behind a prefix.
 * The constructor publishes the function record in the plug-in interface registry, so Get, which
 * constructs the shared instance on demand, also registers it. The runtime clean-up calls Destroy.
 */
#include "Modules/XR/Tracing/XRTrace.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
    XRTrace* s_Trace = nullptr;

    void CleanupTrace(void*)
    {
        XRTrace::Destroy();
    }

    RegisterRuntimeInitializeAndCleanup s_TraceCleanup(nullptr, &CleanupTrace);
}

XRTrace& XRTrace::Get()
{
    if (s_Trace == nullptr)
        s_Trace = TRELM_NEW(XRTrace, kMemVR)();
    return *s_Trace;
}

void XRTrace::Destroy()
{
    XRTrace* trace = s_Trace;
    s_Trace = nullptr;
    if (trace != nullptr)
        TRELM_DELETE(trace, kMemVR);
}

// The registry keeps the first record a GUID was given and plug-ins may hold it past any one
// XRTrace: the record lives for the process.
XRTrace::XRTrace()
{
    static const XRTraceInterface kInterface = {&XRTrace::Trace};
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRTraceInterfaceGUID.high, kXRTraceInterfaceGUID.low, const_cast<XRTraceInterface*>(&kInterface));
}

XRTrace::~XRTrace() = default;

int XRTrace::Trace(int32_t level, const char* format, ...)
{
    Get();
    // The extra byte holds the terminator. The zero fill leaves an empty string when format is
    // null, so the bare prefix is printed.
    char buffer[kMaxLength + 1] = {};
    if (format != nullptr)
    {
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
    }
    PrintToConsole(level, "[XR] %s", buffer);
    // 5 is the length of "[XR] ": a 10-character message answers 15, counted after any cut.
    return int(strlen(buffer)) + 5;
}
