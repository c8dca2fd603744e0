#pragma once
// The C interfaces of the XR input kind, as plug-ins find them in the plug-in interface registry:
// the current one (23 entries) and the legacy one (20: the current entries 0-19, entry 1 taking
// the same provider record through forwarders). Binary interface: layouts and orders stay as
// they are. Entries 2 and 3 may be called from any thread; the rest on the main thread, the
// definition entries from inside FillDeviceDefinition and the value writers from inside
// UpdateDeviceState. A null first argument answers 2 (0xFFFFFFFF for entries 9-11).

#include "Modules/XR/XRLifecycle.h"

#include <cstddef>
#include <cstdint>

class TrelmXRInputDeviceDefinition;
class XRInputDeviceState;

struct XRInputProvider
{
    void* userData;
    int32_t (*Tick)(XRSubsystemHandle handle, void* userData); // may be null
    int32_t (*FillDeviceDefinition)(XRSubsystemHandle handle, void* userData, uint32_t deviceId, TrelmXRInputDeviceDefinition* definition);
    int32_t (*UpdateDeviceState)(XRSubsystemHandle handle, void* userData, uint32_t deviceId, uint32_t updateKind, XRInputDeviceState* state);
    int32_t (*HandleDeviceCommand)(XRSubsystemHandle handle, void* userData, uint32_t command, uint64_t deviceId, void* data, uint32_t size);
};
static_assert(sizeof(XRInputProvider) == 40, "the provider record is 40 bytes");
static_assert(offsetof(XRInputProvider, HandleDeviceCommand) == 32, "the command entry at 32");

#define TRELM_XR_INPUT_INTERFACE_ENTRIES_2_TO_19                                                              \
    int32_t (*DeviceConnected)(XRSubsystemHandle handle, uint32_t deviceId);                                  \
    int32_t (*DeviceDisconnected)(XRSubsystemHandle handle, uint32_t deviceId);                               \
    int32_t (*GetLegacyInputTable)(XRSubsystemHandle handle, void** out);                                     \
    int32_t (*SetName)(TrelmXRInputDeviceDefinition* definition, const char* text);                           \
    int32_t (*SetRole)(TrelmXRInputDeviceDefinition* definition, int32_t role);                               \
    int32_t (*SetManufacturer)(TrelmXRInputDeviceDefinition* definition, const char* text);                   \
    int32_t (*SetSerialNumber)(TrelmXRInputDeviceDefinition* definition, const char* text);                   \
    uint32_t (*AddFeature)(TrelmXRInputDeviceDefinition* definition, const char* name, int32_t type);         \
    uint32_t (*AddCustomFeature)(TrelmXRInputDeviceDefinition* definition, const char* name, uint32_t size);  \
    uint32_t (*AddFeatureWithUsage)(TrelmXRInputDeviceDefinition* definition, const char* name, int32_t type, \
                                    const char* usage);                                                       \
    int32_t (*AddUsage)(TrelmXRInputDeviceDefinition* definition, uint32_t featureIndex, const char* usage);  \
    int32_t (*SetCustomValue)(XRInputDeviceState* state, uint32_t index, const void* bytes, uint32_t size);   \
    int32_t (*SetBinaryValue)(XRInputDeviceState* state, uint32_t index, uint8_t value);                      \
    int32_t (*SetDiscreteStateValue)(XRInputDeviceState* state, uint32_t index, uint32_t value);              \
    int32_t (*SetAxis1DValue)(XRInputDeviceState* state, uint32_t index, float value);                        \
    int32_t (*SetAxis2DValue)(XRInputDeviceState* state, uint32_t index, float x, float y);                   \
    int32_t (*SetAxis3DValue)(XRInputDeviceState* state, uint32_t index, float x, float y, float z);          \
    int32_t (*SetRotationValue)(XRInputDeviceState* state, uint32_t index, float x, float y, float z, float w);

struct XRInputInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    // Null record or a required function null: the defaults come back, 2.
    int32_t (*RegisterInputProvider)(XRSubsystemHandle handle, const XRInputProvider* provider);
    TRELM_XR_INPUT_INTERFACE_ENTRIES_2_TO_19
    int32_t (*SetBoneValue)(XRInputDeviceState* state, uint32_t index, const void* block32);
    int32_t (*SetHandValue)(XRInputDeviceState* state, uint32_t index, const void* block104);
    int32_t (*SetEyesValue)(XRInputDeviceState* state, uint32_t index, const void* block76);
};
static_assert(sizeof(XRInputInterface) == 23 * sizeof(void*), "23 entries");

struct XRInputLegacyInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterInputProvider)(XRSubsystemHandle handle, const XRInputProvider* provider);
    TRELM_XR_INPUT_INTERFACE_ENTRIES_2_TO_19
};
static_assert(sizeof(XRInputLegacyInterface) == 20 * sizeof(void*), "20 entries");

#undef TRELM_XR_INPUT_INTERFACE_ENTRIES_2_TO_19
