/*
 * Connects two script signatures to native code: one runs the built-in system's probe update and
 * reports its result, the other marks the settings' instance dirty. A static table pairs each
 * signature with its function, and the getter at the end returns that table by reference.
 */
#include "Player/Export/Graphics/ReflectionSystemsExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Rendering/Probes/ReflectionProbes.h"
#include "Runtime/Rendering/Probes/ScriptableRuntimeReflectionSystemSettings.h"

using Marshalling::ScriptingBool;

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace ReflectionSystemsCalls
{
    // No manager before start-up and after shut-down: nothing updated.
    ScriptingBool Bind_BuiltinRuntimeReflectionSystem_BuiltinUpdate()
    {
        ReflectionProbes* probes = GetBuiltinRuntimeReflectionSystem();
        // The null test comes first and short-circuits, so BuiltinUpdate is never called without a
        // manager. The bool is turned into exactly 1 or 0 for the script side.
        return probes != nullptr && probes->BuiltinUpdate() ? 1 : 0;
    }

    void Bind_ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance()
    {
        ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance();
    }

    const InternalCallBinding kReflectionSystemsBindings[] = {
        {"TrelmEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem::BuiltinUpdate()", BindingFunction(&Bind_BuiltinRuntimeReflectionSystem_BuiltinUpdate)},
        {"TrelmEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance()",
         BindingFunction(&Bind_ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance)},
    };

    // The count is computed from the array, so a new row needs no other change here.
    const InternalCallBindingTable kReflectionSystemsTable = {"Runtime/Export/Graphics/ReflectionSystemsExport", kReflectionSystemsBindings,
                                                              sizeof(kReflectionSystemsBindings) / sizeof(kReflectionSystemsBindings[0])};
}

const InternalCallBindingTable& GetReflectionSystemsBindings() { return ReflectionSystemsCalls::kReflectionSystemsTable; }
