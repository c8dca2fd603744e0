#pragma once
// The 3-D physics module's value types: the scene handle queries run against, the trigger rule
// of a query and the hit record the engine writes. Hits cross to the engine by address, so their
// field order and widths are binding. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace TrelmEngine
{
class Collider;

enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};
TARNIX_ENUM(QueryTriggerInteraction)

struct RaycastHit
{
    TARNIX_VALUE_TYPE(RaycastHit)
    Vector3 m_Point;
    Vector3 m_Normal;
    uint32_t m_FaceID;
    float m_Distance;
    Vector2 m_UV;
    // Instance ID of the hit collider; 0: none.
    int32_t m_Collider;

    Vector3 GetPoint() const { return m_Point; }
    Vector3 GetNormal() const { return m_Normal; }
    float GetDistance() const { return m_Distance; }
    // The live Collider (or subclass) the ID names; null when it is gone or names anything else.
    Collider* GetCollider() const;
};
static_assert(sizeof(RaycastHit) == 44 && offsetof(RaycastHit, m_Distance) == 28 && offsetof(RaycastHit, m_Collider) == 40);

struct PhysicsScene
{
    TARNIX_VALUE_TYPE(PhysicsScene)
    int32_t m_Handle;

    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    int32_t GetHashCode() const { return m_Handle; }
    bool Equals(const PhysicsScene& other) const { return m_Handle == other.m_Handle; }
    // Only a boxed PhysicsScene with the same handle.
    bool Equals(Tarnix::Object* other) const;
    Tarnix::String* ToString() const;

    // A direction no longer than the smallest positive float is answered here: false, a zeroed
    // hit, 0 hits. Otherwise the test and nearest-hit casts go along the unit direction, while
    // the array cast takes the normalised direction, zero when its length is at most 1e-5.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction) const;
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                 QueryTriggerInteraction queryTriggerInteraction) const;
    int32_t Raycast(Vector3 origin, Vector3 direction, Tarnix::ArrayOf<RaycastHit>* raycastHits, float maxDistance, int32_t layerMask,
                    QueryTriggerInteraction queryTriggerInteraction) const;
    // The all-hits cast (Physics.RaycastAll): an empty array for a degenerate direction.
    Tarnix::ArrayOf<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                            QueryTriggerInteraction queryTriggerInteraction) const;
};
static_assert(sizeof(PhysicsScene) == 4);

void RegisterPhysicsValues(Tarnix::Image* module);
} // namespace TrelmEngine
