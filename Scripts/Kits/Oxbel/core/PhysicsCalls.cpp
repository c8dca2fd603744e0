/*
 * Keeps the kit's physics behind a table of functions, so that kit code can ask for colliders,
 * bodies and ray hits without naming the engine's physics types. The first half holds the wrappers
 * kit code calls; they check the table entry they need and answer null, false or 0, or do nothing,
 * when it is not set. The second half implements the entries over the engine's 3-D components, and
 * InstallPhysicsBinding puts them into the table. Until that has run, the wrappers act as if there
 * were no physics.
 */
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Physics/Physics.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"

namespace Oxbel
{
// The one table of the program, made at the first call. It is returned by reference, so assigning
// to the result replaces the binding for all callers.
PhysicsCalls& GetPhysicsCalls()
{
    static PhysicsCalls s_Calls;
    return s_Calls;
}

// Looks only at the one collider that colliderOf answers: if that is of another shape the result
// is null, even with a box beside it on the object.
TrelmEngine::Component* BoxColliderOf(TrelmEngine::GameObject* gameObject)
{
    const PhysicsCalls& calls = GetPhysicsCalls();
    if (calls.colliderOf == nullptr || calls.isBox == nullptr)
        return nullptr;
    TrelmEngine::Component* collider = calls.colliderOf(gameObject);
    return collider != nullptr && calls.isBox(collider) ? collider : nullptr;
}

TrelmEngine::Component* AddTriggerBox(TrelmEngine::GameObject* gameObject)
{
    const PhysicsCalls& calls = GetPhysicsCalls();
    // Both entries are checked before anything is added, so an object is never left with a solid
    // box that could not be made a trigger.
    if (calls.addBox == nullptr || calls.setTrigger == nullptr)
        return nullptr;
    TrelmEngine::Component* box = calls.addBox(gameObject);
    if (box != nullptr)
        calls.setTrigger(box, true);
    return box;
}

TrelmEngine::Component* RigidbodyOf(TrelmEngine::GameObject* gameObject)
{
    return GetPhysicsCalls().rigidbodyOf != nullptr ? GetPhysicsCalls().rigidbodyOf(gameObject) : nullptr;
}

TrelmEngine::Component* AddKinematicBody(TrelmEngine::GameObject* gameObject)
{
    const PhysicsCalls& calls = GetPhysicsCalls();
    // All three entries are needed up front: a body added without the two settings would be moved
    // by forces and fall.
    if (calls.addRigidbody == nullptr || calls.setKinematic == nullptr || calls.setUseGravity == nullptr)
        return nullptr;
    TrelmEngine::Component* body = calls.addRigidbody(gameObject);
    if (body != nullptr)
    {
        calls.setKinematic(body, true);
        calls.setUseGravity(body, false);
    }
    return body;
}

TrelmEngine::Component* ColliderOf(TrelmEngine::GameObject* gameObject)
{
    return GetPhysicsCalls().colliderOf != nullptr ? GetPhysicsCalls().colliderOf(gameObject) : nullptr;
}

bool ColliderEnabled(TrelmEngine::Component* collider)
{
    return collider != nullptr && GetPhysicsCalls().colliderEnabled != nullptr && GetPhysicsCalls().colliderEnabled(collider);
}

// The hit is cleared first, so a call without a binding leaves no values of an earlier cast in it.
// An answer of true without a collider counts as a miss, so after true the collider can be used
// without a null check.
bool Raycast(TrelmEngine::Ray ray, float length, int32_t layerMask, PhysicsHit* hit)
{
    *hit = PhysicsHit{};
    return GetPhysicsCalls().raycast != nullptr && GetPhysicsCalls().raycast(ray, length, layerMask, hit) && hit->collider != nullptr;
}

// The result is a count that callers can loop to without leaving their buffer: with a capacity of
// 8, an answer of 11 becomes 8 and an answer of -1 becomes 0.
int32_t RaycastAll(TrelmEngine::Ray ray, float length, int32_t layerMask, PhysicsHit* hits, int32_t capacity)
{
    if (GetPhysicsCalls().raycastAll == nullptr || capacity <= 0)
        return 0;
    const int32_t count = GetPhysicsCalls().raycastAll(ray, length, layerMask, hits, capacity);
    // A binding answers within the buffer; anything else is held to it.
    return count < 0 ? 0 : (count > capacity ? capacity : count);
}

void SetColliderEnabled(TrelmEngine::Component* collider, bool enabled)
{
    if (collider != nullptr && GetPhysicsCalls().setColliderEnabled != nullptr)
        GetPhysicsCalls().setColliderEnabled(collider, enabled);
}

// ---- The binding over the engine's 3-D colliders, rigid bodies and scene queries ----

namespace TE = TrelmEngine;

namespace
{
// The hits of the last all-hits cast, reused; grown to the largest capacity asked.
Tarnix::ArrayOf<TE::RaycastHit>* s_Hits = nullptr;

// An unchecked cast, as are AsBody and AsBox: the component has to be of that type already, for
// example one that this binding handed out.
TE::Collider* AsCollider(TE::Component* component)
{
    return static_cast<TE::Collider*>(component);
}

TE::Rigidbody* AsBody(TE::Component* component)
{
    return static_cast<TE::Rigidbody*>(component);
}

TE::Component* BodyOfObject(TE::GameObject* gameObject)
{
    TE::Rigidbody* body = gameObject != nullptr ? gameObject->GetComponent<TE::Rigidbody>() : nullptr;
    // A destroyed engine object can still have a non-null script pointer. The engine's own test
    // catches that and turns it into a plain null, which is what the wrappers compare with.
    return TE::Object::op_Implicit(body) ? body : nullptr;
}

TE::BoxCollider* AsBox(TE::Component* component)
{
    return static_cast<TE::BoxCollider*>(component);
}

PhysicsHit ToHit(const TE::RaycastHit& hit)
{
    return PhysicsHit{hit.GetCollider(), hit.GetPoint(), hit.GetNormal(), hit.GetDistance()};
}

TE::Component* ColliderOfObject(TE::GameObject* gameObject)
{
    TE::Collider* collider = gameObject != nullptr ? gameObject->GetComponent<TE::Collider>() : nullptr;
    return TE::Object::op_Implicit(collider) ? collider : nullptr;
}

bool IsBoxCollider(TE::Component* collider)
{
    // A checked cast, unlike AsBox, so it can be asked of a collider of unknown shape. It is the
    // test to make before the box entries are used.
    return TE::SoftCast<TE::BoxCollider>(collider) != nullptr;
}

// Triggers are ignored here, so the boxes that AddTriggerBox makes never stop this ray; AllHits
// asks for them instead.
bool NearestHit(TE::Ray ray, float length, int32_t layerMask, PhysicsHit* hit)
{
    TE::RaycastHit found{};
    if (!TE::Physics::Raycast(ray, found, length, layerMask, TE::QueryTriggerInteraction::Ignore))
        return false;
    *hit = ToHit(found);
    return hit->collider != nullptr;
}

// Casts into the shared script array and copies the usable hits to the caller's buffer, without
// gaps and in the order the engine gave them. Each cast overwrites the array, so nothing may keep
// a reference into it.
int32_t AllHits(TE::Ray ray, float length, int32_t layerMask, PhysicsHit* hits, int32_t capacity)
{
    // The array only grows. After a call for 32 hits, a call for 8 still casts into 32 places and
    // may find 20; the second bound of the loop below then stops at 8.
    if (s_Hits == nullptr || s_Hits->GetLength() < capacity)
    {
        auto* grown = Tarnix::ArrayOf<TE::RaycastHit>::New(capacity);
        if (grown == nullptr)
            return 0;
        // The static pointer is set through the collector and not by plain assignment, so that the
        // collector learns of the new reference.
        Tarnix::Collector::StoreReference(&s_Hits, grown);
    }
    const int32_t count = TE::Physics::RaycastNonAlloc(ray, s_Hits, length, layerMask, TE::QueryTriggerInteraction::Collide);
    int32_t kept = 0;
    for (int32_t i = 0; i < count && i < capacity; ++i)
    {
        const PhysicsHit hit = ToHit(s_Hits->Data()[i]);
        // A collider destroyed by the time its hit is read is no hit.
        if (hit.collider != nullptr)
            hits[kept++] = hit;
    }
    return kept;
}
} // namespace

// Fills a fresh table and assigns it whole, so entries from an earlier binding do not remain. The
// lambdas use their component or game object without a null check; the wrappers above or the
// direct callers have to make sure of it.
void InstallPhysicsBinding()
{
    PhysicsCalls calls;
    calls.colliderOf = &ColliderOfObject;
    calls.isBox = &IsBoxCollider;
    calls.boxCenter = [](TE::Component* box) { return AsBox(box)->GetCenter(); };
    calls.setBoxCenter = [](TE::Component* box, TE::Vector3 center) { AsBox(box)->SetCenter(center); };
    calls.boxSize = [](TE::Component* box) { return AsBox(box)->GetSize(); };
    calls.setBoxSize = [](TE::Component* box, TE::Vector3 size) { AsBox(box)->SetSize(size); };
    // The return type is written out because the lambda would otherwise return a BoxCollider
    // pointer and not the base type; the one for addRigidbody does the same.
    calls.addBox = [](TE::GameObject* gameObject) -> TE::Component* { return gameObject->AddComponent<TE::BoxCollider>(); };
    calls.setTrigger = [](TE::Component* collider, bool trigger) { AsCollider(collider)->SetIsTrigger(trigger); };
    calls.rigidbodyOf = &BodyOfObject;
    calls.addRigidbody = [](TE::GameObject* gameObject) -> TE::Component* { return gameObject->AddComponent<TE::Rigidbody>(); };
    calls.setKinematic = [](TE::Component* body, bool kinematic) { AsBody(body)->SetIsKinematic(kinematic); };
    calls.setUseGravity = [](TE::Component* body, bool useGravity) { AsBody(body)->SetUseGravity(useGravity); };
    calls.colliderEnabled = [](TE::Component* collider) { return AsCollider(collider)->GetEnabled(); };
    calls.setColliderEnabled = [](TE::Component* collider, bool enabled) { AsCollider(collider)->SetEnabled(enabled); };
    calls.raycast = &NearestHit;
    calls.raycastAll = &AllHits;
    GetPhysicsCalls() = calls;
}
} // namespace Oxbel
