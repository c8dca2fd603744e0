#pragma once
// VRInputSubsystem: the legacy VR device's head-mounted display, tracked nodes and hand
// controllers published as XR input devices (named features with usages), so the XR input
// registry's listeners see them like a plug-in's devices. It also answers the haptics and
// recenter commands. One process-wide instance, registered with the registry like a plug-in's
// subsystem while a device is set up. Main thread.

#include "Modules/XR/Subsystems/Input/IXRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class HapticChannelMap;
struct VRControllerState;
struct VRDeviceContext;
struct VRDeviceDefinition;
struct VRNodeState;

class VRInputSubsystem final : public IXRInputSubsystem
{
public:
    // Haptics and recenter commands ("XHC0", ... as four-character codes).
    static constexpr uint32_t kHapticCapabilities = 0x58484330; // payload 20
    static constexpr uint32_t kHapticImpulse = 0x58484930;      // payload 12
    static constexpr uint32_t kHapticState = 0x58485330;        // payload 12
    static constexpr uint32_t kHapticStop = 0x58485354;         // any payload
    static constexpr uint32_t kHapticBuffer = 0x58485530;       // payload 1032
    static constexpr uint32_t kRecenter = 0x58524330;           // any payload
    static constexpr uint32_t kHapticBufferPayload = 1032;
    static constexpr uint32_t kHapticBufferSamplesOffset = 8;

    static VRInputSubsystem& Get();
    static VRInputSubsystem* GetIfCreated();
    static void Destroy();

    VRInputSubsystem();
    ~VRInputSubsystem();

    // Registers with the XR input registry and publishes the head-mounted display.
    void Setup(const VRDeviceDefinition* definition, const VRDeviceContext* context, HapticChannelMap* haptics);
    // Every device announced disconnected and freed; the registry slot given back.
    void Shutdown();
    // The node pass: each used state into its device (made on its first state).
    void UpdateNodes(const VRNodeState* states, uint32_t count);
    // The controller pass: each named record into its device; after a node pass, devices neither
    // pass updated are removed.
    void UpdateControllers(const VRControllerState* controllers, uint32_t count);

    void Update(uint32_t updateKind) override;
    bool HandleDeviceCommand(uint32_t command, uint64_t deviceId, void* data, uint32_t size) override;
    TrelmXRInputDeviceDefinition* GetDeviceByHandle(uint64_t deviceId) override;
    dynamic_array<uint64_t> GetDeviceIds() const override;
    TrelmXRInputDeviceDefinition* GetDevice(uint32_t id) override;

    int32_t GetSubsystemId() const { return subsystemId; }
    size_t GetDeviceCount() const { return devices.size(); }

    VRInputSubsystem(const VRInputSubsystem&) = delete;
    VRInputSubsystem& operator=(const VRInputSubsystem&) = delete;

private:
    struct Record;
    enum DefaultFeatures
    {
        kHMDFeatures,
        kNodeFeatures,
    };

    Record* FindRecord(uint32_t deviceId) const;
    Record* AddRecord(uint32_t deviceId, const char* name, DefaultFeatures features, const VRControllerState* controller);
    void Announce(Record& record, bool connected);
    void SyncConnection();
    void WriteNode(Record& record, const VRNodeState& state);
    void WriteController(Record& record, const VRControllerState& controller);

    bool connected = true;
    int32_t subsystemId = -1;
    bool pruneDue = false;
    dynamic_array<Record*> devices;
    HapticChannelMap* haptics = nullptr;        // not owned
    const VRDeviceContext* context = nullptr;   // not owned; null after Shutdown
    // Counts the shutdowns: a listener's call that shut the device down ends the pass (whose
    // records belonged to the device).
    uint32_t m_Shutdowns = 0;
};
