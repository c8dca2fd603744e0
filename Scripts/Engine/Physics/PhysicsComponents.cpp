/*
 * Forwards the script-side physics methods to the engine and registers their classes with a script
 * image. A component method hands its receiver and arguments to the static call site that names
 * the matching engine method; getters of vectors, bounds and rotations go through Read, which
 * turns a by-address result into a returned value. Collision works differently: it answers from
 * its own fields and picks either its body or its collider to stand for the other side.
 * RegisterPhysicsComponents has to run before RegisterColliderRaycast, which adds one more method
 * to the Collider class registered there.
 */
#include "Scripts/Engine/Physics/PhysicsComponents.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"

namespace TrelmEngine
{
namespace PhysicsComponentCalls
{
using Tarnix::InternalCallSite;

// The template signature and the string describe the same call and must be changed together. The
// receiver comes first in the C++ signature but is absent from the string's parameter list;
// System.Boolean pairs with bool and System.Single with float. The compiler can't compare the two,
// so a mismatch would go unnoticed at build time.
InternalCallSite<bool(Collider*)> s_GetEnabled("TrelmEngine.Collider::get_enabled()");
InternalCallSite<void(Collider*, bool)> s_SetEnabled("TrelmEngine.Collider::set_enabled(System.Boolean)");
InternalCallSite<bool(Collider*)> s_GetIsTrigger("TrelmEngine.Collider::get_isTrigger()");
InternalCallSite<void(Collider*, bool)> s_SetIsTrigger("TrelmEngine.Collider::set_isTrigger(System.Boolean)");
// An _Injected entry takes its structs by address. A getter of this kind therefore returns void
// and writes to a trailing pointer, which is the shape Read expects.
InternalCallSite<void(Collider*, Bounds*)> s_GetBounds("TrelmEngine.Collider::get_bounds_Injected(TrelmEngine.Bounds&)");
InternalCallSite<void(Collider*, PhysicMaterial*)> s_SetSharedMaterial("TrelmEngine.Collider::set_sharedMaterial(TrelmEngine.PhysicMaterial)");
// The hit flag is an output here as well, so the call returns void and gives its answer through
// the last two pointers.
InternalCallSite<void(Collider*, const Ray*, float, bool*, RaycastHit*)> s_Raycast(
    "TrelmEngine.Collider::Raycast_Injected(TrelmEngine.Ray&,System.Single,System.Boolean&,TrelmEngine.RaycastHit&)");
InternalCallSite<void(BoxCollider*, Vector3*)> s_GetCenter("TrelmEngine.BoxCollider::get_center_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(BoxCollider*, const Vector3*)> s_SetCenter("TrelmEngine.BoxCollider::set_center_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(BoxCollider*, Vector3*)> s_GetSize("TrelmEngine.BoxCollider::get_size_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(BoxCollider*, const Vector3*)> s_SetSize("TrelmEngine.BoxCollider::set_size_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(SphereCollider*, float)> s_SetSphereRadius("TrelmEngine.SphereCollider::set_radius(System.Single)");
// Sphere and capsule radii need separate sites although the signatures look alike: the string
// names the declaring class, and the receiver type follows it.
InternalCallSite<void(CapsuleCollider*, float)> s_SetCapsuleRadius("TrelmEngine.CapsuleCollider::set_radius(System.Single)");
InternalCallSite<void(CapsuleCollider*, float)> s_SetCapsuleHeight("TrelmEngine.CapsuleCollider::set_height(System.Single)");
InternalCallSite<void(Rigidbody*, Vector3*)> s_GetVelocity("TrelmEngine.Rigidbody::get_velocity_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Rigidbody*, const Vector3*)> s_SetVelocity("TrelmEngine.Rigidbody::set_velocity_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Rigidbody*, Vector3*)> s_GetAngularVelocity("TrelmEngine.Rigidbody::get_angularVelocity_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Rigidbody*, const Vector3*)> s_SetAngularVelocity("TrelmEngine.Rigidbody::set_angularVelocity_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Rigidbody*, bool)> s_SetUseGravity("TrelmEngine.Rigidbody::set_useGravity(System.Boolean)");
InternalCallSite<void(Rigidbody*, bool)> s_SetIsKinematic("TrelmEngine.Rigidbody::set_isKinematic(System.Boolean)");
InternalCallSite<void(Rigidbody*, const Vector3*)> s_SetCenterOfMass("TrelmEngine.Rigidbody::set_centerOfMass_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Rigidbody*, Vector3*)> s_GetPosition("TrelmEngine.Rigidbody::get_position_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Rigidbody*, const Vector3*)> s_SetPosition("TrelmEngine.Rigidbody::set_position_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Rigidbody*, Quaternion*)> s_GetRotation("TrelmEngine.Rigidbody::get_rotation_Injected(TrelmEngine.Quaternion&)");
InternalCallSite<void(Rigidbody*, const Quaternion*)> s_SetRotation("TrelmEngine.Rigidbody::set_rotation_Injected(TrelmEngine.Quaternion&)");
InternalCallSite<void(Rigidbody*, const Vector3*)> s_MovePosition("TrelmEngine.Rigidbody::MovePosition_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Rigidbody*, const Quaternion*)> s_MoveRotation("TrelmEngine.Rigidbody::MoveRotation_Injected(TrelmEngine.Quaternion&)");
InternalCallSite<bool(Rigidbody*)> s_IsSleeping("TrelmEngine.Rigidbody::IsSleeping()");
InternalCallSite<Mesh*(MeshCollider*)> s_GetSharedMesh("TrelmEngine.MeshCollider::get_sharedMesh()");
InternalCallSite<void(MeshCollider*, Mesh*)> s_SetSharedMesh("TrelmEngine.MeshCollider::set_sharedMesh(TrelmEngine.Mesh)");
InternalCallSite<void(MeshCollider*, bool)> s_SetConvex("TrelmEngine.MeshCollider::set_convex(System.Boolean)");
InternalCallSite<int32_t(CharacterController*, const Vector3*)> s_Move("TrelmEngine.CharacterController::Move_Injected(TrelmEngine.Vector3&)");
// Named apart from s_GetVelocity because the Rigidbody site in this namespace already has that
// name.
InternalCallSite<void(CharacterController*, Vector3*)> s_GetControllerVelocity(
    "TrelmEngine.CharacterController::get_velocity_Injected(TrelmEngine.Vector3&)");

// A getter's value through its by-reference call, zero-filled first.
template<class V, class Self>
V Read(InternalCallSite<void(Self*, V*)>& call, Self* self)
{
    // Starting from zero keeps the result defined even if the call writes nothing. V and Self are
    // deduced from the call site, and Self from the receiver too, so the receiver's static type
    // must be exactly the site's: with s_GetBounds, V is Bounds and Self is Collider, and a
    // BoxCollider* argument would not compile.
    V value{};
    call(self, &value);
    return value;
}
} // namespace PhysicsComponentCalls

// Qualified: a using-directive here would meet other files' call sites when files are compiled together.
namespace Calls3D = PhysicsComponentCalls;

bool Collider::GetEnabled() { return Calls3D::s_GetEnabled(this); }
void Collider::SetEnabled(bool value) { Calls3D::s_SetEnabled(this, value); }
bool Collider::GetIsTrigger() { return Calls3D::s_GetIsTrigger(this); }
void Collider::SetIsTrigger(bool value) { Calls3D::s_SetIsTrigger(this, value); }
Bounds Collider::GetBounds() { return Calls3D::Read(Calls3D::s_GetBounds, this); }
void Collider::SetSharedMaterial(PhysicMaterial* material) { Calls3D::s_SetSharedMaterial(this, material); }

// The ray is taken by value, so the address passed on is that of this call's own copy and the
// caller's ray can't be changed through it.
bool Collider::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    bool hit = false;
    // The engine writes to a local record, not to the caller's. On a miss that the engine leaves
    // unwritten, the caller still gets zeros and not the data of an earlier hit.
    RaycastHit record{};
    // The engine's argument order differs from this method's: the distance comes second, ahead of
    // both outputs, while hitInfo comes before maxDistance in the script signature.
    Calls3D::s_Raycast(this, &ray, maxDistance, &hit, &record);
    // Copied whether or not there was a hit, so hitInfo is overwritten on each return; callers
    // must go by the returned flag and not by the record's contents.
    hitInfo = record;
    return hit;
}

Vector3 BoxCollider::GetCenter() { return Calls3D::Read(Calls3D::s_GetCenter, this); }
// The setters of structs pass the address of their by-value parameter. That address is good only
// until the method returns, so the call has to read the value before then.
void BoxCollider::SetCenter(Vector3 value) { Calls3D::s_SetCenter(this, &value); }
Vector3 BoxCollider::GetSize() { return Calls3D::Read(Calls3D::s_GetSize, this); }
void BoxCollider::SetSize(Vector3 value) { Calls3D::s_SetSize(this, &value); }
void SphereCollider::SetRadius(float value) { Calls3D::s_SetSphereRadius(this, value); }
void CapsuleCollider::SetRadius(float value) { Calls3D::s_SetCapsuleRadius(this, value); }
void CapsuleCollider::SetHeight(float value) { Calls3D::s_SetCapsuleHeight(this, value); }

Vector3 Rigidbody::GetVelocity() { return Calls3D::Read(Calls3D::s_GetVelocity, this); }
void Rigidbody::SetVelocity(Vector3 value) { Calls3D::s_SetVelocity(this, &value); }
Vector3 Rigidbody::GetAngularVelocity() { return Calls3D::Read(Calls3D::s_GetAngularVelocity, this); }
void Rigidbody::SetAngularVelocity(Vector3 value) { Calls3D::s_SetAngularVelocity(this, &value); }
void Rigidbody::SetUseGravity(bool value) { Calls3D::s_SetUseGravity(this, value); }
void Rigidbody::SetIsKinematic(bool value) { Calls3D::s_SetIsKinematic(this, value); }
void Rigidbody::SetCenterOfMass(Vector3 value) { Calls3D::s_SetCenterOfMass(this, &value); }
Vector3 Rigidbody::GetPosition() { return Calls3D::Read(Calls3D::s_GetPosition, this); }
void Rigidbody::SetPosition(Vector3 value) { Calls3D::s_SetPosition(this, &value); }
Quaternion Rigidbody::GetRotation() { return Calls3D::Read(Calls3D::s_GetRotation, this); }
void Rigidbody::SetRotation(Quaternion value) { Calls3D::s_SetRotation(this, &value); }
// The two moves have engine entries of their own and are not shorthands for SetPosition and
// SetRotation; don't fold them together.
void Rigidbody::MovePosition(Vector3 position) { Calls3D::s_MovePosition(this, &position); }
void Rigidbody::MoveRotation(Quaternion rotation) { Calls3D::s_MoveRotation(this, &rotation); }
bool Rigidbody::IsSleeping() { return Calls3D::s_IsSleeping(this); }

Mesh* MeshCollider::GetSharedMesh() { return Calls3D::s_GetSharedMesh(this); }
void MeshCollider::SetSharedMesh(Mesh* mesh) { Calls3D::s_SetSharedMesh(this, mesh); }
void MeshCollider::SetConvex(bool value) { Calls3D::s_SetConvex(this, value); }
// The engine's flags are returned unchanged. They are bits and can combine: 5 means contact at the
// sides (1) and below (4).
int32_t CharacterController::Move(Vector3 motion) { return Calls3D::s_Move(this, &motion); }
Vector3 CharacterController::GetVelocity() { return Calls3D::Read(Calls3D::s_GetControllerVelocity, this); }

namespace
{
// The component a collision names itself by: the body when it is alive, else the collider.
Component* CollisionOwner(const Collision& collision)
{
    // The engine-object comparison treats a destroyed body as null even though its pointer is
    // still set, which a plain pointer test would miss; the choice then falls to the collider.
    // Both casts are needed because Rigidbody* and Collider* have no common type that the
    // conditional operator would find by itself.
    Component* chosen = Object::op_Inequality(collision.m_Rigidbody, nullptr) ? static_cast<Component*>(collision.m_Rigidbody)
                                                                               : static_cast<Component*>(collision.m_Collider);
    // Reached with null only when the body is null or destroyed and the collider pointer is null.
    // This is a plain pointer test, unlike the one above, and it keeps the two callers from
    // calling a method through a null pointer.
    if (chosen == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    return chosen;
}
} // namespace

// Both getters go through the same choice, so the transform and the game object come from the same
// component as long as the body's state doesn't change between the calls.
Transform* Collision::GetTransform() { return CollisionOwner(*this)->GetTransform(); }
GameObject* Collision::GetGameObject() { return CollisionOwner(*this)->GetGameObject(); }

ContactPoint Collision::GetContact(int32_t index) const
{
    // The reused array wins whenever it is set; the other one is consulted only when it is null.
    // m_ContactCount applies to whichever is chosen.
    Tarnix::Array* contacts = m_ReusedContacts != nullptr ? m_ReusedContacts : m_LegacyContacts;
    // The null test has to come first, since the last test reads the array's length. Both upper
    // limits matter: with a count of 3 in an array of 16, index 3 has a slot but is not one of
    // this collision's contacts, and with a count of 3 in an array of 2, index 2 would read past
    // the end. Each case gives a zeroed point and raises nothing.
    if (contacts == nullptr || index < 0 || index >= m_ContactCount || index >= contacts->GetLength())
        return ContactPoint{};
    // The element size passed must match the array's layout; ContactPoint is held at 36 bytes by a
    // static_assert, which puts index 2 at 72 bytes past the first element. The point is returned
    // as a copy, so later writes to the array don't alter what the caller holds.
    return *static_cast<const ContactPoint*>(contacts->GetElementAddress(index, int32_t(sizeof(ContactPoint))));
}

// Classes are registered after those here that they derive from or name: PhysicMaterial before
// Collider, Collider before its shapes, and Rigidbody, Collider and ContactPoint before Collision.
// Keep that order when adding one. The strings are the names scripts see, and each must stay
// paired with the right member pointer.
void RegisterPhysicsComponents(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Used for the classes that nothing here derives from. Collider is registered without it
    // because the shapes and the character controller extend it.
    constexpr uint32_t kSealed = TypeAttributes::Public | TypeAttributes::Sealed;
    // It has no methods, yet it needs a class of its own because set_sharedMaterial takes one as
    // its parameter.
    ClassBuilder<PhysicMaterial>(module, "TrelmEngine", "PhysicMaterial", kSealed);
    // Raycast is left out of this list on purpose, as its signature names RaycastHit;
    // RegisterColliderRaycast adds it. kAccessor goes with the get_ and set_ names, while ordinary
    // methods such as MovePosition or GetContact are registered without it.
    ClassBuilder<Collider>(module, "TrelmEngine", "Collider")
        .Method("get_enabled", &Collider::GetEnabled, kAccessor)
        .Method("set_enabled", &Collider::SetEnabled, kAccessor)
        .Method("get_isTrigger", &Collider::GetIsTrigger, kAccessor)
        .Method("set_isTrigger", &Collider::SetIsTrigger, kAccessor)
        .Method("get_bounds", &Collider::GetBounds, kAccessor)
        .Method("set_sharedMaterial", &Collider::SetSharedMaterial, kAccessor);
    ClassBuilder<BoxCollider>(module, "TrelmEngine", "BoxCollider", kSealed)
        .Method("get_center", &BoxCollider::GetCenter, kAccessor)
        .Method("set_center", &BoxCollider::SetCenter, kAccessor)
        .Method("get_size", &BoxCollider::GetSize, kAccessor)
        .Method("set_size", &BoxCollider::SetSize, kAccessor);
    ClassBuilder<SphereCollider>(module, "TrelmEngine", "SphereCollider", kSealed)
        .Method("set_radius", &SphereCollider::SetRadius, kAccessor);
    ClassBuilder<Rigidbody>(module, "TrelmEngine", "Rigidbody", kSealed)
        .Method("get_velocity", &Rigidbody::GetVelocity, kAccessor)
        .Method("set_velocity", &Rigidbody::SetVelocity, kAccessor)
        .Method("get_angularVelocity", &Rigidbody::GetAngularVelocity, kAccessor)
        .Method("set_angularVelocity", &Rigidbody::SetAngularVelocity, kAccessor)
        .Method("set_useGravity", &Rigidbody::SetUseGravity, kAccessor)
        .Method("set_isKinematic", &Rigidbody::SetIsKinematic, kAccessor)
        .Method("set_centerOfMass", &Rigidbody::SetCenterOfMass, kAccessor)
        .Method("get_position", &Rigidbody::GetPosition, kAccessor)
        .Method("set_position", &Rigidbody::SetPosition, kAccessor)
        .Method("get_rotation", &Rigidbody::GetRotation, kAccessor)
        .Method("set_rotation", &Rigidbody::SetRotation, kAccessor)
        .Method("MovePosition", &Rigidbody::MovePosition)
        .Method("MoveRotation", &Rigidbody::MoveRotation)
        .Method("IsSleeping", &Rigidbody::IsSleeping);
    // Registered as a value type, so arrays hold the points inline, as GetContact's address
    // arithmetic needs. The two colliders are kept as integer instance IDs, so a point holds no
    // object references.
    ClassBuilder<ContactPoint>(module, "TrelmEngine", "ContactPoint", kValueType)
        .Field("m_Point", &ContactPoint::m_Point, FieldAttributes::Private)
        .Field("m_Normal", &ContactPoint::m_Normal, FieldAttributes::Private)
        .Field("m_ThisColliderInstanceID", &ContactPoint::m_ThisColliderInstanceID, FieldAttributes::Private)
        .Field("m_OtherColliderInstanceID", &ContactPoint::m_OtherColliderInstanceID, FieldAttributes::Private)
        .Field("m_Separation", &ContactPoint::m_Separation, FieldAttributes::Private);
    // The contact arrays use FieldAs because their C++ type, Tarnix::Array*, doesn't say what the
    // elements are; the ContactPoint array type is given explicitly. The other fields get their
    // type from the member pointer.
    ClassBuilder<Collision>(module, "TrelmEngine", "Collision", TypeAttributes::Public)
        .Field("m_Impulse", &Collision::m_Impulse, FieldAttributes::Private)
        .Field("m_RelativeVelocity", &Collision::m_RelativeVelocity, FieldAttributes::Private)
        .Field("m_Rigidbody", &Collision::m_Rigidbody, FieldAttributes::Private)
        .Field("m_Collider", &Collision::m_Collider, FieldAttributes::Private)
        .Field("m_ContactCount", &Collision::m_ContactCount, FieldAttributes::Private)
        .FieldAs("m_ReusedContacts", &Collision::m_ReusedContacts, GetClassType(ArrayOf<ContactPoint>::StaticClass()))
        .FieldAs("m_LegacyContacts", &Collision::m_LegacyContacts, GetClassType(ArrayOf<ContactPoint>::StaticClass()))
        .Method("get_impulse", &Collision::GetImpulse, kAccessor)
        .Method("get_relativeVelocity", &Collision::GetRelativeVelocity, kAccessor)
        .Method("get_rigidbody", &Collision::GetRigidbody, kAccessor)
        .Method("get_collider", &Collision::GetCollider, kAccessor)
        .Method("get_transform", &Collision::GetTransform, kAccessor)
        .Method("get_gameObject", &Collision::GetGameObject, kAccessor)
        .Method("get_contactCount", &Collision::GetContactCount, kAccessor)
        .Method("GetContact", &Collision::GetContact);
    ClassBuilder<CapsuleCollider>(module, "TrelmEngine", "CapsuleCollider", kSealed)
        .Method("set_radius", &CapsuleCollider::SetRadius, kAccessor)
        .Method("set_height", &CapsuleCollider::SetHeight, kAccessor);
    ClassBuilder<MeshCollider>(module, "TrelmEngine", "MeshCollider", kSealed)
        .Method("get_sharedMesh", &MeshCollider::GetSharedMesh, kAccessor)
        .Method("set_sharedMesh", &MeshCollider::SetSharedMesh, kAccessor)
        .Method("set_convex", &MeshCollider::SetConvex, kAccessor);
    ClassBuilder<CharacterController>(module, "TrelmEngine", "CharacterController", kSealed)
        .Method("Move", &CharacterController::Move)
        .Method("get_velocity", &CharacterController::GetVelocity, kAccessor);
}

// Kept apart from the main registration so that the caller can run it later, after both Collider
// and RaycastHit exist.
void RegisterColliderRaycast()
{
    // Extend reopens the existing class and doesn't declare a second one. Out(1) marks hitInfo as
    // the output parameter, counting from zero: ray is 0, hitInfo 1, maxDistance 2. Reordering
    // Raycast's parameters means changing this index.
    Tarnix::ClassBuilder<Collider>::Extend(Collider::StaticClass()).Method("Raycast", &Collider::Raycast).Out(1);
}
} // namespace TrelmEngine
