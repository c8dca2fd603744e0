#pragma once
// The binding tests' stand-ins of the 2-D physics module's script classes (the module's own
// image is the script API's, not yet built): RaycastHit2D, ContactPoint2D and Collision2D in
// "TrelmEngine.Physics2DModule.dll", with the layouts the bindings write.

#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>

namespace Tarnix
{
class Array;
}

namespace Physics2DTest
{
struct RaycastHit2D
{
    TARNIX_VALUE_TYPE(RaycastHit2D)
    TrelmEngine::Vector2 m_Centroid;
    TrelmEngine::Vector2 m_Point;
    TrelmEngine::Vector2 m_Normal;
    float m_Distance;
    float m_Fraction;
    int32_t m_Collider;
};
static_assert(sizeof(RaycastHit2D) == 36);

struct ContactPoint2D
{
    TARNIX_VALUE_TYPE(ContactPoint2D)
    TrelmEngine::Vector2 m_Point;
    TrelmEngine::Vector2 m_Normal;
    TrelmEngine::Vector2 m_RelativeVelocity;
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

class Collision2D : public Tarnix::Object
{
    TARNIX_CLASS(Collision2D, Tarnix::Object)
public:
    int32_t m_Collider;
    int32_t m_OtherCollider;
    int32_t m_Rigidbody;
    int32_t m_OtherRigidbody;
    TrelmEngine::Vector2 m_RelativeVelocity;
    int32_t m_Enabled;
    int32_t m_ContactCount;
    Tarnix::Array* m_ReusedContacts;
    Tarnix::Array* m_LegacyContacts;
};

void RegisterPhysics2DTestScripts();
} // namespace Physics2DTest
