#pragma once
// XRInputDeviceRegistry: the process's input subsystems (by index; a slot is reused from the
// lowest free), the ids of the connected devices and the listeners that follow them. Made on
// first use; it then updates the subsystems from the XR frame hooks (kind 0 at "onUpdate", kind
// 1 at "onBeforeRender") and resets the listeners on the engine's reset events. Listener calls
// may remove listeners and shut subsystems down: every loop re-checks before its next call.
// Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IXRInputSubsystem;
class IXRInputSubsystemListener;
class TrelmXRInputDeviceDefinition;

class XRInputDeviceRegistry
{
public:
    static XRInputDeviceRegistry& Get();
    static XRInputDeviceRegistry* GetIfCreated();
    // The static clean-up; also leaves the frame hooks and the reset events.
    static void Destroy();

    // The first free slot's index, or a new one; -1 (0xFFFFFFFF) for null.
    uint32_t RegisterSubsystem(IXRInputSubsystem* subsystem);
    void UnregisterSubsystem(uint32_t index);
    IXRInputSubsystem* GetSubsystem(uint32_t index) const { return index < subsystems.size() ? subsystems[index] : nullptr; }

    // The id joins the connected list (once), then every listener hears it.
    void DeviceConnected(TrelmXRInputDeviceDefinition* definition);
    // Every listener hears it, then the id leaves the list; nothing for an id not in it.
    void DeviceDisconnected(TrelmXRInputDeviceDefinition* definition);
    // Through the subsystem whose index is the id's high half; null when there is none.
    TrelmXRInputDeviceDefinition* GetDevice(uint64_t deviceId) const;
    bool DeviceCommand(uint32_t command, uint64_t deviceId, void* data, uint32_t size);
    const dynamic_array<uint64_t>& GetConnectedDevices() const { return connectedDevices; }

    void AddListener(IXRInputSubsystemListener* listener);
    void RemoveListener(IXRInputSubsystemListener* listener);
    const dynamic_array<IXRInputSubsystemListener*>& GetListeners() const { return listeners; }

    // Every subsystem in index order, then every listener.
    void Update(uint32_t updateKind);
    void ResetListeners();

    bool legacyInputEnabled = true;

    XRInputDeviceRegistry();
    ~XRInputDeviceRegistry();
    XRInputDeviceRegistry(const XRInputDeviceRegistry&) = delete;
    XRInputDeviceRegistry& operator=(const XRInputDeviceRegistry&) = delete;

private:
    template<class Call>
    void ForEachListener(Call call);
    bool HasListener(const IXRInputSubsystemListener* listener) const;

    dynamic_array<IXRInputSubsystem*> subsystems;
    dynamic_array<uint64_t> connectedDevices;
    dynamic_array<IXRInputSubsystemListener*> listeners;
    // From a counter bumped by every AddListener, so rising along the array: a walk by serial
    // skips a listener freed and added again at its address.
    dynamic_array<uint64_t> listenerSerials;
    uint64_t m_NextSerial = 1;
};
