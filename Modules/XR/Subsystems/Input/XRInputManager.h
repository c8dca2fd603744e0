#pragma once
// XRInputManager: every XR input device with usable features as a legacy joystick named after
// the device. Boolean features become buttons and float features axes, by the generic usages
// "ButtonId0".."ButtonId19" and "AxisId1".."AxisId28" and, for hand controllers, a fixed table
// ("Trigger", "Primary2DAxis", ...). The hand triggers also make the combined axis 2 (right
// minus left), and the buttons of all devices together the keys of joystick row 0, sent only
// when the combined value changes. A listener of the input device registry; main thread.

#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class XRInputManager final : public IXRInputSubsystemListener
{
public:
    struct XRInputMapping
    {
        int32_t featureIndex;
        int32_t featureType; // 1 button, 3 one axis, 4 two axes
        int32_t index;       // button number or first axis
        int32_t secondIndex; // second axis of type 4, else -1
        bool invertY;
        float triggerWeight; // share in the combined trigger axis
    };

    struct Device
    {
        uint64_t deviceId;
        TrelmXRInputDeviceDefinition* definition; // not owned
        dynamic_array<XRInputMapping> mappings{kMemVR};
    };

    static constexpr int kButtonCount = 20;

    // The engine static: made on first use, freed by Destroy (the XR module's unload).
    static XRInputManager& Get();
    static XRInputManager* GetIfCreated();
    static void Destroy();

    XRInputManager();

    // Every button byte back to "not reported", frame 0.
    void OnReset() override;
    void OnDeviceConnected(TrelmXRInputDeviceDefinition* definition) override;
    void OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition) override;
    // Kind 0 only: the devices' values into their rows, then row 0's keys and axes.
    void OnUpdate(uint32_t updateKind) override;

    const dynamic_array<Device>& GetDevices() const { return devices; }

private:
    dynamic_array<Device> devices;
    // Per button, one byte per alternating frame: 255 not reported, 0 released, 1 pressed.
    uint8_t buttonStates[kButtonCount][2];
    int32_t currentFrame = 0;
};
