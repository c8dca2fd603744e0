/*
 * Stores a device's feature values in one zeroed byte buffer, with an offset for each feature.
 * Build computes the layout from the definition and must run before any read or write succeeds.
 * Writers go by slot size alone, while the TryGet readers take the definition as well and also
 * require the matching feature type. The definition passed to a reader must therefore be the one
 * the state was built from, with its features in the same order.
 */
#include "Modules/XR/Subsystems/Input/XRInputDeviceState.h"

#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

namespace
{
    // Byte counts the block writers copy. They must fit the sizes GetFeatureTypeSize gives for
    // these types, or Write refuses the block when its feature is the last one.
    constexpr uint32_t kBoneSize = 32;
    constexpr uint32_t kHandSize = 104;
    constexpr uint32_t kEyesSize = 76;

    // A custom feature added without a size (AddFeature with type 0) holds the unset size: it
    // takes no bytes rather than 4 GB.
    uint32_t FeatureSize(const XRInputFeature& feature)
    {
        // A size of 128 is still used as it is; the unset 0xFFFFFFFF fails the comparison and
        // gives 0.
        if (feature.featureType == kTrelmXRInputFeatureTypeCustom)
            return feature.customSize <= kXRInputMaxCustomFeatureSize ? feature.customSize : 0;
        return GetFeatureTypeSize(feature.featureType);
    }

    // Binary features, custom ones of at most 3 bytes and unknown types stay packed.
    bool IsAligned(const XRInputFeature& feature)
    {
        if (feature.featureType == kTrelmXRInputFeatureTypeCustom)
            return FeatureSize(feature) > 3;
        // Relies on the numeric order of the types: every value from discrete states up to eyes is
        // aligned, while binary lies below that range.
        return feature.featureType >= kTrelmXRInputFeatureTypeDiscreteStates && feature.featureType <= kTrelmXRInputFeatureTypeEyes;
    }
}

XRInputDeviceState::XRInputDeviceState()
    : offsets(kMemVR)
{
}

XRInputDeviceState::~XRInputDeviceState()
{
    if (buffer != nullptr)
        TRELM_FREE(kMemVR, buffer);
}

// Allocates its own buffer, since the destructor frees it and a shared pointer would be freed
// twice. A state that was not built is copied without one.
XRInputDeviceState::XRInputDeviceState(const XRInputDeviceState& other)
    : featureCount(other.featureCount), offsets(other.offsets), bufferSize(other.bufferSize)
{
    if (other.buffer != nullptr)
    {
        buffer = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemVR, bufferSize != 0 ? bufferSize : 1, 16));
        memcpy(buffer, other.buffer, bufferSize);
    }
}

void XRInputDeviceState::Build(const TrelmXRInputDeviceDefinition& definition)
{
    // The layout is made once. A later call returns here, so features added after the first Build
    // get no slot.
    if (buffer != nullptr)
        return;
    featureCount = definition.GetFeatureCount();
    offsets.clear();
    offsets.reserve(featureCount);
    uint32_t offset = 0;
    for (const XRInputFeature& feature : definition.inputFeatures)
    {
        // Rounds up to a multiple of 4: 1 becomes 4, 9 becomes 12 and 8 stays 8. The gap this
        // leaves counts as part of the slot before it.
        if (IsAligned(feature))
            offset = (offset + 3u) & ~3u;
        offsets.push_back(offset);
        offset += FeatureSize(feature);
    }
    bufferSize = offset;
    // A device without features still gets a buffer: "built" is the buffer's presence.
    buffer = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemVR, bufferSize != 0 ? bufferSize : 1, 16));
    memset(buffer, 0, bufferSize != 0 ? bufferSize : 1);
}

// The distance to the next offset, padding included. A binary at 0 followed by a float at 4 has a
// slot of 4 bytes; as the last feature it has 1.
uint32_t XRInputDeviceState::SlotSize(uint32_t index) const
{
    if (index >= featureCount || index >= offsets.size())
        return 0;
    const uint32_t end = index + 1 < offsets.size() ? offsets[index + 1] : bufferSize;
    return end - offsets[index];
}

int32_t XRInputDeviceState::Write(uint32_t index, const void* bytes, uint32_t size)
{
    // A smaller value is accepted and the rest of the slot keeps its old bytes. The type is not
    // known here, so a float can be written into a padded binary slot.
    if (buffer == nullptr || index >= featureCount || SlotSize(index) < size)
        return 2;
    memcpy(buffer + offsets[index], bytes, size);
    return 0;
}

int32_t XRInputDeviceState::SetCustomValue(uint32_t index, const void* bytes, uint32_t size)
{
    // The size must equal the slot, not the size declared for the feature. A 6-byte feature at
    // offset 16 followed by an aligned one has a slot of 8 and takes only 8 bytes; as the last
    // feature it takes 6.
    if (buffer == nullptr || index >= featureCount || size != SlotSize(index) || (size != 0 && bytes == nullptr))
        return 1;
    if (size != 0)
        memcpy(buffer + offsets[index], bytes, size);
    return 0;
}

