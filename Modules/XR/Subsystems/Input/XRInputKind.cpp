// The input kind's descriptor and the C entries of its two plug-in interfaces.
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"

#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <cstring>

namespace
{
    // The entries that return a feature index cannot report failure as 2, since 2 is a valid
    // index; they answer with this value instead.
    constexpr uint32_t kBadIndex = 0xFFFFFFFFu;

    // The current registration hands the plug-in's record straight on, null included, so that the
    // subsystem itself decides what a null or incomplete record means. Only an unresolved handle
    // is answered here.
    int32_t RegisterInputProvider(XRSubsystemHandle handle, const XRInputProvider* provider)
    {
        XRInputSubsystem* subsystem = XRInputSubsystem::FromInputHandle(handle);
        return subsystem != nullptr ? subsystem->RegisterInputProvider(provider) : kXRErrorCodeInvalidArgument;
    }

    // This entry and DeviceDisconnected may run on any thread, so they do no more than resolve the
    // handle and pass the id on. Work that needs the main thread must not be added here.
    int32_t DeviceConnected(XRSubsystemHandle handle, uint32_t deviceId)
    {
        XRInputSubsystem* subsystem = XRInputSubsystem::FromInputHandle(handle);
        return subsystem != nullptr ? subsystem->OnDeviceConnected(deviceId) : kXRErrorCodeInvalidArgument;
    }

    int32_t DeviceDisconnected(XRSubsystemHandle handle, uint32_t deviceId)
    {
        XRInputSubsystem* subsystem = XRInputSubsystem::FromInputHandle(handle);
        return subsystem != nullptr ? subsystem->OnDeviceDisconnected(deviceId) : kXRErrorCodeInvalidArgument;
    }

    // The result goes out through the pointer and the return value is only a status; with an
    // unresolved handle, out is left unwritten.
    int32_t GetLegacyInputTable(XRSubsystemHandle handle, void** out)
    {
        XRInputSubsystem* subsystem = XRInputSubsystem::FromInputHandle(handle);
        return subsystem != nullptr ? subsystem->GetLegacyInputTable(out) : kXRErrorCodeInvalidArgument;
    }

    // The definition entries go through the definition's interface slots.
    int32_t SetName(TrelmXRInputDeviceDefinition* definition, const char* text)
    {
        // Null is tested before the cast because the call goes through the object.
        return definition != nullptr ? static_cast<ITrelmXRInputDeviceDefinition*>(definition)->SetName(text) : kXRErrorCodeInvalidArgument;
    }
    int32_t SetRole(TrelmXRInputDeviceDefinition* definition, int32_t role)
    {
        return definition != nullptr ? static_cast<ITrelmXRInputDeviceDefinition*>(definition)->SetRole(role) : kXRErrorCodeInvalidArgument;
    }
    int32_t SetManufacturer(TrelmXRInputDeviceDefinition* definition, const char* text)
    {
        return definition != nullptr ? static_cast<ITrelmXRInputDeviceDefinition*>(definition)->SetManufacturer(text) : kXRErrorCodeInvalidArgument;
    }
    int32_t SetSerialNumber(TrelmXRInputDeviceDefinition* definition, const char* text)
    {
        return definition != nullptr ? static_cast<ITrelmXRInputDeviceDefinition*>(definition)->SetSerialNumber(text) : kXRErrorCodeInvalidArgument;
    }
    uint32_t AddFeature(TrelmXRInputDeviceDefinition* definition, const char* name, int32_t type)
    {
        // The index returned here is what the plug-in later passes to AddUsage and to the value
        // writers, so it has to reach the plug-in unchanged.
        return definition != nullptr ? static_cast<ITrelmXRInputDeviceDefinition*>(definition)->AddFeature(name, type) : kBadIndex;
    }
    uint32_t AddCustomFeature(TrelmXRInputDeviceDefinition* definition, const char* name, uint32_t size)
    {
        return definition != nullptr ? static_cast<ITrelmXRInputDeviceDefinition*>(definition)->AddCustomFeature(name, size) : kBadIndex;
    }
    uint32_t AddFeatureWithUsage(TrelmXRInputDeviceDefinition* definition, const char* name, int32_t type, const char* usage)
    {
        return definition != nullptr ? static_cast<ITrelmXRInputDeviceDefinition*>(definition)->AddFeatureWithUsage(name, type, usage) : kBadIndex;
    }
    int32_t AddUsage(TrelmXRInputDeviceDefinition* definition, uint32_t featureIndex, const char* usage)
    {
        return definition != nullptr ? static_cast<ITrelmXRInputDeviceDefinition*>(definition)->AddUsage(featureIndex, usage) : kXRErrorCodeInvalidArgument;
    }

