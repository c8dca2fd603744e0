#pragma once
// XRInputToISX: every XR input device mirrored into the new input system's back end as an
// "XRInputV1" device (a JSON description of its features), its state buffer sent unchanged in a
// "STAT" event whenever it changed, and the back end's device commands answered. A device is
// one (device id, serial number) pair. Nothing is registered while the player setting
// "enableNativePlatformBackendsForNewInputSystem" is off. A listener of the input device
// registry; main thread (the input system may call DeviceCommand from script code).

#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Player/Input/NativeInputSystem.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class XRToISXDevice final : public InputDeviceCallbacks
{
public:
    static constexpr uint32_t kStateEventType = 0x53544154;   // "STAT"
    static constexpr uint32_t kStateFormat = 0x58525330;      // "XRS0"
    static constexpr uint32_t kQueryRunInBackground = 0x51524942; // "QRIB"
    static constexpr uint32_t kSync = 0x53594E43;             // "SYNC"
    static constexpr uint32_t kHeaderSize = 24;

    // Registers the description with the input system.
    explicit XRToISXDevice(TrelmXRInputDeviceDefinition& definition);
    // Reports the removal to the input system.
    ~XRToISXDevice() override;

    int64_t IOCTL(uint32_t code, void* buffer, int32_t bufferSize) override { return DeviceCommand(code, buffer, bufferSize); }
    int64_t DeviceCommand(uint32_t code, void* data, int32_t size);

    // The state event when the definition's bytes differ from the last sent.
    void SendIfChanged();

    // The compact JSON text the input system receives.
    static core::string BuildDescription(const TrelmXRInputDeviceDefinition& definition);

    int32_t inputSystemDeviceId = 0;
    uint64_t xrDeviceId = 0;
    TrelmXRInputDeviceDefinition* definition; // not owned
    dynamic_array<uint8_t> stateEvent{kMemVR};
    core::string serialNumber{kMemVR};

private:
    void Queue();
};

class XRInputToISX final : public IXRInputSubsystemListener
{
public:
    static XRInputToISX& Get();
    static XRInputToISX* GetIfCreated();
    static void Destroy();

    XRInputToISX();
    ~XRInputToISX() override;

    void OnReset() override {}
    void OnDeviceConnected(TrelmXRInputDeviceDefinition* definition) override;
    void OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition) override;
    void OnUpdate(uint32_t updateKind) override;

    const dynamic_array<XRToISXDevice*>& GetDevices() const { return devices; }

    // What the bridge asks of the player settings (null: the player setting itself); tests put
    // their own in place.
    static void SetBackendsEnabledQuery(bool (*query)());

private:
    dynamic_array<XRToISXDevice*> devices;
};
