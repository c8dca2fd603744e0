#pragma once
// The 2-D physics module's value types: the scene handle queries run against, the query filter
// (with the legacy mask-and-depth form and its consistency pass), the hit record, and the
// records of a collision message (their layouts only: the engine makes and fills them). Filters
// and hits cross to the engine by address, so their field order and widths are binding.
// Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/LayerMask.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstddef>
#include <cstdint>

namespace Tarnix
{
class Array;
class Image;
class String;
template<class T>
class ArrayOf;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class Collider2D;

enum class RigidbodyType2D : int32_t
{
    Dynamic = 0,
    Kinematic = 1,
};
TARNIX_ENUM(RigidbodyType2D)

struct ContactFilter2D
{
    TARNIX_VALUE_TYPE(ContactFilter2D)
    bool m_UseTriggers;
    bool m_UseLayerMask;
    bool m_UseDepth;
    bool m_UseOutsideDepth;
    bool m_UseNormalAngle;
    bool m_UseOutsideNormalAngle;
    LayerMask m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    float m_MinNormalAngle;
    float m_MaxNormalAngle;

    // The float nearest to 359.9999: an angle of 360 would wrap to 0.
    static constexpr float kMaximumNormalAngle = 359.9999f;

    // Infinite or NaN depths become the lowest and highest finite floats, angles are kept in
    // [0, kMaximumNormalAngle] (a NaN minimum 0, a NaN maximum the top), each range ordered.
    void Sanitize();
    void SetLayerMask(LayerMask layerMask);
    // Then Sanitize.
    void SetDepth(float minDepth, float maxDepth);
    // The filter of the mask-and-depth overloads: layer and depth switches on, triggers as the
    // project's query setting reads now, sanitised.
    static ContactFilter2D FilterFromLayerMaskAndDepth(int32_t layerMask, float minDepth, float maxDepth);
};
static_assert(sizeof(ContactFilter2D) == 28 && offsetof(ContactFilter2D, m_LayerMask) == 8 && offsetof(ContactFilter2D, m_MaxNormalAngle) == 24);

struct RaycastHit2D
{
    TARNIX_VALUE_TYPE(RaycastHit2D)
    Vector2 centroid;
    Vector2 point;
    Vector2 normal;
    float distance;
    float fraction;
    // Instance ID of the hit collider; 0: none.
    int32_t collider;

    Vector2 GetPoint() const { return point; }
    Vector2 GetNormal() const { return normal; }
    float GetDistance() const { return distance; }
    // The live Collider2D the ID names; null when it is gone or names anything else.
    Collider2D* GetCollider() const;
    // The collider is not null (engine-object inequality).
    static bool op_Implicit(RaycastHit2D hit);
};
static_assert(sizeof(RaycastHit2D) == 36 && offsetof(RaycastHit2D, collider) == 32);

struct PhysicsScene2D
{
    TARNIX_VALUE_TYPE(PhysicsScene2D)
    int32_t m_Handle;

    int32_t GetHashCode() const { return m_Handle; }
    bool Equals(const PhysicsScene2D& other) const { return m_Handle == other.m_Handle; }
    // Only a boxed PhysicsScene2D with the same handle.
    bool Equals(Tarnix::Object* other) const;
    Tarnix::String* ToString() const;

    // A caller's filter goes to the engine as it is, without the consistency pass.
    RaycastHit2D Linecast(Vector2 start, Vector2 end, ContactFilter2D contactFilter) const;
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask) const;
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter) const;
    int32_t Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter, Tarnix::ArrayOf<RaycastHit2D>* results) const;
    int32_t Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter, Tarnix::List<RaycastHit2D>* results) const;
    Collider2D* OverlapPoint(Vector2 point, ContactFilter2D contactFilter) const;
    int32_t OverlapPoint(Vector2 point, ContactFilter2D contactFilter, Tarnix::ArrayOf<Collider2D*>* results) const;
    int32_t GetRayIntersection(Ray ray, float distance, Tarnix::ArrayOf<RaycastHit2D>* results, int32_t layerMask) const;
};
static_assert(sizeof(PhysicsScene2D) == 4);

// A collision message's contact, as the engine writes it.
struct ContactPoint2D
{
    TARNIX_VALUE_TYPE(ContactPoint2D)
    Vector2 m_Point;
    Vector2 m_Normal;
    Vector2 m_RelativeVelocity;
    float m_Separation;
    float m_NormalImpulse;
    float m_TangentImpulse;
    int32_t m_Collider;
    int32_t m_OtherCollider;
    int32_t m_Rigidbody;
    int32_t m_OtherRigidbody;
    int32_t m_Enabled;
};
static_assert(sizeof(ContactPoint2D) == 56);

// A collision message's argument, as the engine makes it.
class Collision2D : public Tarnix::Object
{
    TARNIX_CLASS(Collision2D, Tarnix::Object)
public:
    int32_t m_Collider;
    int32_t m_OtherCollider;
    int32_t m_Rigidbody;
    int32_t m_OtherRigidbody;
    Vector2 m_RelativeVelocity;
    int32_t m_Enabled;
    int32_t m_ContactCount;
    // Contact arrays (ContactPoint2D[]).
    Tarnix::Array* m_ReusedContacts;
    Tarnix::Array* m_LegacyContacts;
};

void RegisterPhysics2DValues(Tarnix::Image* module);
} // namespace TrelmEngine