    // For this writer a 2 can be told apart from a size mismatch: a bad index or wrong size
    // answers 1, a null state 2. In the other writers 2 covers both a null state and an unusable
    // slot.
    int32_t SetCustomValue(XRInputDeviceState* state, uint32_t index, const void* bytes, uint32_t size)
    {
        return state != nullptr ? state->SetCustomValue(index, bytes, size) : kXRErrorCodeInvalidArgument;
    }
    // The byte may hold any value: non-zero is pressed.
    int32_t SetBinaryValue(XRInputDeviceState* state, uint32_t index, uint8_t value)
    {
        // The parameter is a byte and not a bool because a C++ bool holding anything but 0 or 1 is
        // undefined to read. The comparison turns 128, for example, into true.
        return state != nullptr ? state->SetBinaryValue(index, value != 0) : kXRErrorCodeInvalidArgument;
    }
    int32_t SetDiscreteStateValue(XRInputDeviceState* state, uint32_t index, uint32_t value)
    {
        return state != nullptr ? state->SetDiscreteStateValue(index, value) : kXRErrorCodeInvalidArgument;
    }
    int32_t SetAxis1DValue(XRInputDeviceState* state, uint32_t index, float value)
    {
        return state != nullptr ? state->SetAxis1DValue(index, value) : kXRErrorCodeInvalidArgument;
    }
    int32_t SetAxis2DValue(XRInputDeviceState* state, uint32_t index, float x, float y)
    {
        return state != nullptr ? state->SetAxis2DValue(index, x, y) : kXRErrorCodeInvalidArgument;
    }
    int32_t SetAxis3DValue(XRInputDeviceState* state, uint32_t index, float x, float y, float z)
    {
        return state != nullptr ? state->SetAxis3DValue(index, x, y, z) : kXRErrorCodeInvalidArgument;
    }
    int32_t SetRotationValue(XRInputDeviceState* state, uint32_t index, float x, float y, float z, float w)
    {
        return state != nullptr ? state->SetRotationValue(index, x, y, z, w) : kXRErrorCodeInvalidArgument;
    }
    // No size crosses the interface for the three block writers, so the plug-in must supply the
    // full block: 32 bytes here, 104 for a hand and 76 for eyes.
    int32_t SetBoneValue(XRInputDeviceState* state, uint32_t index, const void* block)
    {
        return state != nullptr ? state->SetBoneValue(index, block) : kXRErrorCodeInvalidArgument;
    }
    int32_t SetHandValue(XRInputDeviceState* state, uint32_t index, const void* block)
    {
        return state != nullptr ? state->SetHandValue(index, block) : kXRErrorCodeInvalidArgument;
    }
    int32_t SetEyesValue(XRInputDeviceState* state, uint32_t index, const void* block)
    {
        return state != nullptr ? state->SetEyesValue(index, block) : kXRErrorCodeInvalidArgument;
    }

    // The legacy registration: the plug-in's record copied into the subsystem's memory, and
    // forwarders that call the plug-in's functions with its own user data.
    const XRInputProvider& Original(void* copy) { return *static_cast<const XRInputProvider*>(copy); }
    // Each forwarder has the signature of the provider entry it stands in for, but receives the
    // copied record where the plug-in's user data would be. It reads both the function and the
    // real user data from that copy. The function is called without a null test, because a
    // forwarder is installed only when the matching entry is set.
    int32_t ForwardTick(XRSubsystemHandle handle, void* copy)
    {
        return Original(copy).Tick(handle, Original(copy).userData);
    }
    int32_t ForwardFill(XRSubsystemHandle handle, void* copy, uint32_t deviceId, TrelmXRInputDeviceDefinition* definition)
    {
        return Original(copy).FillDeviceDefinition(handle, Original(copy).userData, deviceId, definition);
    }
    int32_t ForwardUpdate(XRSubsystemHandle handle, void* copy, uint32_t deviceId, uint32_t updateKind, XRInputDeviceState* state)
    {
        return Original(copy).UpdateDeviceState(handle, Original(copy).userData, deviceId, updateKind, state);
    }
    int32_t ForwardCommand(XRSubsystemHandle handle, void* copy, uint32_t command, uint64_t deviceId, void* data, uint32_t size)
    {
        return Original(copy).HandleDeviceCommand(handle, Original(copy).userData, command, deviceId, data, size);
    }

