/*
 * Fills the physics table with calls on the engine's own colliders, rigid bodies and line cast.
 * Installing it hands over the address of one constant table, after which the wrappers in the
 * Physics namespace end up in the functions below. These use their object or component without a
 * null check, since the wrappers test it first.
 */
#include "Scripts/Kits/Targeting/TargetingPhysicsBinding.h"

#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Physics/Physics.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Kits/Targeting/TargetingPhysics.h"

namespace Targeting
{
namespace
{
namespace TE = TrelmEngine;

// Turns a component that op_Implicit answers false for into a plain null, so that callers such as
// RequireRigidbody can compare with nullptr.
template<class T>
TE::Component* Live(TE::GameObject* object)
{
    T* component = object->GetComponent<T>();
    return TE::Object::op_Implicit(component) ? component : nullptr;
}

TE::Collider* AsCollider(TE::Component* component)
{
    return static_cast<TE::Collider*>(component);
}

ColliderShape ShapeOf(TE::Component* collider)
{
    if (TE::SoftCast<TE::CapsuleCollider>(collider) != nullptr)
        return ColliderShape::Capsule;
    if (TE::SoftCast<TE::BoxCollider>(collider) != nullptr)
        return ColliderShape::Box;
    if (TE::SoftCast<TE::SphereCollider>(collider) != nullptr)
        return ColliderShape::Sphere;
    return ColliderShape::Other;
}

TE::Component* AddCollider(TE::GameObject* object, ColliderShape shape)
{
    switch (shape)
    {
        case ColliderShape::Capsule: return object->AddComponent<TE::CapsuleCollider>();
        case ColliderShape::Box: return object->AddComponent<TE::BoxCollider>();
        case ColliderShape::Sphere: return object->AddComponent<TE::SphereCollider>();
        // Other names no collider class that could be added, so nothing is made and the caller
        // gets null.
        case ColliderShape::Other: break;
    }
    return nullptr;
}

TE::Transform* CollisionOther(Tarnix::Object* argument)
{
    TE::Collision* collision = TE::SoftCast<TE::Collision>(argument);
    return collision != nullptr ? collision->GetTransform() : nullptr;
}

// The entries are matched to PhysicsCalls by position alone. Several share a signature, such as
// isTrigger and isSleeping, so a swapped pair would still compile. The size setters cast without
// checking: a radius may only be set on a collider for which ShapeOf answers Sphere, and likewise
// for box and capsule.
const PhysicsCalls kCalls = {
    &Live<TE::Collider>,
    &ShapeOf,
    &AddCollider,
    [](TE::Component* collider) { return AsCollider(collider)->GetIsTrigger(); },
    [](TE::Component* collider, bool trigger) { AsCollider(collider)->SetIsTrigger(trigger); },
    [](TE::Component* collider, float radius) { static_cast<TE::SphereCollider*>(collider)->SetRadius(radius); },
    [](TE::Component* collider, const TE::Vector3& size) { static_cast<TE::BoxCollider*>(collider)->SetSize(size); },
    [](TE::Component* collider, float radius, float height) {
        auto* capsule = static_cast<TE::CapsuleCollider*>(collider);
        capsule->SetRadius(radius);
        capsule->SetHeight(height);
    },
    &Live<TE::Rigidbody>,
    [](TE::GameObject* object) -> TE::Component* { return object->AddComponent<TE::Rigidbody>(); },
    [](TE::Component* body, bool kinematic) { static_cast<TE::Rigidbody*>(body)->SetIsKinematic(kinematic); },
    [](TE::Component* body) { return static_cast<TE::Rigidbody*>(body)->IsSleeping(); },
    &CollisionOther,
    [](const TE::Vector3& from, const TE::Vector3& to, int32_t layerMask) { return TE::Physics::Linecast(from, to, layerMask); },
};
} // namespace

void InstallTargetingPhysicsBinding()
{
    SetPhysicsCalls(&kCalls);
}
} // namespace Targeting
