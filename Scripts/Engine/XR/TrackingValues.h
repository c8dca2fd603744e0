#pragma once
// The XR trackables' values (TrelmEngine.Experimental.XR): identifiers with their equality, hash
// and text form, tracking states and kinds, planes, reference points and ray hits. The planes',
// points' and hits' layouts are what the native XR kinds write and pass through unchanged.
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine::Experimental::XR
{
// The hash of an unsigned 64-bit value: its low half XOR its high half.
inline int32_t HashOf(uint64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) ^ static_cast<uint32_t>(value >> 32)); }

struct TrackableId
{
    TARNIX_VALUE_TYPE(TrackableId)
    uint64_t m_SubId1;
    uint64_t m_SubId2;

    // Both halves 0; set by the type initialiser.
    static TrackableId s_InvalidId;
    static void Cctor();
    static TrackableId GetInvalidId();

    bool Equals(const TrackableId& other) const { return m_SubId1 == other.m_SubId1 && m_SubId2 == other.m_SubId2; }
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const { return HashOf(m_SubId1) ^ HashOf(m_SubId2); }
    // Each half as 16 upper-case hexadecimal digits, joined by '-' (first half first).
    Tarnix::String* ToString() const;
    static bool op_Equality(TrackableId a, TrackableId b) { return a.Equals(b); }
    static bool op_Inequality(TrackableId a, TrackableId b) { return !a.Equals(b); }
};

enum class TrackingState : int32_t
{
};
TARNIX_ENUM(TrackingState)

enum class TrackableType : int32_t
{
};
TARNIX_ENUM(TrackableType)

enum class PlaneAlignment : int32_t
{
};
TARNIX_ENUM(PlaneAlignment)

// The native plane kind's record: the number of the subsystem that reported it first.
struct BoundedPlane
{
    TARNIX_VALUE_TYPE(BoundedPlane)
    int32_t m_SubsystemNumber;
    TrackableId m_InstanceId;
    TrackableId m_SubsumedById;
    Placement m_Pose;
    Vector3 m_Center;
    Vector2 m_Size;
    PlaneAlignment m_Alignment;
};

struct ReferencePoint
{
    TARNIX_VALUE_TYPE(ReferencePoint)
    TrackableId m_Id;
    TrackingState m_TrackingState;
    Placement m_Pose;
};

struct XRRaycastHit
{
    TARNIX_VALUE_TYPE(XRRaycastHit)
    TrackableId m_TrackableId;
    Placement m_Pose;
    float m_Distance;
    TrackableType m_HitType;
};

void RegisterTrackingValues(Tarnix::Image* module);
} // namespace TrelmEngine::Experimental::XR
