#pragma once
// The description of one XR input device a plug-in fills from inside FillDeviceDefinition: texts,
// a role and named features with usage hints. ITrelmXRInputDeviceDefinition's slots are what the
// input interface's definition entries call; a refused value logs its warning (without a stack
// trace) and leaves the definition as it was. A definition an input subsystem owns carries its
// state. Main thread.

#include "Modules/XR/Subsystems/Input/XRInputDeviceState.h"
#include "Modules/XR/Subsystems/Input/XRInputFeature.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct XRInputFeature
{
    core::string name{kMemVR};
    int32_t featureType = -1;
    dynamic_array<XRInputFeatureUsage> usageHints{kMemVR};
    uint32_t customSize = kXRInputInvalidIndex;
};

class ITrelmXRInputDeviceDefinition
{
public:
    // Texts: not null and shorter than 128 characters. 0, or 2 with the warning.
    virtual int32_t SetName(const char* text) = 0;
    virtual int32_t SetRole(int32_t role) = 0;
    virtual int32_t SetManufacturer(const char* text) = 0;
    virtual int32_t SetSerialNumber(const char* text) = 0;
    // The new feature's index, or 0xFFFFFFFF with the warning.
    virtual uint32_t AddFeature(const char* name, int32_t type) = 0;
    virtual uint32_t AddCustomFeature(const char* name, uint32_t size) = 0;
    virtual uint32_t AddFeatureWithUsage(const char* name, int32_t type, const char* usage) = 0;
    // 0, or 2 (no message) for an index that is no feature.
    virtual int32_t AddUsage(uint32_t featureIndex, const char* usage) = 0;

protected:
    ~ITrelmXRInputDeviceDefinition() = default;
};

class TrelmXRInputDeviceDefinition : public ITrelmXRInputDeviceDefinition
{
public:
    TrelmXRInputDeviceDefinition() = default;
    // Copies the description; the state is copied as it is (a local definition has none).
    TrelmXRInputDeviceDefinition(const TrelmXRInputDeviceDefinition&) = default;
    TrelmXRInputDeviceDefinition& operator=(const TrelmXRInputDeviceDefinition&) = delete;
    virtual ~TrelmXRInputDeviceDefinition() = default;

    int32_t SetName(const char* text) override;
    int32_t SetRole(int32_t role) override;
    int32_t SetManufacturer(const char* text) override;
    int32_t SetSerialNumber(const char* text) override;
    uint32_t AddFeature(const char* name, int32_t type) override;
    uint32_t AddCustomFeature(const char* name, uint32_t size) override;
    uint32_t AddFeatureWithUsage(const char* name, int32_t type, const char* usage) override;
    int32_t AddUsage(uint32_t featureIndex, const char* usage) override;

    // The first feature, in order, one of whose hints has the usage's id; 0xFFFFFFFF when none.
    uint32_t FindFeatureByUsage(const XRInputFeatureUsage& usage) const;
    uint32_t FindFeatureByUsage(const char* usage) const { return FindFeatureByUsage(XRInputFeatureUsage(usage)); }
    // The feature's type; -1 for an index out of range.
    int32_t GetFeatureType(uint32_t index) const;
    uint32_t GetFeatureCount() const { return uint32_t(inputFeatures.size()); }

    core::string deviceName{kMemVR};
    core::string manufacturer{kMemVR};
    core::string serialNumber{kMemVR};
    int32_t deviceRole = kTrelmXRInputDeviceRoleUnset;
    uint64_t deviceId = 0;
    dynamic_array<XRInputFeature> inputFeatures{kMemVR};
    XRInputDeviceState state;
};

// The plug-in's device id is the low half of the engine's; the high half is the registry index
// of the subsystem that owns the device.
inline uint32_t XRInputPluginDeviceId(uint64_t deviceId) { return uint32_t(deviceId); }
inline uint32_t XRInputRegistryIndexOf(uint64_t deviceId) { return uint32_t(deviceId >> 32); }
constexpr uint32_t kXRInputInvalidDeviceId = 0xFFFFFFFFu;
