/*
 * Keeps the table of script classes that the module looks up by Entry. The table is given the two
 * functions that build and free it, and Get reads a class from it by its index.
 */
#include "Modules/Physics2D/Physics2DScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"

namespace
{
    typedef ScriptingClassTableEntry E;
    // The rows must keep the order of the Entry enum, whose values index them. The second field
    // marks the required classes, here Collision2D and ContactPoint2D.
    const E kEntries[Physics2DScriptingClasses::kEntryCount] = {
        { E::kClass, false, "TrelmEngine", "Collider2D", nullptr },
        { E::kClass, true, "TrelmEngine", "Collision2D", nullptr },
        { E::kClass, false, "TrelmEngine", "ContactFilter2D", nullptr },
        { E::kClass, true, "TrelmEngine", "ContactPoint2D", nullptr },
        { E::kClass, false, "TrelmEngine", "PhysicsJobOptions2D", nullptr },
        { E::kClass, false, "TrelmEngine", "RaycastHit2D", nullptr },
    };

    ScriptingClassTable s_Table("TrelmEngine.Physics2DModule.dll", "artifacts/iOS/codegenerator/Physics2DScriptingClasses", kEntries,
                                Physics2DScriptingClasses::kEntryCount, &InitPhysics2DScriptingClasses, &CleanupPhysics2DScriptingClasses);
}

ScriptingClassTable& GetPhysics2DScriptingClasses()
{
    s_Table.Get();
    return s_Table;
}

void InitPhysics2DScriptingClasses()
{
    s_Table.Build();
}

void CleanupPhysics2DScriptingClasses()
{
    s_Table.Free();
}

namespace Physics2DScriptingClasses
{
    ScriptingClassPtr Get(Entry entry)
    {
        return GetPhysics2DScriptingClasses().GetClass(entry);
    }
}
