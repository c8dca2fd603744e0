/*
 * Carries script-side 3-D queries to the engine and describes their value types to the scripting
 * runtime. A cast first rejects a direction with no usable length, then builds a ray and passes it
 * by address, with the scene handle, to a bound internal call. The engine writes hits straight
 * into the caller's record or array. A hit names its collider by instance ID, which is looked up
 * again on each request.
 */
#include "Scripts/Engine/Physics/PhysicsValues.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics/PhysicsCalls.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"

namespace TrelmEngine
{
namespace PhysicsQueryCalls
{
// Each site pairs a C++ signature with the text name of an engine call. The two must agree in
// parameter order and width: a reference in the text is a pointer in the template, and an array is
// an array pointer.
InternalCallSite<void(PhysicsScene*)> s_GetDefaultScene("TrelmEngine.Physics::get_defaultPhysicsScene_Injected(TrelmEngine.PhysicsScene&)");
InternalCallSite<bool(Scene, const Ray*, float, int32_t, Triggers)> s_RaycastTest(
    "TrelmEngine.PhysicsScene::Internal_RaycastTest_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)");
// The distance comes before the hit record here, the reverse of the order in
// PhysicsScene::Raycast.
InternalCallSite<bool(Scene, const Ray*, float, RaycastHit*, int32_t, Triggers)> s_Raycast(
    "TrelmEngine.PhysicsScene::Internal_Raycast_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,TrelmEngine.RaycastHit&,System.Int32,TrelmEngine.QueryTriggerInteraction)");
// Here the array comes before the distance, unlike the single-hit call above.
InternalCallSite<int32_t(Scene, const Ray*, Tarnix::ArrayOf<RaycastHit>*, float, int32_t, Triggers)> s_RaycastNonAlloc(
    "TrelmEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,TrelmEngine.RaycastHit[],System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)");
InternalCallSite<Tarnix::ArrayOf<RaycastHit>*(Scene, const Ray*, float, int32_t, Triggers)> s_RaycastAll(
    "TrelmEngine.Physics::Internal_RaycastAll_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)");
// Takes a centre point and a radius where the casts take a ray, and returns colliders, not hit
// records.
InternalCallSite<Tarnix::ArrayOf<Collider*>*(Scene, const Vector3*, float, int32_t, Triggers)> s_OverlapSphere(
    "TrelmEngine.Physics::OverlapSphere_Internal_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Vector3&,System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)");

// Guards the divisions by length in the casts. The comparison is strict, so a zero length fails,
// and so does a NaN length, because a comparison with NaN is false.
bool IsCastable(Vector3 direction)
{
    return direction.GetMagnitude() > std::numeric_limits<float>::denorm_min();
}
} // namespace PhysicsQueryCalls

// --- RaycastHit --------------------------------------------------------------------------------

Collider* RaycastHit::GetCollider() const
{
    Object* found = Object::FindObjectFromInstanceID(m_Collider);
    // An instance ID can name any kind of object, so the class is checked before the cast below,
    // which does no check of its own.
    if (found == nullptr || !found->GetClass()->IsSubclassOf(Collider::StaticClass(), false))
        return nullptr;
    return static_cast<Collider*>(found);
}

// --- PhysicsScene ------------------------------------------------------------------------------

bool PhysicsScene::Equals(Tarnix::Object* other) const
{
    return EqualsBoxedValue(*this, other);
}

Tarnix::String* PhysicsScene::ToString() const
{
    // Handle 0 reads as "(0)". The handle is boxed because the formatter takes objects.
    return InvariantText::Format("({0})", {Tarnix::Box(m_Handle)});
}

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction triggers) const
{
    if (!PhysicsQueryCalls::IsCastable(direction))
        return false;
    // The ray is a named local because the call takes its address, and it must live until the call
    // returns.
    const Ray ray = Ray::Make(origin, direction / direction.GetMagnitude());
    return PhysicsQueryCalls::s_RaycastTest(this, &ray, maxDistance, layerMask, triggers);
}

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction triggers) const
{
    // Cleared before the direction check, so a rejected direction also leaves a zeroed record and
    // a reused one keeps nothing from its last hit.
    hitInfo = RaycastHit{};
    if (!PhysicsQueryCalls::IsCastable(direction))
        return false;
    // Plain division keeps very short directions usable: (0, 0, 1e-6) / 1e-6 gives (0, 0, 1).
    const Ray ray = Ray::Make(origin, direction / direction.GetMagnitude());
    return PhysicsQueryCalls::s_Raycast(this, &ray, maxDistance, &hitInfo, layerMask, triggers);
}