int32_t XRInputDeviceState::SetBinaryValue(uint32_t index, bool value)
{
    const uint8_t byte = value ? 1 : 0;
    // One byte is written even when padding makes the slot larger, and TryGetBinary reads back
    // just that byte.
    return Write(index, &byte, 1);
}

int32_t XRInputDeviceState::SetDiscreteStateValue(uint32_t index, uint32_t value)
{
    return Write(index, &value, sizeof(value));
}

int32_t XRInputDeviceState::SetAxis1DValue(uint32_t index, float value)
{
    return Write(index, &value, sizeof(value));
}

int32_t XRInputDeviceState::SetAxis2DValue(uint32_t index, float x, float y)
{
    // The array puts the components next to each other in the order the reader expects.
    const float values[2] = {x, y};
    return Write(index, values, sizeof(values));
}

int32_t XRInputDeviceState::SetAxis3DValue(uint32_t index, float x, float y, float z)
{
    const float values[3] = {x, y, z};
    return Write(index, values, sizeof(values));
}

int32_t XRInputDeviceState::SetRotationValue(uint32_t index, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    return Write(index, values, sizeof(values));
}

int32_t XRInputDeviceState::SetBoneValue(uint32_t index, const void* block)
{
    // Null is caught here because Write does not check its source pointer.
    return block != nullptr ? Write(index, block, kBoneSize) : 2;
}

int32_t XRInputDeviceState::SetHandValue(uint32_t index, const void* block)
{
    return block != nullptr ? Write(index, block, kHandSize) : 2;
}

int32_t XRInputDeviceState::SetEyesValue(uint32_t index, const void* block)
{
    return block != nullptr ? Write(index, block, kEyesSize) : 2;
}

const uint8_t* XRInputDeviceState::Read(const TrelmXRInputDeviceDefinition& definition, uint32_t index, int32_t type, uint32_t size) const
{
    // Both counts are needed: the definition may have gained features since Build, and those have
    // no offset.
    if (buffer == nullptr || index >= definition.GetFeatureCount() || index >= featureCount)
        return nullptr;
    // The type decides how the bytes are read, so a slot that is merely large enough is refused.
    // The size check still matters for slots smaller than the value.
    if (definition.inputFeatures[index].featureType != type || SlotSize(index) < size)
        return nullptr;
    return buffer + offsets[index];
}

bool XRInputDeviceState::TryGetBinary(const TrelmXRInputDeviceDefinition& definition, uint32_t index, bool& out) const
{
    // As in the other readers, out is left untouched when the slot is refused.
    const uint8_t* slot = Read(definition, index, kTrelmXRInputFeatureTypeBinary, 1);
    if (slot == nullptr)
        return false;
    out = *slot != 0;
    return true;
}

bool XRInputDeviceState::TryGetDiscreteState(const TrelmXRInputDeviceDefinition& definition, uint32_t index, uint32_t& out) const
{
    const uint8_t* slot = Read(definition, index, kTrelmXRInputFeatureTypeDiscreteStates, sizeof(out));
    if (slot == nullptr)
        return false;
    // Copying the bytes avoids reading the byte buffer through a pointer of another type.
    memcpy(&out, slot, sizeof(out));
    return true;
}

bool XRInputDeviceState::TryGetAxis1D(const TrelmXRInputDeviceDefinition& definition, uint32_t index, float& out) const
{
    const uint8_t* slot = Read(definition, index, kTrelmXRInputFeatureTypeAxis1D, sizeof(out));
    if (slot == nullptr)
        return false;
    memcpy(&out, slot, sizeof(out));
    return true;
}

bool XRInputDeviceState::TryGetAxis2D(const TrelmXRInputDeviceDefinition& definition, uint32_t index, Vector2f& out) const
{
    const uint8_t* slot = Read(definition, index, kTrelmXRInputFeatureTypeAxis2D, 8);
    if (slot == nullptr)
        return false;
    // Each component is copied on its own, so the stored form does not depend on how Vector2f lays
    // out its members.
    memcpy(&out.x, slot, 4);
    memcpy(&out.y, slot + 4, 4);
    return true;
}

bool XRInputDeviceState::TryGetAxis3D(const TrelmXRInputDeviceDefinition& definition, uint32_t index, Vector3f& out) const
{
    const uint8_t* slot = Read(definition, index, kTrelmXRInputFeatureTypeAxis3D, 12);
    if (slot == nullptr)
        return false;
    memcpy(&out.x, slot, 4);
    memcpy(&out.y, slot + 4, 4);
    memcpy(&out.z, slot + 8, 4);
    return true;
}

bool XRInputDeviceState::TryGetRotation(const TrelmXRInputDeviceDefinition& definition, uint32_t index, Quaternionf& out) const
{
    const uint8_t* slot = Read(definition, index, kTrelmXRInputFeatureTypeRotation, 16);
    if (slot == nullptr)
        return false;
    // The order x, y, z, w at bytes 0, 4, 8 and 12 must match the array in SetRotationValue.
    memcpy(&out.x, slot, 4);
    memcpy(&out.y, slot + 4, 4);
    memcpy(&out.z, slot + 8, 4);
    memcpy(&out.w, slot + 12, 4);
    return true;
}
