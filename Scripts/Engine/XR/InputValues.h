#pragma once
// The XR input values (TrelmEngine.XR): the feature handles of input devices (bones, eyes, hands)
// with their equality and hash, feature usages, devices, and the node states the input tracking
// events carry. Bone, Eyes and Hand share one shape and rules but never equal one another.
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine::XR
{
// Bone, Eyes and Hand: a device identifier and a feature index.
template<int Which>
struct DeviceFeature
{
    using TarnixSelf = DeviceFeature;
    static Tarnix::Class* StaticClass() { return s_TarnixClass; }
    static inline Tarnix::Class* s_TarnixClass = nullptr;

    uint64_t m_DeviceId;
    uint32_t m_FeatureIndex;

    bool Equals(const DeviceFeature& other) const { return m_DeviceId == other.m_DeviceId && m_FeatureIndex == other.m_FeatureIndex; }
    bool Equals(Tarnix::Object* other) const;
    // (feature index << 1) XOR the device identifier's hash.
    int32_t GetHashCode() const;
    static bool op_Equality(DeviceFeature a, DeviceFeature b) { return a.Equals(b); }
    static bool op_Inequality(DeviceFeature a, DeviceFeature b) { return !a.Equals(b); }
};
typedef DeviceFeature<0> Bone;
typedef DeviceFeature<1> Eyes;
typedef DeviceFeature<2> Hand;

struct InputFeatureUsage
{
    TARNIX_VALUE_TYPE(InputFeatureUsage)
    Tarnix::String* m_Name;
    uint32_t m_InternalType;

    // Names by their text, then the types.
    bool Equals(const InputFeatureUsage& other) const;
    bool Equals(Tarnix::Object* other) const;
    // The name's hash XOR (type << 1); a null name raises NullReferenceException.
    int32_t GetHashCode() const;
    Tarnix::String* GetName() const { return m_Name; }
    static bool op_Equality(InputFeatureUsage a, InputFeatureUsage b) { return a.Equals(b); }
    static bool op_Inequality(InputFeatureUsage a, InputFeatureUsage b) { return !a.Equals(b); }
};

// The node type first, the tracked flag and the unique identifier last; native code writes the
// pose and motion between them.
struct XRNodeState
{
    TARNIX_VALUE_TYPE(XRNodeState)
    int32_t m_Type;
    int32_t m_AvailableFields;
    Vector3 m_Position;
    Quaternion m_Rotation;
    Vector3 m_Velocity;
    Vector3 m_AngularVelocity;
    Vector3 m_Acceleration;
    Vector3 m_AngularAcceleration;
    int32_t m_Tracked;
    uint64_t m_UniqueID;
};

struct InputDevice
{
    TARNIX_VALUE_TYPE(InputDevice)
    uint64_t m_DeviceId;
};

class InputDevices : public Tarnix::Object
{
    TARNIX_CLASS(InputDevices, Tarnix::Object)
};

void RegisterInputValues(Tarnix::Image* module);
} // namespace TrelmEngine::XR