int32_t PhysicsScene::Raycast(Vector3 origin, Vector3 direction, Tarnix::ArrayOf<RaycastHit>* raycastHits, float maxDistance, int32_t layerMask,
                              QueryTriggerInteraction triggers) const
{
    if (!PhysicsQueryCalls::IsCastable(direction))
        return 0;
    // Normalises where the other casts divide. A length of 1e-6 passes the check above but becomes
    // zero here, so the engine is still called, with a zero direction. Swapping in the division
    // would change the result for such input.
    const Ray ray = Ray::Make(origin, direction.GetNormalized());
    return PhysicsQueryCalls::s_RaycastNonAlloc(this, &ray, raycastHits, maxDistance, layerMask, triggers);
}

Tarnix::ArrayOf<RaycastHit>* PhysicsScene::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                                      QueryTriggerInteraction triggers) const
{
    // An empty array, not null, so callers can read its length without a test.
    if (!PhysicsQueryCalls::IsCastable(direction))
        return Tarnix::ArrayOf<RaycastHit>::New(0);
    const Ray ray = Ray::Make(origin, direction / direction.GetMagnitude());
    return PhysicsQueryCalls::s_RaycastAll(this, &ray, maxDistance, layerMask, triggers);
}

// --- registration ------------------------------------------------------------------------------

void RegisterPhysicsValues(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Scene = PhysicsScene;
    using Triggers = QueryTriggerInteraction;
    ClassBuilder<QueryTriggerInteraction>(module, "TrelmEngine", "QueryTriggerInteraction");
    // The fields are listed in the order the struct declares them. The collider field is the
    // integer ID, while get_collider returns the object found for it.
    ClassBuilder<RaycastHit>(module, "TrelmEngine", "RaycastHit", kValueType)
        .Field("m_Point", &RaycastHit::m_Point, FieldAttributes::Private)
        .Field("m_Normal", &RaycastHit::m_Normal, FieldAttributes::Private)
        .Field("m_FaceID", &RaycastHit::m_FaceID, FieldAttributes::Private)
        .Field("m_Distance", &RaycastHit::m_Distance, FieldAttributes::Private)
        .Field("m_UV", &RaycastHit::m_UV, FieldAttributes::Private)
        .Field("m_Collider", &RaycastHit::m_Collider, FieldAttributes::Private)
        .Method("get_point", &RaycastHit::GetPoint, kAccessor)
        .Method("get_normal", &RaycastHit::GetNormal, kAccessor)
        .Method("get_distance", &RaycastHit::GetDistance, kAccessor)
        .Method("get_collider", &RaycastHit::GetCollider, kAccessor);
    // Equals and Raycast are overloaded, so Member spells out the signature to pick one of each.
    // Out(2) belongs to the Raycast just before it and marks hitInfo, the third parameter counting
    // from zero, so it must stay directly after that entry. RaycastAll is not in this table.
    ClassBuilder<PhysicsScene>(module, "TrelmEngine", "PhysicsScene", kValueType)
        .Field("m_Handle", &Scene::m_Handle, FieldAttributes::Private)
        .Method("GetHashCode", &Scene::GetHashCode, kOverride)
        .Method("Equals", Member<Scene, bool(Tarnix::Object*) const>(&Scene::Equals), kOverride)
        .Method("Equals", Member<Scene, bool(const Scene&) const>(&Scene::Equals))
        .Method("ToString", &Scene::ToString, kOverride)
        .Method("Raycast", Member<Scene, bool(Vector3, Vector3, float, int32_t, Triggers) const>(&Scene::Raycast))
        .Method("Raycast", Member<Scene, bool(Vector3, Vector3, RaycastHit&, float, int32_t, Triggers) const>(&Scene::Raycast))
        .Out(2)
        .Method("Raycast", Member<Scene, int32_t(Vector3, Vector3, ArrayOf<RaycastHit>*, float, int32_t, Triggers) const>(&Scene::Raycast));
}
} // namespace TrelmEngine
