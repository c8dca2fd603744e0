#pragma once
// The script classes of the 3-D physics module, looked up in "TrelmEngine.PhysicsModule.dll"
// (namespace "TrelmEngine") when first asked for. A missing required class is logged at each
// lookup and answered as null; the optional ones (ContactPoint, RaycastHit) are null in silence.
// Main thread.

#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

namespace PhysicsScriptingClasses
{
enum Entry
{
    kBoxCollider,
    kCapsuleCollider,
    kCollider,
    kCollision,
    kContactPoint,
    kControllerColliderHit,
    kMeshCollider,
    kRaycastHit,
    kSphereCollider,
    kEntryCount
};
// Looked up again while it is missing (the module's image may load later).
ScriptingClassPtr Get(Entry entry);
// Forgets every class (the script domain goes).
void Clear();
}

// A TrelmEngine.ContactPoint element: this side's view of one contact point.
struct ScriptingContactPoint
{
    Vector3f point;
    Vector3f normal;
    int32_t thisCollider;
    int32_t otherCollider;
    float separation;
};
static_assert(sizeof(ScriptingContactPoint) == 36);

// The fields of a TrelmEngine.Collision object, after its 16-byte object header. The cached array
// of reused callbacks goes into reusedContacts (it may be longer than contactCount), a new exact
// one into legacyContacts.
struct ScriptingCollisionFields
{
    Vector3f impulse;
    Vector3f relativeVelocity;
    ScriptingObjectPtr rigidbody;
    ScriptingObjectPtr collider;
    int32_t contactCount;
    ScriptingObjectPtr reusedContacts;
    ScriptingObjectPtr legacyContacts;
};
static_assert(sizeof(ScriptingCollisionFields) == 64 && offsetof(ScriptingCollisionFields, rigidbody) == 24 && offsetof(ScriptingCollisionFields, reusedContacts) == 48);
