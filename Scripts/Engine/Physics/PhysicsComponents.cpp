#include "Scripts/Engine/Physics/PhysicsComponents.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace PhysicsComponentCalls
{
using Tarnix::InternalCallSite;

InternalCallSite<bool(Collider*)> s_GetEnabled("TrelmEngine.Collider::get_enabled()");
InternalCallSite<void(Collider*, bool)> s_SetEnabled("TrelmEngine.Collider::set_enabled(System.Boolean)");
InternalCallSite<bool(Collider*)> s_GetIsTrigger("TrelmEngine.Collider::get_isTrigger()");
InternalCallSite<void(Collider*, bool)> s_SetIsTrigger("TrelmEngine.Collider::set_isTrigger(System.Boolean)");
InternalCallSite<void(Collider*, Bounds*)> s_GetBounds("TrelmEngine.Collider::get_bounds_Injected(TrelmEngine.Bounds&)");
InternalCallSite<void(Collider*, PhysicMaterial*)> s_SetSharedMaterial("TrelmEngine.Collider::set_sharedMaterial(TrelmEngine.PhysicMaterial)");
InternalCallSite<void(Collider*, const Ray*, float, bool*, RaycastHit*)> s_Raycast(
    "TrelmEngine.Collider::Raycast_Injected(TrelmEngine.Ray&,System.Single,System.Boolean&,TrelmEngine.RaycastHit&)");
InternalCallSite<void(BoxCollider*, Vector3*)> s_GetCenter("TrelmEngine.BoxCollider::get_center_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(BoxCollider*, const Vector3*)> s_SetCenter("TrelmEngine.BoxCollider::set_center_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(BoxCollider*, Vector3*)> s_GetSize("TrelmEngine.BoxCollider::get_size_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(BoxCollider*, const Vector3*)> s_SetSize("TrelmEngine.BoxCollider::set_size_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(SphereCollider*, float)> s_SetSphereRadius("TrelmEngine.SphereCollider::set_radius(System.Single)");
InternalCallSite<void(CapsuleCollider*, float)> s_SetCapsuleRadius("TrelmEngine.CapsuleCollider::set_radius(System.Single)");
InternalCallSite<void(CapsuleCollider*, float)> s_SetCapsuleHeight("TrelmEngine.CapsuleCollider::set_height(System.Single)");

// A getter's value through its by-reference call, zero-filled first.
template<class V, class Self>
V Read(InternalCallSite<void(Self*, V*)>& call, Self* self)
{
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

bool Collider::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    bool hit = false;
    RaycastHit record{};
    Calls3D::s_Raycast(this, &ray, maxDistance, &hit, &record);
    hitInfo = record;
    return hit;
}

Vector3 BoxCollider::GetCenter() { return Calls3D::Read(Calls3D::s_GetCenter, this); }
void BoxCollider::SetCenter(Vector3 value) { Calls3D::s_SetCenter(this, &value); }
Vector3 BoxCollider::GetSize() { return Calls3D::Read(Calls3D::s_GetSize, this); }
void BoxCollider::SetSize(Vector3 value) { Calls3D::s_SetSize(this, &value); }
void SphereCollider::SetRadius(float value) { Calls3D::s_SetSphereRadius(this, value); }
void CapsuleCollider::SetRadius(float value) { Calls3D::s_SetCapsuleRadius(this, value); }
void CapsuleCollider::SetHeight(float value) { Calls3D::s_SetCapsuleHeight(this, value); }

void RegisterPhysicsComponents(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr uint32_t kSealed = TypeAttributes::Public | TypeAttributes::Sealed;
    ClassBuilder<PhysicMaterial>(module, "TrelmEngine", "PhysicMaterial", kSealed);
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
    ClassBuilder<CapsuleCollider>(module, "TrelmEngine", "CapsuleCollider", kSealed)
        .Method("set_radius", &CapsuleCollider::SetRadius, kAccessor)
        .Method("set_height", &CapsuleCollider::SetHeight, kAccessor);
}

void RegisterColliderRaycast()
{
    Tarnix::ClassBuilder<Collider>::Extend(Collider::StaticClass()).Method("Raycast", &Collider::Raycast).Out(1);
}
} // namespace TrelmEngine
