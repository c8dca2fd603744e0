/*
 * Gives the script's gizmo calls native functions with empty bodies, so each call resolves and
 * returns without touching the device or the log. Functions are shared by argument shape rather
 * than by shape drawn, and GetGizmosBindings returns the table that lists them.
 */
#include "Player/Export/Graphics/GizmosExport.h"

#include "Player/Export/InternalCallBindings.h"

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace GizmosCalls
{
    // The values arrive by address (vectors, colour, matrix); none is read.
    void Bind_Gizmos_TwoValues(const void*, const void*) {}
    // The radius comes by value as a float, unlike the addresses, so these signatures need a
    // function of their own.
    void Bind_Gizmos_ValueAndRadius(const void*, float) {}
    void Bind_Gizmos_OneValue(const void*) {}

    // Seven signatures share three functions: DrawLine, DrawWireCube and DrawCube all take two
    // addresses and use the same one. An entry's function must match the argument kinds in its
    // signature string, since the string is what tells the caller how to pass them.
    const InternalCallBinding kGizmosBindings[] = {
        {"TrelmEngine.Gizmos::DrawLine_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", BindingFunction(&Bind_Gizmos_TwoValues)},
        {"TrelmEngine.Gizmos::DrawWireSphere_Injected(TrelmEngine.Vector3&,System.Single)", BindingFunction(&Bind_Gizmos_ValueAndRadius)},
        {"TrelmEngine.Gizmos::DrawSphere_Injected(TrelmEngine.Vector3&,System.Single)", BindingFunction(&Bind_Gizmos_ValueAndRadius)},
        {"TrelmEngine.Gizmos::DrawWireCube_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", BindingFunction(&Bind_Gizmos_TwoValues)},
        {"TrelmEngine.Gizmos::DrawCube_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", BindingFunction(&Bind_Gizmos_TwoValues)},
        {"TrelmEngine.Gizmos::set_color_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_Gizmos_OneValue)},
        {"TrelmEngine.Gizmos::set_matrix_Injected(TrelmEngine.Matrix4x4&)", BindingFunction(&Bind_Gizmos_OneValue)},
    };

    const InternalCallBindingTable kGizmosTable = {"Runtime/Export/Graphics/GizmosExport", kGizmosBindings,
                                                   sizeof(kGizmosBindings) / sizeof(kGizmosBindings[0])};
}

const InternalCallBindingTable& GetGizmosBindings()
{
    return GizmosCalls::kGizmosTable;
}
