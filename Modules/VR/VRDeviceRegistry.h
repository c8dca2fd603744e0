#pragma once
// The VR device definitions plug-ins register, kept by value in registration order, and the VR
// plug-in interface they register them through (published under its GUID when the VR module
// loads). Only a device the build chose (BuildSettings' enabledVRDevices) is kept; names compare
// ASCII case-insensitively over at most 64 bytes. Main thread.

#include "Modules/VR/VRDeviceRecords.h"

#include <cstddef>
#include <cstdint>

// Binary interface, in record order.
struct VRPluginInterface
{
    void (*RegisterVRDeviceDefinition)(const VRDeviceDefinition* definition);
    // The current VR device's eye-texture recreate request; nothing without a device.
    void (*RequestEyeTextureRecreate)();
    // Every bit of mask is among the current device's created XR subsystem kinds; false
    // without a device.
    bool (*AreSubsystemKindsCreated)(uint32_t mask);
};

constexpr uint64_t kVRPluginInterfaceGUIDHigh = 0x3C1FEEFF22F14E65ull;
constexpr uint64_t kVRPluginInterfaceGUIDLow = 0x80CCBA4F19682DF3ull;

// A null definition, or one the build did not choose, is ignored; a name registered before is
// replaced, the new record going to the end.
void RegisterVRDeviceDefinition(const VRDeviceDefinition* definition);
// The first record of that name, or null.
const VRDeviceDefinition* FindVRDeviceDefinition(const char* name);
size_t GetVRDeviceDefinitionCount();
const VRDeviceDefinition& GetVRDeviceDefinition(size_t index);
// Forgets every definition (the static clean-up).
void ClearVRDeviceDefinitions();

void PublishVRPluginInterface();
const VRPluginInterface& GetVRPluginInterface();
