/*
 * Keeps a plug-in's example provider and prints the subsystem's values or a given byte to the
 * console. The C entries find the subsystem through its handle, then call the methods here, which
 * refuse null arguments before changing or printing anything.
 */
#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"

#include "Modules/XR/XRPluginManifest.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Runtime/Logging/Console.h"

namespace
{
    // With these defaults neither function pointer is ever null, since registration replaces them
    // only with non-null ones.
    int32_t DefaultExampleFunctionA(void*, const int32_t*) { return 0; }
    int32_t DefaultExampleFunctionB(void*, int32_t) { return 0; }
}

XRExampleSubsystem::XRExampleSubsystem()
    : provider{nullptr, &DefaultExampleFunctionA, &DefaultExampleFunctionB}
{
}

size_t XRExampleSubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRExampleSubsystem;
}

XRExampleSubsystem* XRExampleSubsystem::FromExampleHandle(XRSubsystemHandle handle)
{
    // The dynamic_cast turns a subsystem of another kind into null, which the C entries report as
    // an invalid argument.
    return handle != nullptr ? dynamic_cast<XRExampleSubsystem*>(XRSubsystem::FromHandle(handle)) : nullptr;
}

int32_t XRExampleSubsystem::RegisterExampleProvider(const XRExampleProvider* record)
{
    if (record == nullptr)
        return kXRErrorCodeInvalidArgument;
    // Replaced even when both functions are null, so functions kept from earlier receive the new
    // user data.
    provider.userData = record->userData;
    if (record->FunctionA != nullptr)
        provider.FunctionA = record->FunctionA;
    if (record->FunctionB != nullptr)
        provider.FunctionB = record->FunctionB;
    return kXRErrorCodeSuccess;
}

const char* XRExampleSubsystem::ManifestName() const
{
    // An empty name stands in when there is no descriptor or plug-in, so %s never receives a null
    // pointer.
    return descriptor != nullptr && descriptor->plugin != nullptr ? descriptor->plugin->name.c_str() : "";
}

int32_t XRExampleSubsystem::PrintExample(const char* text) const
{
    if (text == nullptr)
        return kXRErrorCodeInvalidArgument;
    printf_console("[%s] name: %s\ntheBool:%d\ntheFloat:%f\ntheString:%s\ntheDouble:%f\n\n", text, ManifestName(), int(theBool), double(theFloat),
                   theString != nullptr ? theString : "", theDouble);
    return kXRErrorCodeSuccess;
}

int32_t XRExampleSubsystem::PrintBool(const uint8_t* value) const
{
    if (value == nullptr)
        return kXRErrorCodeInvalidArgument;
    printf_console("name: %s\ntheBool:%d\n\n", ManifestName(), int(*value));
    return kXRErrorCodeSuccess;
}
