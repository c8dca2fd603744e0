#pragma once
// XRTrace: the trace interface XR plug-ins write diagnostics through. Each line reaches the
// console behind "[XR] ", at the console type the plug-in gives (a console hook sees it first),
// cut to 1,023 characters. Made on first use or by RegisterInterface, whose construction
// publishes the interface in the plug-in interface registry (the registry keeps the first
// record); destroyed at clean-up. Any thread may trace; made and destroyed on the main thread.

#include <cstdint>

// The record published under the trace GUID.
struct XRTraceInterface
{
    int (*Trace)(int32_t level, const char* format, ...);
};

class XRTrace
{
public:
    static constexpr int kMaxLength = 1023;

    // Creates the static when needed (its construction publishes the record).
    static XRTrace& Get();
    static void RegisterInterface() { Get(); }
    static void Destroy();

    // Formats at most kMaxLength characters and prints "[XR] %s"; answers the printed length.
    static int Trace(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

    XRTrace();
    virtual ~XRTrace();
};
