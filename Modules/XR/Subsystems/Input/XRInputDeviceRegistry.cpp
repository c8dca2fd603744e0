/*
 * Connects input subsystems with their listeners: frame hooks and device events come in, and calls
 * go out to both. A subsystem's slot index is the high half of its device ids, which is how
 * GetDevice and DeviceCommand find the owner. Events reach the listeners through ForEachListener,
 * which tolerates changes to the list during a call. It relies on listeners and listenerSerials
 * staying the same length and in the same order.
 */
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
    // Owned here: Get creates it and Destroy frees it. The callbacks below test it for null, since
    // they must not create a registry.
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

    // Only the clean-up is registered; creation is left to the first Get.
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
    // Cleared before the delete, so a callback or GetIfCreated during destruction finds null and
    // not a half-destroyed registry.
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
    // The leading :: picks the free function; inside the class the bare name would mean the
    // member.
    callbacks.UnraisedEvent40().Register(&::ResetListeners);
    callbacks.UnraisedEvent43().Register(&::ResetListeners);
}

XRInputDeviceRegistry::~XRInputDeviceRegistry()
{
    // GetIfCreated may give null, and then there is nothing to leave.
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
    // With slots A, null, C the new subsystem gets index 1; with no gap it would get 3.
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
    // The slot is emptied, not erased: erasing would shift later subsystems and break the indices
    // held in their device ids.
    if (index < subsystems.size())
        subsystems[index] = nullptr;
}

template<class Call>
void XRInputDeviceRegistry::ForEachListener(Call call)
{
    // The serials rise along the array (added at the end, removed in place), so the walk goes by
    // serial without a copy: one added meanwhile has a serial from `end` on and waits for the next
    // event, a removed one is gone, one freed and added again at its address has a new serial.
    const uint64_t end = m_NextSerial;
    size_t i = 0;
    while (i < listeners.size() && listenerSerials[i] < end)
    {
        // Kept by value because the call can change the array. With serials 1, 2, 3, if listener 2
        // removes itself or listener 1, index 1 then holds serial 3; the search for the first
        // serial above 2 lands there, so 3 is neither skipped nor called twice.
        const uint64_t last = listenerSerials[i];
        call(*listeners[i]);
        // The call may have changed the array: go on after the last serial called.
        if (i < listenerSerials.size() && listenerSerials[i] == last)
            ++i;
        else
            i = size_t(std::upper_bound(listenerSerials.begin(), listenerSerials.end(), last) - listenerSerials.begin());
    }
}

void XRInputDeviceRegistry::DeviceConnected(TrelmXRInputDeviceDefinition* definition)
{
    if (definition == nullptr)
        return;
    const uint64_t id = definition->deviceId;
    if (std::find(connectedDevices.begin(), connectedDevices.end(), id) != connectedDevices.end())
        return;
    // Added before the listeners are told, so they already find the device in the list, and a
    // repeated call from inside one returns early.
    connectedDevices.push_back(id);
    ForEachListener([definition](IXRInputSubsystemListener& listener) { listener.OnDeviceConnected(definition); });
}

void XRInputDeviceRegistry::DeviceDisconnected(TrelmXRInputDeviceDefinition* definition)
{
    if (definition == nullptr)
        return;
    // Copied up front, because the definition is not read again once the listeners have run.
    const uint64_t id = definition->deviceId;
    if (std::find(connectedDevices.begin(), connectedDevices.end(), id) == connectedDevices.end())
        return;
    ForEachListener([definition](IXRInputSubsystemListener& listener) { listener.OnDeviceDisconnected(definition); });
    // Searched again because a listener may have changed the list, which would leave an earlier
    // iterator invalid.
    const auto found = std::find(connectedDevices.begin(), connectedDevices.end(), id);
    if (found != connectedDevices.end())
        connectedDevices.erase(found);
}

// For id 0x0000000200000005 the subsystem in slot 2 is asked for its device 5.
TrelmXRInputDeviceDefinition* XRInputDeviceRegistry::GetDevice(uint64_t deviceId) const
{
    IXRInputSubsystem* subsystem = GetSubsystem(XRInputRegistryIndexOf(deviceId));
    return subsystem != nullptr ? subsystem->GetDevice(XRInputPluginDeviceId(deviceId)) : nullptr;
}

bool XRInputDeviceRegistry::DeviceCommand(uint32_t command, uint64_t deviceId, void* data, uint32_t size)
{
    IXRInputSubsystem* subsystem = GetSubsystem(XRInputRegistryIndexOf(deviceId));
    // The subsystem gets the full 64-bit id here, while GetDevice passes only the low half.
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
    // Pushed together with the listener to keep both arrays parallel. Serials are never reused, so
    // the newest is also the largest.
    listenerSerials.push_back(m_NextSerial++);
}

void XRInputDeviceRegistry::RemoveListener(IXRInputSubsystemListener* listener)
{
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found == listeners.end())
        return;
    // The position is taken before the erase invalidates the iterator. Both erases keep the order;
    // swapping in the last element would break the binary search in ForEachListener.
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
    // Listeners run after the subsystems, so they see the state of this update.
    ForEachListener([updateKind](IXRInputSubsystemListener& listener) { listener.OnUpdate(updateKind); });
}

void XRInputDeviceRegistry::ResetListeners()
{
    ForEachListener([](IXRInputSubsystemListener& listener) { listener.OnReset(); });
}
