/*
 * Implements the values a 2-D query is made of: the filter that goes in, the scene it is put to
 * and the hit that comes out. A query takes its arguments by value, lends their addresses to a
 * call site defined here, and returns what the engine wrote or returned. A query given just a
 * layer mask has its filter built by FilterFromLayerMaskAndDepth, which reads the trigger setting
 * and sanitizes, while a caller's own filter goes through untouched. A hit keeps its collider as
 * an instance id, looked up when asked for. Registration at the end also covers the contact and
 * collision types.
 */
#include "Scripts/Engine/Physics2D/Physics2DValues.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics2D/Physics2DCalls.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace TrelmEngine
{
namespace Physics2DCalls
{
InternalCallSite<bool()> s_GetQueriesHitTriggers("TrelmEngine.Physics2D::get_queriesHitTriggers()");
// The strings name the scene as an explicit first parameter, PhysicsScene2D&, because it is a
// value passed by address. The strings in Physics2DComponents.cpp have no such entry for their
// receivers.
InternalCallSite<void(Scene, V2, V2, Filter, RaycastHit2D*)> s_Linecast(
    "TrelmEngine.PhysicsScene2D::Linecast_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D&)");
InternalCallSite<void(Scene, V2, V2, float, Filter, RaycastHit2D*)> s_Raycast(
    "TrelmEngine.PhysicsScene2D::Raycast_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D&)");
InternalCallSite<int32_t(Scene, V2, V2, float, Filter, Tarnix::ArrayOf<RaycastHit2D>*)> s_RaycastArray(
    "TrelmEngine.PhysicsScene2D::RaycastArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D[])");
InternalCallSite<int32_t(Scene, V2, V2, float, Filter, Tarnix::List<RaycastHit2D>*)> s_RaycastList(
    "TrelmEngine.PhysicsScene2D::RaycastList_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,System.Collections.Generic.List`1<TrelmEngine.RaycastHit2D>)");
InternalCallSite<int32_t(Scene, V3, V3, float, int32_t, Tarnix::ArrayOf<RaycastHit2D>*)> s_GetRayIntersectionArray(
    "TrelmEngine.PhysicsScene2D::GetRayIntersectionArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector3&,TrelmEngine.Vector3&,System.Single,System.Int32,TrelmEngine.RaycastHit2D[])");
InternalCallSite<Collider2D*(Scene, V2, Filter)> s_OverlapPoint(
    "TrelmEngine.PhysicsScene2D::OverlapPoint_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&)");
InternalCallSite<int32_t(Scene, V2, Filter, Tarnix::ArrayOf<Collider2D*>*)> s_OverlapPointArray(
    "TrelmEngine.PhysicsScene2D::OverlapPointArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&,TrelmEngine.Collider2D[])");
// This call and the next belong to Physics2D by name, not to PhysicsScene2D, though they take the
// scene in the same way.
InternalCallSite<Tarnix::ArrayOf<RaycastHit2D>*(Scene, V3, V3, float, int32_t)> s_GetRayIntersectionAll(
    "TrelmEngine.Physics2D::GetRayIntersectionAll_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector3&,TrelmEngine.Vector3&,System.Single,System.Int32)");
InternalCallSite<Tarnix::ArrayOf<Collider2D*>*(Scene, V2, float, Filter)> s_OverlapCircleAll(
    "TrelmEngine.Physics2D::OverlapCircleAll_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&)");
} // namespace Physics2DCalls

using namespace Physics2DCalls;

namespace
{
// These finite limits stand in for an open end of a depth range, so that a sanitized filter holds
// no infinity.
const float kLowestFloat = -std::numeric_limits<float>::max();
const float kHighestFloat = std::numeric_limits<float>::max();

// Replaces NaN and both infinities. The sign of an infinity is ignored: plus infinity given as a
// minimum becomes the lowest float, since the replacement belongs to the end and not to the value.
float FiniteOr(float value, float replacement)
{
    return std::isfinite(value) ? value : replacement;
}

// NaN has to be caught first, because clamp compares with less-than, which is false for NaN, and
// would return it unchanged. Infinities need no such care: they clamp to 0 or to the maximum
// angle.
float ClampedAngle(float value, float whenNaN)
{
    return std::isnan(value) ? whenNaN : std::clamp(value, 0.0f, ContactFilter2D::kMaximumNormalAngle);
}
} // namespace

// --- ContactFilter2D ---------------------------------------------------------------------------

void ContactFilter2D::Sanitize()
{
    // Replacement comes before the order check, as a comparison with NaN is false and would let a
    // bad pair through. With a minimum of NaN and a maximum of 4 the range becomes lowest to 4.
    m_MinDepth = FiniteOr(m_MinDepth, kLowestFloat);
    m_MaxDepth = FiniteOr(m_MaxDepth, kHighestFloat);
    // Both ends are finite by now, so a swap is enough to order them: 7 and -2 become -2 and 7.
    if (m_MinDepth > m_MaxDepth)
        std::swap(m_MinDepth, m_MaxDepth);
    // Each angle is clamped by itself, not wrapped around the circle: -10 becomes 0, not 350. NaN
    // opens its own end, 0 for the minimum and the largest angle for the maximum.
    m_MinNormalAngle = ClampedAngle(m_MinNormalAngle, 0.0f);
    m_MaxNormalAngle = ClampedAngle(m_MaxNormalAngle, kMaximumNormalAngle);
    // A pair such as 300 and 20 is therefore the range 20 to 300, never one that runs through
    // zero.
    if (m_MinNormalAngle > m_MaxNormalAngle)
        std::swap(m_MinNormalAngle, m_MaxNormalAngle);
}

// Storing the mask also switches the mask test on, and a mask of 0 does not switch it off again.
// The other fields are left as they are.
void ContactFilter2D::SetLayerMask(LayerMask layerMask)
{
    m_LayerMask = layerMask;
    m_UseLayerMask = true;
}

// Takes the ends in either order and leaves them ordered and finite. The pass covers the whole
// filter, so angles set directly beforehand may be corrected here too.
void ContactFilter2D::SetDepth(float minDepth, float maxDepth)
{
    m_MinDepth = minDepth;
    m_MaxDepth = maxDepth;
    m_UseDepth = true;
    Sanitize();
}

// Builds the filter for queries that take plain numbers. Layer mask and depth tests are on, and
// the outside and normal angle tests keep their initial state. For a mask of 0x9 with depths 5 and
// 1 the result has mask 0x9 and the range 1 to 5.
ContactFilter2D ContactFilter2D::FilterFromLayerMaskAndDepth(int32_t layerMask, float minDepth, float maxDepth)
{
    ContactFilter2D filter{};
    // Read from the engine for each filter built, so a change of the setting applies from the next
    // such query; a stored copy would go stale.
    filter.m_UseTriggers = s_GetQueriesHitTriggers();
    filter.m_LayerMask = LayerMask::FromInt(layerMask);
    filter.m_UseLayerMask = true;
    // On even when the caller named no depths: the infinities passed then turn into the finite
    // limits, and the range takes in any finite depth.
    filter.m_UseDepth = true;
    filter.m_MinDepth = minDepth;
    filter.m_MaxDepth = maxDepth;
    // Must come last, after both depths are stored, since it works on what the filter holds at
    // that moment.
    filter.Sanitize();
    return filter;
}

// --- RaycastHit2D ------------------------------------------------------------------------------

Collider2D* RaycastHit2D::GetCollider() const
{
    // The hit holds a number, not a pointer, so the object may be gone by the time this runs and
    // the lookup can find nothing. It is repeated on each call, so the answer can change during
    // the life of one hit.
    Object* found = Object::FindObjectFromInstanceID(collider);
    // static_cast does no checking, so the class has to be tested first. An id that leads to some
    // other kind of object gives null, as does one that leads to none.
    if (found == nullptr || !found->GetClass()->IsSubclassOf(Collider2D::StaticClass(), false))
        return nullptr;
    return static_cast<Collider2D*>(found);
}

bool RaycastHit2D::op_Implicit(RaycastHit2D hit)
{
    // A hit counts as true when its collider is unequal to null by the engine object's own
    // operator, which scripts also use, and not by a bare pointer test.
    return Object::op_Inequality(hit.GetCollider(), nullptr);
}

// --- PhysicsScene2D ----------------------------------------------------------------------------

bool PhysicsScene2D::Equals(Tarnix::Object* other) const
{
    // The helper compares type as well as content: a boxed scene with the same handle is equal,
    // while null or a boxed int with the same number is not.
    return EqualsBoxedValue(*this, other);
}

Tarnix::String* PhysicsScene2D::ToString() const
{
    // Format takes objects, so the handle is boxed first; handle 3 gives the text (3).
    return InvariantText::Format("({0})", {Tarnix::Box(m_Handle)});
}

RaycastHit2D PhysicsScene2D::Linecast(Vector2 start, Vector2 end, ContactFilter2D contactFilter) const
{
    // Zeroed before the call so that the hit has defined contents whatever the engine writes.
    RaycastHit2D hit{};
    s_Linecast(this, &start, &end, &contactFilter, &hit);
    return hit;
}

RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask) const
{
    // The filter argument selects the overload below, so this does not call itself. The infinite
    // depths mean no limit and reach the engine as the lowest and highest finite floats.
    return Raycast(origin, direction, distance, ContactFilter2D::FilterFromLayerMaskAndDepth(layerMask, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()));
}

RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter) const
{
    RaycastHit2D hit{};
    // The filter is sent as the caller made it. Code that fills the fields directly and wants them
    // ordered and bounded has to call Sanitize itself.
    s_Raycast(this, &origin, &direction, distance, &contactFilter, &hit);
    return hit;
}

int32_t PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                Tarnix::ArrayOf<RaycastHit2D>* results) const
{
    // The array is passed on without a null or length check, and the engine's return value goes
    // back unchanged.
    return s_RaycastArray(this, &origin, &direction, distance, &contactFilter, results);
}

int32_t PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                Tarnix::List<RaycastHit2D>* results) const
{
    return s_RaycastList(this, &origin, &direction, distance, &contactFilter, results);
}

Collider2D* PhysicsScene2D::OverlapPoint(Vector2 point, ContactFilter2D contactFilter) const
{
    // Here the engine returns the collider itself, so the lookup by instance id that a
    // RaycastHit2D needs does not arise.
    return s_OverlapPoint(this, &point, &contactFilter);
}

int32_t PhysicsScene2D::OverlapPoint(Vector2 point, ContactFilter2D contactFilter, Tarnix::ArrayOf<Collider2D*>* results) const
{
    return s_OverlapPointArray(this, &point, &contactFilter, results);
}

int32_t PhysicsScene2D::GetRayIntersection(Ray ray, float distance, Tarnix::ArrayOf<RaycastHit2D>* results, int32_t layerMask) const
{
    // Named locals, because the call takes addresses that must stay valid until it returns.
    const Vector3 origin = ray.GetOrigin();
    const Vector3 direction = ray.GetDirection();
    // No filter is built on this path, so the trigger setting is not read here and the mask goes
    // to the engine as a plain number.
    return s_GetRayIntersectionArray(this, &origin, &direction, distance, layerMask, results);
}

