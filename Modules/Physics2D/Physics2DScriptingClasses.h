#pragma once
// The script classes the 2-D physics module writes into, from "TrelmEngine.Physics2DModule.dll"
// (namespace "TrelmEngine"), looked up once per script-runtime start (Collision2D and
// ContactPoint2D required: reported when missing; the others silent), and the native layouts of
// the values it writes. Main thread.

#include "Runtime/Math/Vector2.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

namespace Physics2DScriptingClasses
{
    enum Entry
    {
        kCollider2D,
        kCollision2D,
        kContactFilter2D,
        kContactPoint2D,
        kPhysicsJobOptions2D,
        kRaycastHit2D,
        kEntryCount
    };
    // Null while scripting is not running or the image lacks the class.
    ScriptingClassPtr Get(Entry entry);
}

class ScriptingClassTable;
ScriptingClassTable& GetPhysics2DScriptingClasses();
void InitPhysics2DScriptingClasses();
void CleanupPhysics2DScriptingClasses();

// TrelmEngine.ContactPoint2D (56 bytes).
struct ScriptingContactPoint2D
{
    Vector2f point;
    Vector2f normal;
    Vector2f relativeVelocity;
    float separation;
    float normalImpulse;
    float tangentImpulse;
    int32_t collider;
    int32_t otherCollider;
    int32_t rigidbody;
    int32_t otherRigidbody;
    int32_t enabled;
};
static_assert(sizeof(ScriptingContactPoint2D) == 56);

// The fields of a TrelmEngine.Collision2D object, after its 16-byte object header.
struct ScriptingCollision2DFields
{
    int32_t collider;
    int32_t otherCollider;
    int32_t rigidbody;
    int32_t otherRigidbody;
    Vector2f relativeVelocity;
    int32_t enabled;
    int32_t contactCount;
    ScriptingArrayPtr reusedContacts;
    ScriptingArrayPtr legacyContacts;
};
static_assert(sizeof(ScriptingCollision2DFields) == 48 && offsetof(ScriptingCollision2DFields, reusedContacts) == 32);
