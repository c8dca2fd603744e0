#pragma once
// The example kind's C interface as plug-ins see it: the current record and the two older ones
// still served under their own GUIDs. Binary interface: layouts and orders stay as they are.

#include "Modules/XR/XRLifecycle.h"

#include <cstdint>

// A sample provider: the engine keeps its functions and never calls them.
struct XRExampleProvider
{
    void* userData;
    int32_t (*FunctionA)(void* userData, const int32_t* values);
    int32_t (*FunctionB)(void* userData, int32_t value);
};
static_assert(sizeof(XRExampleProvider) == 24, "24-byte provider record");

struct XRExampleInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    // 2 for a null provider; otherwise the user data and each non-null function kept, 0.
    int32_t (*RegisterExampleProvider)(XRSubsystemHandle handle, const XRExampleProvider* provider);
    // Prints the text with the manifest name and the subsystem's values; 2 for null text.
    int32_t (*PrintExample)(XRSubsystemHandle handle, const char* text);
    // Prints the manifest name and the byte; 2 for a null pointer.
    int32_t (*PrintBool)(XRSubsystemHandle handle, const uint8_t* value);
};

// The older forms: the same four entries, entry 1 taking a record of the older form whose
// FunctionA reads fewer values (three in the middle form, two in the oldest).
typedef XRExampleInterface XRExampleLegacy;
