#pragma once
// The binding tests' stand-ins of the 2-D physics module's script classes (the module's own
// image is the script API's, not yet built): RaycastHit2D, ContactPoint2D and Collision2D in
// "TrelmEngine.Physics2DModule.dll", with the layouts the bindings write.

#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>
#include <vector>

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

// Game.ContactScript: a behaviour script that keeps what its 2-D messages bring.
class ContactScript : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ContactScript, TrelmEngine::MonoBehaviour)
public:
    void OnCollisionEnter2D(Collision2D* collision);
    void OnTriggerEnter2D(TrelmEngine::Behaviour* other);

    struct Received
    {
        int32_t collider;
        int32_t otherCollider;
        int32_t contactCount;
        float normalY; // of the first contact point
    };
    static inline std::vector<Received> s_Collisions;
    // The other collider's instance ID of each trigger message; 0 for a null argument.
    static inline std::vector<int32_t> s_Triggers;
};

void RegisterPhysics2DTestScripts();
} // namespace Physics2DTest
