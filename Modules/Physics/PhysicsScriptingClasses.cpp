#include "Modules/Physics/PhysicsScriptingClasses.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
const char* const kPhysicsAssembly = "TrelmEngine.PhysicsModule.dll";
const char* const kPhysicsClassNames[PhysicsScriptingClasses::kEntryCount] = {
    "BoxCollider", "CapsuleCollider", "Collider", "Collision", "ContactPoint", "ControllerColliderHit", "MeshCollider", "RaycastHit", "SphereCollider",
};
ScriptingClassPtr s_PhysicsClasses[PhysicsScriptingClasses::kEntryCount] = {};

bool IsOptional(PhysicsScriptingClasses::Entry entry)
{
    return entry == PhysicsScriptingClasses::kContactPoint || entry == PhysicsScriptingClasses::kRaycastHit
        || entry == PhysicsScriptingClasses::kControllerColliderHit;
}
}

namespace PhysicsScriptingClasses
{
ScriptingClassPtr Get(Entry entry)
{
    if (s_PhysicsClasses[entry] == nullptr)
        s_PhysicsClasses[entry] = IsOptional(entry) ? CommonScriptingClasses::FindClass(kPhysicsAssembly, "TrelmEngine", kPhysicsClassNames[entry])
                                                    : CommonScriptingClasses::RequireClass(kPhysicsAssembly, "TrelmEngine", kPhysicsClassNames[entry]);
    return s_PhysicsClasses[entry];
}

void Clear()
{
    for (ScriptingClassPtr& klass : s_PhysicsClasses)
        klass = nullptr;
}
}
