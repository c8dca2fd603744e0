// The example kind's descriptor and the C entries of its current and legacy interfaces.
#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <cstring>

namespace
{
    // The last step of all three registrations: the current interface calls it directly, and both
    // legacy ones end here with a record of forwarders. A handle without an example subsystem
    // gives the invalid-argument code.
    int32_t RegisterExampleProvider(XRSubsystemHandle handle, const XRExampleProvider* provider)
    {
        XRExampleSubsystem* subsystem = XRExampleSubsystem::FromExampleHandle(handle);
        return subsystem != nullptr ? subsystem->RegisterExampleProvider(provider) : kXRErrorCodeInvalidArgument;
    }

    int32_t PrintExample(XRSubsystemHandle handle, const char* text)
    {
        const XRExampleSubsystem* subsystem = XRExampleSubsystem::FromExampleHandle(handle);
        return subsystem != nullptr ? subsystem->PrintExample(text) : kXRErrorCodeInvalidArgument;
    }

    int32_t PrintBool(XRSubsystemHandle handle, const uint8_t* value)
    {
        const XRExampleSubsystem* subsystem = XRExampleSubsystem::FromExampleHandle(handle);
        return subsystem != nullptr ? subsystem->PrintBool(value) : kXRErrorCodeInvalidArgument;
    }

    // The legacy registrations keep a copy of the plug-in's record in the subsystem's memory and
    // register forwarders that call its functions with its own user data. Each older form's
    // FunctionA reads fewer values: its forwarder hands it a copy of just those.
    const XRExampleProvider& ExampleRecord(void* copy) { return *static_cast<const XRExampleProvider*>(copy); }

    // A later registration keeps the functions its record leaves null but takes its user data:
    // a forwarder kept that way finds no function in the new record and answers as the default.
    template<int ValueCount>
    int32_t ForwardFunctionA(void* copy, const int32_t* values)
    {
        // The null test comes at call time because the record behind the pointer can differ from
        // the one that installed this forwarder.
        if (ExampleRecord(copy).FunctionA == nullptr)
            return 0;
        // Zero-filled, so a null values pointer still gives the plug-in's function a readable
        // array. Otherwise exactly ValueCount integers are read, and the caller must supply at
        // least that many: with ValueCount 2, {4, 5, 6} becomes {4, 5}.
        int32_t kept[ValueCount] = {};
        if (values != nullptr)
            memcpy(kept, values, sizeof(kept));
        return ExampleRecord(copy).FunctionA(ExampleRecord(copy).userData, kept);
    }

    // Not a template: FunctionB takes one value in each form, so only the user data has to be
    // swapped.
    int32_t ForwardFunctionB(void* copy, int32_t value)
    {
        if (ExampleRecord(copy).FunctionB == nullptr)
            return 0;
        return ExampleRecord(copy).FunctionB(ExampleRecord(copy).userData, value);
    }

    // Wraps a record of an older form so that it fits the next newer one, then passes it to next,
    // which is that form's own registration. ValueCount is how many values the older FunctionA
    // reads.
    template<int ValueCount>
    int32_t RegisterLegacy(XRSubsystemHandle handle, const XRExampleProvider* provider,
                           int32_t (*next)(XRSubsystemHandle, const XRExampleProvider*))
    {
        XRExampleSubsystem* subsystem = XRExampleSubsystem::FromExampleHandle(handle);
        // Both checks come before the copy, so a refused call allocates nothing and leaves the
        // registered provider as it was.
        if (subsystem == nullptr || provider == nullptr)
            return kXRErrorCodeInvalidArgument;
        // On the heap because the forwarders receive this address as their user data on later
        // calls, when the plug-in's own record may be gone.
        XRExampleProvider* copy = static_cast<XRExampleProvider*>(TRELM_MALLOC(kMemVR, sizeof(XRExampleProvider)));
        memcpy(copy, provider, sizeof(XRExampleProvider));
        subsystem->AddAllocation(copy);
        // This record may be a local, since its fields are copied further down the chain; only the
        // copy it points to has to last. A null function stays null here, so the subsystem keeps
        // the function it had instead of gaining a forwarder with nothing to call.
        const XRExampleProvider forwarders = {copy, provider->FunctionA != nullptr ? &ForwardFunctionA<ValueCount> : nullptr,
                                              provider->FunctionB != nullptr ? &ForwardFunctionB : nullptr};
        return next(handle, &forwarders);
    }

    int32_t RegisterMiddleProvider(XRSubsystemHandle handle, const XRExampleProvider* provider)
    {
        return RegisterLegacy<3>(handle, provider, &RegisterExampleProvider);
    }

    // Goes through the middle form, so one registration makes two copies and two layers of
    // forwarders. For {4, 5, 6} the outer forwarder passes on three values and the inner one hands
    // the plug-in {4, 5}.
    int32_t RegisterOldestProvider(XRSubsystemHandle handle, const XRExampleProvider* provider)
    {
        return RegisterLegacy<2>(handle, provider, &RegisterMiddleProvider);
    }

    // The three tables differ only in entry 1. They have static storage because the registry is
    // given their addresses, not copies.
    const XRExampleInterface kExampleInterface = {&XRRegisterLifecycleProvider, &RegisterExampleProvider, &PrintExample, &PrintBool};
    const XRExampleLegacy kMiddleInterface = {&XRRegisterLifecycleProvider, &RegisterMiddleProvider, &PrintExample, &PrintBool};
    const XRExampleLegacy kOldestInterface = {&XRRegisterLifecycleProvider, &RegisterOldestProvider, &PrintExample, &PrintBool};
}

XRSubsystem* XRExampleSubsystemDescriptor::CreateSubsystem()
{
    return TRELM_NEW(XRExampleSubsystem, kMemVR)();
}

XRJsonObject* XRExampleSubsystemDescriptor::ParseManifest(const char* text)
{
    return ParseKindManifest<XRExampleSubsystemDescriptor>(text, GetManifestKey());
}

size_t XRExampleSubsystemDescriptor::GetDescriptorClassEntry() const
{
    return XRScriptingClassSlot::kXRExampleSubsystemDescriptor;
}

void XRExampleSubsystemDescriptor::RegisterPluginInterface()
{
    const PluginInterfaceRegistryTable* registry = GetPluginInterfaceRegistry();
    // The const_cast only fits the registry's parameter: the tables are const objects, so nothing
    // may write through these pointers.
    registry->AddInterfaceByHalves(kXRExampleInterfaceGUID.high, kXRExampleInterfaceGUID.low, const_cast<XRExampleInterface*>(&kExampleInterface));
    registry->AddInterfaceByHalves(kXRExampleMiddleInterfaceGUID.high, kXRExampleMiddleInterfaceGUID.low, const_cast<XRExampleLegacy*>(&kMiddleInterface));
    registry->AddInterfaceByHalves(kXRExampleOldestInterfaceGUID.high, kXRExampleOldestInterfaceGUID.low, const_cast<XRExampleLegacy*>(&kOldestInterface));
}

void RegisterXRExampleKind()
{
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(XRExampleSubsystemDescriptor, kMemVR)());
}
