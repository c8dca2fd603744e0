#include "Modules/XR/Subsystems/Input/XRInputDeviceRegistry.h"

#include "Modules/XR/Subsystems/Input/IXRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>

namespace
{
    XRInputDeviceRegistry* s_Registry = nullptr;

    void UpdateDynamic()
    {
        if (s_Registry != nullptr)
            s_Registry->Update(kXRInputUpdateDynamic);
    }

    void UpdateBeforeRender()
    {
        if (s_Registry != nullptr)
            s_Registry->Update(kXRInputUpdateBeforeRender);
    }

    void ResetListeners()
    {
        if (s_Registry != nullptr)
            s_Registry->ResetListeners();
    }

    void CleanupRegistry(void*)
    {
        XRInputDeviceRegistry::Destroy();
    }

    RegisterRuntimeInitializeAndCleanup s_RegistryCleanup(nullptr, &CleanupRegistry);
}

XRInputDeviceRegistry& XRInputDeviceRegistry::Get()
{
    if (s_Registry == nullptr)
        s_Registry = TRELM_NEW(XRInputDeviceRegistry, kMemVR)();
    return *s_Registry;
}

XRInputDeviceRegistry* XRInputDeviceRegistry::GetIfCreated()
{
    return s_Registry;
}

void XRInputDeviceRegistry::Destroy()
{
    XRInputDeviceRegistry* registry = s_Registry;
    s_Registry = nullptr;
    TRELM_DELETE(registry, kMemVR);
}

XRInputDeviceRegistry::XRInputDeviceRegistry()
    : subsystems(kMemVR), connectedDevices(kMemVR), listeners(kMemVR), listenerSerials(kMemVR)
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onUpdate.Register(&UpdateDynamic);
    hooks.onBeforeRender.Register(&UpdateBeforeRender);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.UnraisedEvent40().Register(&::ResetListeners);
    callbacks.UnraisedEvent43().Register(&::ResetListeners);
}

XRInputDeviceRegistry::~XRInputDeviceRegistry()
{
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
    {
        hooks->onUpdate.Unregister(&UpdateDynamic);
        hooks->onBeforeRender.Unregister(&UpdateBeforeRender);
    }
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.UnraisedEvent40().Unregister(&::ResetListeners);
    callbacks.UnraisedEvent43().Unregister(&::ResetListeners);
}

uint32_t XRInputDeviceRegistry::RegisterSubsystem(IXRInputSubsystem* subsystem)
{
    if (subsystem == nullptr)
        return 0xFFFFFFFFu;
    for (uint32_t i = 0; i < subsystems.size(); ++i)
        if (subsystems[i] == nullptr)
        {
            subsystems[i] = subsystem;
            return i;
        }
    subsystems.push_back(subsystem);
    return uint32_t(subsystems.size() - 1);
}

void XRInputDeviceRegistry::UnregisterSubsystem(uint32_t index)
{
    if (index < subsystems.size())
        subsystems[index] = nullptr;
}

template<class Call>
void XRInputDeviceRegistry::ForEachListener(Call call)
{
    // A snapshot: listeners added meanwhile wait for the next event, removed ones are skipped.
    const dynamic_array<IXRInputSubsystemListener*> snapshot(listeners);
    const dynamic_array<uint64_t> serials(listenerSerials);
    for (size_t i = 0; i < snapshot.size(); ++i)
    {
        const auto live = std::find(listeners.begin(), listeners.end(), snapshot[i]);
        if (live != listeners.end() && listenerSerials[size_t(live - listeners.begin())] == serials[i])
            call(*snapshot[i]);
    }
}

void XRInputDeviceRegistry::DeviceConnected(TrelmXRInputDeviceDefinition* definition)
{
    if (definition == nullptr)
        return;
    const uint64_t id = definition->deviceId;
    if (std::find(connectedDevices.begin(), connectedDevices.end(), id) != connectedDevices.end())
        return;
    connectedDevices.push_back(id);
    ForEachListener([definition](IXRInputSubsystemListener& listener) { listener.OnDeviceConnected(definition); });
}

void XRInputDeviceRegistry::DeviceDisconnected(TrelmXRInputDeviceDefinition* definition)
{
    if (definition == nullptr)
        return;
    const uint64_t id = definition->deviceId;
    if (std::find(connectedDevices.begin(), connectedDevices.end(), id) == connectedDevices.end())
        return;
    ForEachListener([definition](IXRInputSubsystemListener& listener) { listener.OnDeviceDisconnected(definition); });
    const auto found = std::find(connectedDevices.begin(), connectedDevices.end(), id);
    if (found != connectedDevices.end())
        connectedDevices.erase(found);
}

TrelmXRInputDeviceDefinition* XRInputDeviceRegistry::GetDevice(uint64_t deviceId) const
{
    IXRInputSubsystem* subsystem = GetSubsystem(XRInputRegistryIndexOf(deviceId));
    return subsystem != nullptr ? subsystem->GetDevice(XRInputPluginDeviceId(deviceId)) : nullptr;
}

bool XRInputDeviceRegistry::DeviceCommand(uint32_t command, uint64_t deviceId, void* data, uint32_t size)
{
    IXRInputSubsystem* subsystem = GetSubsystem(XRInputRegistryIndexOf(deviceId));
    return subsystem != nullptr && subsystem->HandleDeviceCommand(command, deviceId, data, size);
}

bool XRInputDeviceRegistry::HasListener(const IXRInputSubsystemListener* listener) const
{
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

void XRInputDeviceRegistry::AddListener(IXRInputSubsystemListener* listener)
{
    if (listener == nullptr || HasListener(listener))
        return;
    listeners.push_back(listener);
    listenerSerials.push_back(m_NextSerial++);
}

void XRInputDeviceRegistry::RemoveListener(IXRInputSubsystemListener* listener)
{
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found == listeners.end())
        return;
    const size_t index = size_t(found - listeners.begin());
    listeners.erase(found);
    listenerSerials.erase(listenerSerials.begin() + index);
}

void XRInputDeviceRegistry::Update(uint32_t updateKind)
{
    // By index: a subsystem shut down meanwhile leaves its slot null.
    for (size_t i = 0; i < subsystems.size(); ++i)
        if (IXRInputSubsystem* subsystem = subsystems[i])
            subsystem->Update(updateKind);
    ForEachListener([updateKind](IXRInputSubsystemListener& listener) { listener.OnUpdate(updateKind); });
}

void XRInputDeviceRegistry::ResetListeners()
{
    ForEachListener([](IXRInputSubsystemListener& listener) { listener.OnReset(); });
}
