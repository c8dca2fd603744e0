#pragma once
// The vocabulary of XR input devices: feature types with their sizes in a device's state buffer,
// device roles, and usages (a name and its 32-bit hash, compared by hash only). Binary interface:
// the values cross into plug-in code.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

enum TrelmXRInputFeatureType : int32_t
{
    kTrelmXRInputFeatureTypeCustom = 0,
    kTrelmXRInputFeatureTypeBinary = 1,
    kTrelmXRInputFeatureTypeDiscreteStates = 2,
    kTrelmXRInputFeatureTypeAxis1D = 3,
    kTrelmXRInputFeatureTypeAxis2D = 4,
    kTrelmXRInputFeatureTypeAxis3D = 5,
    kTrelmXRInputFeatureTypeRotation = 6,
    kTrelmXRInputFeatureTypeHand = 7,
    kTrelmXRInputFeatureTypeBone = 8,
    kTrelmXRInputFeatureTypeEyes = 9,
};

// Roles 0..7; -1 until a plug-in sets one.
enum TrelmXRInputDeviceRole : int32_t
{
    kTrelmXRInputDeviceRoleUnset = -1,
    kTrelmXRInputDeviceRoleUnknown = 0,
    kTrelmXRInputDeviceRoleGeneric = 1, // head-mounted displays
    kTrelmXRInputDeviceRoleLeftHanded = 2,
    kTrelmXRInputDeviceRoleRightHanded = 3,
    kTrelmXRInputDeviceRoleGameController = 4,
    kTrelmXRInputDeviceRoleTrackingReference = 5,
    kTrelmXRInputDeviceRoleHardwareTracker = 6,
    kTrelmXRInputDeviceRoleLegacyController = 7,
};
constexpr uint32_t kTrelmXRInputDeviceRoleCount = 8;

constexpr uint32_t kXRInputMaxCustomFeatureSize = 128;
constexpr uint32_t kXRInputInvalidIndex = 0xFFFFFFFFu;
constexpr uint32_t kXRInputUsageSeed = 0x8F37154Bu;

// Bytes a feature of the type takes in the state buffer (types 1..9; 0 for any other, custom
// features take their own size).
uint32_t GetFeatureTypeSize(int32_t type);

// The usage id of a name: 32-bit xxHash of its bytes without the NUL.
uint32_t XRInputUsageId(const char* name);

struct XRInputFeatureUsage
{
    core::string name{kMemVR};
    uint32_t id = 0;

    XRInputFeatureUsage() = default;
    explicit XRInputFeatureUsage(const char* usageName) : name(usageName, kMemVR), id(XRInputUsageId(usageName)) {}
    bool operator==(const XRInputFeatureUsage& other) const { return id == other.id; }
};
