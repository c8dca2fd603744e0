#include "Modules/Physics2D/Physics2DScriptingClasses.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
    const char* const kAssembly = "TrelmEngine.Physics2DModule.dll";
    const char* const kNames[Physics2DScriptingClasses::kEntryCount] = {
        "Collider2D", "Collision2D", "ContactFilter2D", "ContactPoint2D", "PhysicsJobOptions2D", "RaycastHit2D",
    };
    ScriptingClassPtr s_Classes[Physics2DScriptingClasses::kEntryCount] = {};
}

namespace Physics2DScriptingClasses
{
    ScriptingClassPtr Get(Entry entry)
    {
        if (s_Classes[entry] == nullptr)
            s_Classes[entry] = CommonScriptingClasses::RequireClass(kAssembly, "TrelmEngine", kNames[entry]);
        return s_Classes[entry];
    }

    void Clear()
    {
        for (ScriptingClassPtr& klass : s_Classes)
            klass = nullptr;
    }
}
