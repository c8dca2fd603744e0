#pragma once
// XRInputDeviceState: the bytes a device's features hold, laid out once from its definition
// (each feature at its offset; every type but Binary and small custom features 4-byte aligned),
// written by the plug-in through the value writers and read by the engine's listeners. Main
// thread.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class TrelmXRInputDeviceDefinition;

class XRInputDeviceState
{
public:
    XRInputDeviceState();
    ~XRInputDeviceState();
    XRInputDeviceState(const XRInputDeviceState& other);
    XRInputDeviceState& operator=(const XRInputDeviceState&) = delete;

    // Lays the buffer out from the definition's features and zeroes it; nothing when one exists.
    void Build(const TrelmXRInputDeviceDefinition& definition);

    // The feature's slot: its offset up to the next feature's (or the buffer's end); 0 for an
    // index not below featureCount.
    uint32_t SlotSize(uint32_t index) const;

    // The writers check the slot size only, never the feature type. SetCustomValue: 1 for a bad
    // index or a size other than the slot's; the others: 2 for a bad index or a slot too small.
    int32_t SetCustomValue(uint32_t index, const void* bytes, uint32_t size);
    int32_t SetBinaryValue(uint32_t index, bool value);
    int32_t SetDiscreteStateValue(uint32_t index, uint32_t value);
    int32_t SetAxis1DValue(uint32_t index, float value);
    int32_t SetAxis2DValue(uint32_t index, float x, float y);
    int32_t SetAxis3DValue(uint32_t index, float x, float y, float z);
    int32_t SetRotationValue(uint32_t index, float x, float y, float z, float w);
    // Fixed-size blocks of the plug-in's own layout: 32, 104 and 76 bytes.
    int32_t SetBoneValue(uint32_t index, const void* block);
    int32_t SetHandValue(uint32_t index, const void* block);
    int32_t SetEyesValue(uint32_t index, const void* block);

    // True and the value when the index is a feature of both, of the matching type, and the
    // buffer exists.
    bool TryGetBinary(const TrelmXRInputDeviceDefinition& definition, uint32_t index, bool& out) const;
    bool TryGetDiscreteState(const TrelmXRInputDeviceDefinition& definition, uint32_t index, uint32_t& out) const;
    bool TryGetAxis1D(const TrelmXRInputDeviceDefinition& definition, uint32_t index, float& out) const;
    bool TryGetAxis2D(const TrelmXRInputDeviceDefinition& definition, uint32_t index, Vector2f& out) const;
    bool TryGetAxis3D(const TrelmXRInputDeviceDefinition& definition, uint32_t index, Vector3f& out) const;
    bool TryGetRotation(const TrelmXRInputDeviceDefinition& definition, uint32_t index, Quaternionf& out) const;

    uint32_t GetFeatureCount() const { return featureCount; }
    uint32_t GetOffset(uint32_t index) const { return index < offsets.size() ? offsets[index] : 0; }
    const uint8_t* GetBuffer() const { return buffer; }
    uint32_t GetBufferSize() const { return bufferSize; }

private:
    int32_t Write(uint32_t index, const void* bytes, uint32_t size);
    const uint8_t* Read(const TrelmXRInputDeviceDefinition& definition, uint32_t index, int32_t type, uint32_t size) const;

    uint32_t featureCount = 0;
    dynamic_array<uint32_t> offsets;
    uint8_t* buffer = nullptr; // 16-byte aligned, kMemVR
    uint32_t bufferSize = 0;
};
