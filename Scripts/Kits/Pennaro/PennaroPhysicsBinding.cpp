/*
 * Connects the Pennaro kit to the engine's 3-D physics through three tables of function pointers,
 * for buttons, sprite colliders and UI casts. The kit handles colliders as plain components, and
 * the functions here cast them back to their real types. InstallPennaroPhysicsBinding hands the
 * tables over.
 */
#include "Scripts/Kits/Pennaro/PennaroPhysicsBinding.h"

#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Physics/Physics.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonPhysicsCalls.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteColliderCalls.h"
#include "Scripts/Kits/Pennaro/ui/UICastCalls.h"

namespace Pennaro
{
namespace
{
namespace TE = TrelmEngine;

// A live component of the object, or null (a destroyed one compares equal to null).
template<class T>
TE::Component* Live(TE::GameObject* object)
{
    T* component = object != nullptr ? object->GetComponent<T>() : nullptr;
    // A destroyed component can still be a non-null pointer, so the engine's own test decides, not
    // a pointer comparison.
    return TE::Object::op_Implicit(component) ? component : nullptr;
}

// The cast is unchecked: pass only a component that came from a box entry of these tables.
TE::BoxCollider* AsBox(TE::Component* component)
{
    return static_cast<TE::BoxCollider*>(component);
}

TE::MeshCollider* AsMeshCollider(TE::Component* component)
{
    return static_cast<TE::MeshCollider*>(component);
}

// Tests this one collider and writes distance only on a hit; after false it holds what the caller
// put there.
bool ColliderRaycast(TE::Component* collider, const TE::Ray& ray, float maxDistance, float* distance)
{
    TE::RaycastHit hit{};
    if (!static_cast<TE::Collider*>(collider)->Raycast(ray, hit, maxDistance))
        return false;
    *distance = hit.GetDistance();
    return true;
}

// Tests the whole scene within the layer mask and gives null when nothing is hit.
TE::Component* NearestCollider(const TE::Ray& ray, float maxDistance, int32_t layerMask)
{
    TE::RaycastHit hit{};
    if (!TE::Physics::Raycast(ray, hit, maxDistance, layerMask))
        return nullptr;
    return hit.GetCollider();
}

const ButtonPhysicsCalls kButtonCalls = {
    &Live<TE::Collider>,
    [](TE::GameObject* object) -> TE::Component* { return object->AddComponent<TE::BoxCollider>(); },
    [](TE::Component* box) { return AsBox(box)->GetSize(); },
    [](TE::Component* box, const TE::Vector3& size) { AsBox(box)->SetSize(size); },
    &ColliderRaycast,
    [](const TE::Ray& ray, float maxDistance, int32_t layerMask) { return TE::Physics::Raycast(ray, maxDistance, layerMask); },
};

// The entries are matched to the struct's members by position. The box and mesh getters share one
// signature, as do the two adders, so swapping them would still compile and give the wrong
// collider.
const SpriteColliderCalls kSpriteColliderCalls = {
    &Live<TE::BoxCollider>,
    [](TE::GameObject* object) -> TE::Component* { return object->AddComponent<TE::BoxCollider>(); },
    &Live<TE::MeshCollider>,
    [](TE::GameObject* object) -> TE::Component* { return object->AddComponent<TE::MeshCollider>(); },
    [](TE::GameObject* object) { return Live<TE::Collider>(object) != nullptr; },
    [](TE::Component* box, const TE::Vector3& centre, const TE::Vector3& size) {
        AsBox(box)->SetCenter(centre);
        AsBox(box)->SetSize(size);
    },
    [](TE::Component* meshCollider, TE::Mesh* mesh, bool convex) {
        // The convex flag first: the mesh is cooked once, in its final form.
        AsMeshCollider(meshCollider)->SetConvex(convex);
        AsMeshCollider(meshCollider)->SetSharedMesh(mesh);
    },
    &Live<TE::Rigidbody>,
    [](TE::Component* body, const TE::Vector3& centre) { static_cast<TE::Rigidbody*>(body)->SetCenterOfMass(centre); },
    [](TE::Component* box, TE::Vector3& centre, TE::Vector3& size) {
        centre = AsBox(box)->GetCenter();
        size = AsBox(box)->GetSize();
    },
    [](TE::Component* collider, TE::Object* material) {
        // The material arrives as a plain object and is cast to the physics type here, so the
        // kit's side need not name that type.
        static_cast<TE::Collider*>(collider)->SetSharedMaterial(TE::SoftCast<TE::PhysicMaterial>(material));
    },
    &Live<TE::Collider>,
    [](TE::Component* meshCollider, TE::Mesh* mesh) { AsMeshCollider(meshCollider)->SetSharedMesh(mesh); },
};

// The point test stays the engine's 2-D physics (the seam's own answer without a call).
const UICastCalls kUICastCalls = {
    &NearestCollider,
    nullptr,
};
} // namespace

// The tables are constants of static lifetime, so the pointers passed on stay valid for the whole
// run.
void InstallPennaroPhysicsBinding()
{
    SetButtonPhysicsCalls(&kButtonCalls);
    SetSpriteColliderCalls(&kSpriteColliderCalls);
    SetUICastCalls(&kUICastCalls);
}
} // namespace Pennaro