    // Wraps a legacy record so that the subsystem sees an ordinary provider. A call then runs from
    // the subsystem to the forwarder, with the copy as user data, and on to the plug-in's function
    // with the plug-in's own user data.
    int32_t RegisterLegacyInputProvider(XRSubsystemHandle handle, const XRInputProvider* provider)
    {
        XRInputSubsystem* subsystem = XRInputSubsystem::FromInputHandle(handle);
        if (subsystem == nullptr)
            return kXRErrorCodeInvalidArgument;
        // Null must be caught before the copy, which reads the record. Passing it on gives the
        // same outcome as a null record in the current interface.
        if (provider == nullptr)
            return subsystem->RegisterInputProvider(nullptr);
        // The plug-in's record need not outlive this call, while the forwarders read it on each
        // later call, hence a heap copy.
        XRInputProvider* copy = static_cast<XRInputProvider*>(TRELM_MALLOC(kMemVR, sizeof(XRInputProvider)));
        memcpy(copy, provider, sizeof(XRInputProvider));
        // Nothing here frees the copy; the subsystem is given it before registration, so it is
        // already held whatever registration answers.
        subsystem->AddAllocation(copy);
        // An entry that is null in the plug-in's record stays null here. A forwarder in its place
        // would hide a missing required function from the registration check and later call
        // through null.
        const XRInputProvider forwarders = {copy, provider->Tick != nullptr ? &ForwardTick : nullptr,
                                            provider->FillDeviceDefinition != nullptr ? &ForwardFill : nullptr,
                                            provider->UpdateDeviceState != nullptr ? &ForwardUpdate : nullptr,
                                            provider->HandleDeviceCommand != nullptr ? &ForwardCommand : nullptr};
        // The forwarders record is on the stack and gone after the return, so registration has to
        // take over its contents and not its address.
        return subsystem->RegisterInputProvider(&forwarders);
    }

// The 18 entries shared by both tables. They fill the structs by position, so their order must
// match the header. The compiler won't catch every slip: SetName, SetManufacturer and
// SetSerialNumber have the same signature, and swapping them would still build.
#define TRELM_XR_INPUT_ENTRIES_2_TO_19                                                                                          \
    &DeviceConnected, &DeviceDisconnected, &GetLegacyInputTable, &SetName, &SetRole, &SetManufacturer, &SetSerialNumber,          \
        &AddFeature, &AddCustomFeature, &AddFeatureWithUsage, &AddUsage, &SetCustomValue, &SetBinaryValue, &SetDiscreteStateValue, \
        &SetAxis1DValue, &SetAxis2DValue, &SetAxis3DValue, &SetRotationValue

    // Two registration entries, the 18 shared ones and three block writers make 23. The block
    // writers also share one signature, so their order matters just as much.
    const XRInputInterface kInterface = {&XRRegisterLifecycleProvider, &RegisterInputProvider, TRELM_XR_INPUT_ENTRIES_2_TO_19,
                                         &SetBoneValue, &SetHandValue, &SetEyesValue};
    // Differs from the first 20 entries of the current table only in entry 1, which goes through
    // the copying registration.
    const XRInputLegacyInterface kLegacyInterface = {&XRRegisterLifecycleProvider, &RegisterLegacyInputProvider, TRELM_XR_INPUT_ENTRIES_2_TO_19};
#undef TRELM_XR_INPUT_ENTRIES_2_TO_19
}

// Nothing here keeps the pointer; the new subsystem belongs to the caller.
XRSubsystem* XRInputSubsystemDescriptor::CreateSubsystem()
{
    return TRELM_NEW(XRInputSubsystem, kMemVR)();
}

// The parser is shared between kinds; the template argument and the key are what tie it to this
// one.
XRJsonObject* XRInputSubsystemDescriptor::ParseManifest(const char* text)
{
    return ParseKindManifest<XRInputSubsystemDescriptor>(text, GetManifestKey());
}

size_t XRInputSubsystemDescriptor::GetDescriptorClassEntry() const
{
    // Returns a slot number, not the scripting class itself.
    return XRScriptingClassSlot::kXRInputSubsystemDescriptor;
}

// Publishes both tables under separate GUIDs, so a plug-in gets the layout it was built for by the
// GUID it asks for. The tables have static storage, so the registered addresses stay valid after
// this returns.
void XRInputSubsystemDescriptor::RegisterPluginInterface()
{
    const PluginInterfaceRegistryTable* registry = GetPluginInterfaceRegistry();
    // The GUID goes in as two halves, high before low. The cast only satisfies the parameter type:
    // the table is a const object, and writing through the pointer would be undefined.
    registry->AddInterfaceByHalves(kXRInputInterfaceGUID.high, kXRInputInterfaceGUID.low, const_cast<XRInputInterface*>(&kInterface));
    registry->AddInterfaceByHalves(kXRInputLegacyInterfaceGUID.high, kXRInputLegacyInterfaceGUID.low,
                                   const_cast<XRInputLegacyInterface*>(&kLegacyInterface));
}

// Each call makes and hands over a new descriptor, so this is meant to run once per manager.
void RegisterXRInputKind()
{
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(XRInputSubsystemDescriptor, kMemVR)());
}
