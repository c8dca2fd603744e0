/*
 * Connects the script members of the 2-D colliders and the rigid body to the engine through named
 * call sites, and registers the classes in the module image. A getter of a struct lends the engine
 * a zeroed local by way of Read, a setter lends it the address of its own by-value parameter, and
 * scalars and object pointers go across directly. SetIsKinematic is the one member with a decision
 * of its own and ends in SetBodyType. The C++ type of a call site and its signature string are
 * written separately and must be changed together.
 */
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace Physics2DComponentCalls
{
using Tarnix::InternalCallSite;

// The C++ type lists the receiver first, while the string describes an instance method and so
// names just the bool.
InternalCallSite<void(Collider2D*, bool)> s_SetIsTrigger("TrelmEngine.Collider2D::set_isTrigger(System.Boolean)");
// The struct result is not a return value: the _Injected form takes an address to write to, which
// makes the C++ type void with a trailing Vector2*.
InternalCallSite<void(Collider2D*, Vector2*)> s_GetOffset("TrelmEngine.Collider2D::get_offset_Injected(TrelmEngine.Vector2&)");
// The string says Vector2& here as it does for the getter above; const in the C++ type is what
// marks the vector as input.
InternalCallSite<void(Collider2D*, const Vector2*)> s_SetOffset("TrelmEngine.Collider2D::set_offset_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(Collider2D*, Bounds*)> s_GetBounds("TrelmEngine.Collider2D::get_bounds_Injected(TrelmEngine.Bounds&)");
InternalCallSite<void(Collider2D*, PhysicsMaterial2D*)> s_SetSharedMaterial("TrelmEngine.Collider2D::set_sharedMaterial(TrelmEngine.PhysicsMaterial2D)");
InternalCallSite<void(BoxCollider2D*, Vector2*)> s_GetSize("TrelmEngine.BoxCollider2D::get_size_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(BoxCollider2D*, const Vector2*)> s_SetSize("TrelmEngine.BoxCollider2D::set_size_Injected(TrelmEngine.Vector2&)");
// The array object itself is passed, not a pointer to its elements, so its length travels with it.
// Edge and polygon points have separate sites because the script classes differ.
InternalCallSite<void(EdgeCollider2D*, Tarnix::ArrayOf<Vector2>*)> s_SetEdgePoints("TrelmEngine.EdgeCollider2D::set_points(TrelmEngine.Vector2[])");
InternalCallSite<void(PolygonCollider2D*, Tarnix::ArrayOf<Vector2>*)> s_SetPolygonPoints("TrelmEngine.PolygonCollider2D::set_points(TrelmEngine.Vector2[])");
InternalCallSite<void(Rigidbody2D*, Vector2*)> s_GetPosition("TrelmEngine.Rigidbody2D::get_position_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(Rigidbody2D*, const Vector2*)> s_SetPosition("TrelmEngine.Rigidbody2D::set_position_Injected(TrelmEngine.Vector2&)");
InternalCallSite<float(Rigidbody2D*)> s_GetRotation("TrelmEngine.Rigidbody2D::get_rotation()");
InternalCallSite<void(Rigidbody2D*, float)> s_SetRotation("TrelmEngine.Rigidbody2D::set_rotation(System.Single)");
InternalCallSite<void(Rigidbody2D*, const Vector2*)> s_MovePosition("TrelmEngine.Rigidbody2D::MovePosition_Injected(TrelmEngine.Vector2&)");
// The bound name is MoveRotation_Angle, although the script method is registered as MoveRotation.
// Renaming either one must leave the other alone.
InternalCallSite<void(Rigidbody2D*, float)> s_MoveRotation("TrelmEngine.Rigidbody2D::MoveRotation_Angle(System.Single)");
InternalCallSite<void(Rigidbody2D*, Vector2*)> s_GetVelocity("TrelmEngine.Rigidbody2D::get_velocity_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(Rigidbody2D*, const Vector2*)> s_SetVelocity("TrelmEngine.Rigidbody2D::set_velocity_Injected(TrelmEngine.Vector2&)");
InternalCallSite<float(Rigidbody2D*)> s_GetAngularVelocity("TrelmEngine.Rigidbody2D::get_angularVelocity()");
InternalCallSite<void(Rigidbody2D*, float)> s_SetAngularVelocity("TrelmEngine.Rigidbody2D::set_angularVelocity(System.Single)");
InternalCallSite<void(Rigidbody2D*, RigidbodyType2D)> s_SetBodyType("TrelmEngine.Rigidbody2D::set_bodyType(TrelmEngine.RigidbodyType2D)");

// A getter's value through its by-reference call, zero-filled first.
template<class V, class Self>
V Read(InternalCallSite<void(Self*, V*)>& call, Self* self)
{
    // The braces zero the value, so what is returned is defined even for a part that the call does
    // not write. V is deduced from both the call site and the return type's pointer, so a Vector2
    // getter cannot be given a Bounds call.
    V value{};
    call(self, &value);
    return value;
}
} // namespace Physics2DComponentCalls

// Qualified: a using-directive here would meet other files' call sites when files are compiled together.
namespace Calls = Physics2DComponentCalls;

// Calls is the namespace alias above, so this name cannot be mistaken for a call site of the same
// name in another namespace.
void Collider2D::SetIsTrigger(bool value) { Calls::s_SetIsTrigger(this, value); }
Vector2 Collider2D::GetOffset() { return Calls::Read(Calls::s_GetOffset, this); }
// The parameter is this function's own copy, so the address handed over is good until the call
// returns and no longer.
void Collider2D::SetOffset(Vector2 value) { Calls::s_SetOffset(this, &value); }
Bounds Collider2D::GetBounds() { return Calls::Read(Calls::s_GetBounds, this); }
// The material goes through as given, null included; nothing is tested on this side.
void Collider2D::SetSharedMaterial(PhysicsMaterial2D* material) { Calls::s_SetSharedMaterial(this, material); }

Vector2 BoxCollider2D::GetSize() { return Calls::Read(Calls::s_GetSize, this); }
void BoxCollider2D::SetSize(Vector2 value) { Calls::s_SetSize(this, &value); }
// The array is neither copied nor checked here, and a null one reaches the call as null.
void EdgeCollider2D::SetPoints(Tarnix::ArrayOf<Vector2>* points) { Calls::s_SetEdgePoints(this, points); }
void PolygonCollider2D::SetPoints(Tarnix::ArrayOf<Vector2>* points) { Calls::s_SetPolygonPoints(this, points); }

Vector2 Rigidbody2D::GetPosition() { return Calls::Read(Calls::s_GetPosition, this); }
void Rigidbody2D::SetPosition(Vector2 value) { Calls::s_SetPosition(this, &value); }
float Rigidbody2D::GetRotation() { return Calls::s_GetRotation(this); }
void Rigidbody2D::SetRotation(float degrees) { Calls::s_SetRotation(this, degrees); }
// Unlike SetPosition, this goes to an engine call of its own instead of storing the position,
// which is why the body does not arrive at once.
void Rigidbody2D::MovePosition(Vector2 position) { Calls::s_MovePosition(this, &position); }
void Rigidbody2D::MoveRotation(float angle) { Calls::s_MoveRotation(this, angle); }
Vector2 Rigidbody2D::GetVelocity() { return Calls::Read(Calls::s_GetVelocity, this); }
void Rigidbody2D::SetVelocity(Vector2 value) { Calls::s_SetVelocity(this, &value); }
float Rigidbody2D::GetAngularVelocity() { return Calls::s_GetAngularVelocity(this); }
void Rigidbody2D::SetAngularVelocity(float value) { Calls::s_SetAngularVelocity(this, value); }
void Rigidbody2D::SetBodyType(RigidbodyType2D value) { Calls::s_SetBodyType(this, value); }

// There is no kinematic call site: the flag is expressed as a body type, so the two settings
// cannot disagree. A later SetBodyType replaces what was chosen here.
void Rigidbody2D::SetIsKinematic(bool value)
{
    // Tested ahead of the choice of type, so that the exception comes from this method and
    // SetBodyType is not entered.
    if (!IsNativeAlive(this))
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    // True gives Kinematic and false gives Dynamic whatever the body was before. The old type is
    // not read, so passing true and then false does not restore it; the body ends as Dynamic.
    SetBodyType(value ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

// The names in quotes are what scripts and FindClass look up, so a C++ rename must not change
// them.
void RegisterPhysics2DComponents(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<RigidbodyType2D>(module, "TrelmEngine", "RigidbodyType2D");
    // No methods are registered: the class is here as the parameter type of set_sharedMaterial.
    ClassBuilder<PhysicsMaterial2D>(module, "TrelmEngine", "PhysicsMaterial2D", TypeAttributes::Public | TypeAttributes::Sealed);
    // Registered without Sealed, because the box, edge and polygon colliders derive from it. Their
    // own entries add just what is new, and offset, bounds, trigger and material come from here.
    ClassBuilder<Collider2D>(module, "TrelmEngine", "Collider2D")
        .Method("set_isTrigger", &Collider2D::SetIsTrigger, kAccessor)
        .Method("get_offset", &Collider2D::GetOffset, kAccessor)
        .Method("set_offset", &Collider2D::SetOffset, kAccessor)
        .Method("get_bounds", &Collider2D::GetBounds, kAccessor)
        .Method("set_sharedMaterial", &Collider2D::SetSharedMaterial, kAccessor);
    ClassBuilder<BoxCollider2D>(module, "TrelmEngine", "BoxCollider2D", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("get_size", &BoxCollider2D::GetSize, kAccessor)
        .Method("set_size", &BoxCollider2D::SetSize, kAccessor);
    ClassBuilder<EdgeCollider2D>(module, "TrelmEngine", "EdgeCollider2D", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("set_points", &EdgeCollider2D::SetPoints, kAccessor);
    ClassBuilder<PolygonCollider2D>(module, "TrelmEngine", "PolygonCollider2D", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("set_points", &PolygonCollider2D::SetPoints, kAccessor);
    // The get_ and set_ names carry kAccessor, as they are the two halves of script properties.
    // MovePosition and MoveRotation are plain methods and go without it.
    ClassBuilder<Rigidbody2D>(module, "TrelmEngine", "Rigidbody2D", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("get_position", &Rigidbody2D::GetPosition, kAccessor)
        .Method("set_position", &Rigidbody2D::SetPosition, kAccessor)
        .Method("get_rotation", &Rigidbody2D::GetRotation, kAccessor)
        .Method("set_rotation", &Rigidbody2D::SetRotation, kAccessor)
        .Method("MovePosition", &Rigidbody2D::MovePosition)
        .Method("MoveRotation", &Rigidbody2D::MoveRotation)
        .Method("get_velocity", &Rigidbody2D::GetVelocity, kAccessor)
        .Method("set_velocity", &Rigidbody2D::SetVelocity, kAccessor)
        .Method("get_angularVelocity", &Rigidbody2D::GetAngularVelocity, kAccessor)
        .Method("set_angularVelocity", &Rigidbody2D::SetAngularVelocity, kAccessor)
        .Method("set_bodyType", &Rigidbody2D::SetBodyType, kAccessor)
        .Method("set_isKinematic", &Rigidbody2D::SetIsKinematic, kAccessor);
}
} // namespace TrelmEngine
