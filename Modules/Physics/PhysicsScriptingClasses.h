#pragma once
// The script classes of the 3-D physics module, looked up in "TrelmEngine.PhysicsModule.dll"
// (namespace "TrelmEngine") when first asked for. A missing required class is logged at each
// lookup and answered as null; the optional ones (ContactPoint, RaycastHit) are null in silence.
// Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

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