// --- registration ------------------------------------------------------------------------------

void RegisterPhysics2DValues(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Scene = PhysicsScene2D;
    using HitArray = ArrayOf<RaycastHit2D>;
    // These fields are registered without the Private attribute the other types' fields carry. The
    // builder function is marked kInternal, apart from the three methods that scripts call
    // directly.
    ClassBuilder<ContactFilter2D>(module, "TrelmEngine", "ContactFilter2D", kValueType)
        .Field("m_UseTriggers", &ContactFilter2D::m_UseTriggers)
        .Field("m_UseLayerMask", &ContactFilter2D::m_UseLayerMask)
        .Field("m_UseDepth", &ContactFilter2D::m_UseDepth)
        .Field("m_UseOutsideDepth", &ContactFilter2D::m_UseOutsideDepth)
        .Field("m_UseNormalAngle", &ContactFilter2D::m_UseNormalAngle)
        .Field("m_UseOutsideNormalAngle", &ContactFilter2D::m_UseOutsideNormalAngle)
        .Field("m_LayerMask", &ContactFilter2D::m_LayerMask)
        .Field("m_MinDepth", &ContactFilter2D::m_MinDepth)
        .Field("m_MaxDepth", &ContactFilter2D::m_MaxDepth)
        .Field("m_MinNormalAngle", &ContactFilter2D::m_MinNormalAngle)
        .Field("m_MaxNormalAngle", &ContactFilter2D::m_MaxNormalAngle)
        .Method("Sanitize", &ContactFilter2D::Sanitize)
        .Method("SetLayerMask", &ContactFilter2D::SetLayerMask)
        .Method("SetDepth", &ContactFilter2D::SetDepth)
        .Method("FilterFromLayerMaskAndDepth", &ContactFilter2D::FilterFromLayerMaskAndDepth, kInternal);
    // All six fields are registered, but centroid and fraction get no accessor. The collider field
    // is the numeric id, while get_collider returns the object it leads to.
    ClassBuilder<RaycastHit2D>(module, "TrelmEngine", "RaycastHit2D", kValueType)
        .Field("centroid", &RaycastHit2D::centroid, FieldAttributes::Private)
        .Field("point", &RaycastHit2D::point, FieldAttributes::Private)
        .Field("normal", &RaycastHit2D::normal, FieldAttributes::Private)
        .Field("distance", &RaycastHit2D::distance, FieldAttributes::Private)
        .Field("fraction", &RaycastHit2D::fraction, FieldAttributes::Private)
        .Field("collider", &RaycastHit2D::collider, FieldAttributes::Private)
        .Method("get_point", &RaycastHit2D::GetPoint, kAccessor)
        .Method("get_normal", &RaycastHit2D::GetNormal, kAccessor)
        .Method("get_distance", &RaycastHit2D::GetDistance, kAccessor)
        .Method("get_collider", &RaycastHit2D::GetCollider, kAccessor)
        .Method("op_Implicit", &RaycastHit2D::op_Implicit);
    // Raycast, OverlapPoint and Equals are overloaded, so Member spells out the signature to pick
    // one; the bare address would be ambiguous. A new overload needs an entry of its own. Just the
    // Equals that takes an object is an override, and the typed one is an ordinary method beside
    // it.
    ClassBuilder<PhysicsScene2D>(module, "TrelmEngine", "PhysicsScene2D", kValueType)
        .Field("m_Handle", &Scene::m_Handle, FieldAttributes::Private)
        .Method("GetHashCode", &Scene::GetHashCode, kOverride)
        .Method("Equals", Member<Scene, bool(Tarnix::Object*) const>(&Scene::Equals), kOverride)
        .Method("Equals", Member<Scene, bool(const Scene&) const>(&Scene::Equals))
        .Method("ToString", &Scene::ToString, kOverride)
        .Method("Linecast", &Scene::Linecast)
        .Method("Raycast", Member<Scene, RaycastHit2D(Vector2, Vector2, float, int32_t) const>(&Scene::Raycast))
        .Method("Raycast", Member<Scene, RaycastHit2D(Vector2, Vector2, float, ContactFilter2D) const>(&Scene::Raycast))
        .Method("Raycast", Member<Scene, int32_t(Vector2, Vector2, float, ContactFilter2D, HitArray*) const>(&Scene::Raycast))
        .Method("Raycast", Member<Scene, int32_t(Vector2, Vector2, float, ContactFilter2D, List<RaycastHit2D>*) const>(&Scene::Raycast))
        .Method("OverlapPoint", Member<Scene, Collider2D*(Vector2, ContactFilter2D) const>(&Scene::OverlapPoint))
        .Method("OverlapPoint", Member<Scene, int32_t(Vector2, ContactFilter2D, ArrayOf<Collider2D*>*) const>(&Scene::OverlapPoint))
        .Method("GetRayIntersection", &Scene::GetRayIntersection);
    // Registered as fields alone, with no script methods.
    ClassBuilder<ContactPoint2D>(module, "TrelmEngine", "ContactPoint2D", kValueType)
        .Field("m_Point", &ContactPoint2D::m_Point, FieldAttributes::Private)
        .Field("m_Normal", &ContactPoint2D::m_Normal, FieldAttributes::Private)
        .Field("m_RelativeVelocity", &ContactPoint2D::m_RelativeVelocity, FieldAttributes::Private)
        .Field("m_Separation", &ContactPoint2D::m_Separation, FieldAttributes::Private)
        .Field("m_NormalImpulse", &ContactPoint2D::m_NormalImpulse, FieldAttributes::Private)
        .Field("m_TangentImpulse", &ContactPoint2D::m_TangentImpulse, FieldAttributes::Private)
        .Field("m_Collider", &ContactPoint2D::m_Collider, FieldAttributes::Private)
        .Field("m_OtherCollider", &ContactPoint2D::m_OtherCollider, FieldAttributes::Private)
        .Field("m_Rigidbody", &ContactPoint2D::m_Rigidbody, FieldAttributes::Private)
        .Field("m_OtherRigidbody", &ContactPoint2D::m_OtherRigidbody, FieldAttributes::Private)
        .Field("m_Enabled", &ContactPoint2D::m_Enabled, FieldAttributes::Private);
    // Given plain class attributes where the types above use kValueType, so this one is a
    // reference type. The two contact arrays go through FieldAs, which states their script type
    // outright as an array of ContactPoint2D.
    ClassBuilder<Collision2D>(module, "TrelmEngine", "Collision2D", TypeAttributes::Public)
        .Field("m_Collider", &Collision2D::m_Collider, FieldAttributes::Private)
        .Field("m_OtherCollider", &Collision2D::m_OtherCollider, FieldAttributes::Private)
        .Field("m_Rigidbody", &Collision2D::m_Rigidbody, FieldAttributes::Private)
        .Field("m_OtherRigidbody", &Collision2D::m_OtherRigidbody, FieldAttributes::Private)
        .Field("m_RelativeVelocity", &Collision2D::m_RelativeVelocity, FieldAttributes::Private)
        .Field("m_Enabled", &Collision2D::m_Enabled, FieldAttributes::Private)
        .Field("m_ContactCount", &Collision2D::m_ContactCount, FieldAttributes::Private)
        .FieldAs("m_ReusedContacts", &Collision2D::m_ReusedContacts, GetClassType(ArrayOf<ContactPoint2D>::StaticClass()))
        .FieldAs("m_LegacyContacts", &Collision2D::m_LegacyContacts, GetClassType(ArrayOf<ContactPoint2D>::StaticClass()));
}
} // namespace TrelmEngine
