/*
 * Gives each debug shape and drawing setting two layers: a by-value function for callers and an
 * _Injected twin that takes addresses and enters the engine. A call such as DrawCube copies its
 * arguments, passes their addresses to DrawCube_Injected, and that goes through the matching call
 * site. Both layers are registered, so a script class shows the same pairs. No colour or matrix is
 * stored on this side.
 */
#include "Scripts/Engine/Core/Gizmos.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace GizmosCalls
{
using Tarnix::InternalCallSite;

// Structs travel by pointer, matching the & in the managed signature, while a plain float such as
// a radius travels by value. A change to one side of a pair must be made to the other, as the text
// is not checked against the template.
InternalCallSite<void(const Vector3*, const Vector3*)> s_DrawLine("TrelmEngine.Gizmos::DrawLine_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)");
InternalCallSite<void(const Vector3*, float)> s_DrawWireSphere("TrelmEngine.Gizmos::DrawWireSphere_Injected(TrelmEngine.Vector3&,System.Single)");
InternalCallSite<void(const Vector3*, float)> s_DrawSphere("TrelmEngine.Gizmos::DrawSphere_Injected(TrelmEngine.Vector3&,System.Single)");
InternalCallSite<void(const Vector3*, const Vector3*)> s_DrawWireCube(
    "TrelmEngine.Gizmos::DrawWireCube_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)");
InternalCallSite<void(const Vector3*, const Vector3*)> s_DrawCube("TrelmEngine.Gizmos::DrawCube_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)");
InternalCallSite<void(const Color*)> s_SetColor("TrelmEngine.Gizmos::set_color_Injected(TrelmEngine.Color&)");
InternalCallSite<void(const Matrix4x4*)> s_SetMatrix("TrelmEngine.Gizmos::set_matrix_Injected(TrelmEngine.Matrix4x4&)");
} // namespace GizmosCalls

// The addresses are those of this function's own copies. They stay valid for the whole nested call
// but not after it, so nothing on the far side may hold on to them; the caller's vectors are never
// exposed.
void Gizmos::DrawLine(Vector3 from, Vector3 to) { DrawLine_Injected(&from, &to); }
void Gizmos::DrawWireSphere(Vector3 center, float radius) { DrawWireSphere_Injected(&center, radius); }
void Gizmos::DrawSphere(Vector3 center, float radius) { DrawSphere_Injected(&center, radius); }
void Gizmos::DrawWireCube(Vector3 center, Vector3 size) { DrawWireCube_Injected(&center, &size); }
void Gizmos::DrawCube(Vector3 center, Vector3 size) { DrawCube_Injected(&center, &size); }
void Gizmos::SetColor(Color value) { set_color_Injected(&value); }
// Passing by value copies the whole matrix once; from here on only its address moves.
void Gizmos::SetMatrix(Matrix4x4 value) { set_matrix_Injected(&value); }

// Callers that already hold the values in memory can use this layer directly and skip the copy,
// but the pointers must be valid, since they are not checked here.
void Gizmos::DrawLine_Injected(const Vector3* from, const Vector3* to) { GizmosCalls::s_DrawLine(from, to); }
void Gizmos::DrawWireSphere_Injected(const Vector3* center, float radius) { GizmosCalls::s_DrawWireSphere(center, radius); }
void Gizmos::DrawSphere_Injected(const Vector3* center, float radius) { GizmosCalls::s_DrawSphere(center, radius); }
void Gizmos::DrawWireCube_Injected(const Vector3* center, const Vector3* size) { GizmosCalls::s_DrawWireCube(center, size); }
void Gizmos::DrawCube_Injected(const Vector3* center, const Vector3* size) { GizmosCalls::s_DrawCube(center, size); }
void Gizmos::set_color_Injected(const Color* value) { GizmosCalls::s_SetColor(value); }
void Gizmos::set_matrix_Injected(const Matrix4x4* value) { GizmosCalls::s_SetMatrix(value); }

void RegisterGizmos(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    // The by-value functions carry the public script names, the two setters are marked as property
    // accessors, and the _Injected twins are marked internal. A new shape needs an entry in both
    // groups, besides its call site and its two functions.
    Tarnix::ClassBuilder<Gizmos>(coreModule, "TrelmEngine", "Gizmos", kStaticClass)
        .Method("DrawLine", &Gizmos::DrawLine)
        .Method("DrawWireSphere", &Gizmos::DrawWireSphere)
        .Method("DrawSphere", &Gizmos::DrawSphere)
        .Method("DrawWireCube", &Gizmos::DrawWireCube)
        .Method("DrawCube", &Gizmos::DrawCube)
        .Method("set_color", &Gizmos::SetColor, kAccessor)
        .Method("set_matrix", &Gizmos::SetMatrix, kAccessor)
        .Method("DrawLine_Injected", &Gizmos::DrawLine_Injected, kInternal)
        .Method("DrawWireSphere_Injected", &Gizmos::DrawWireSphere_Injected, kInternal)
        .Method("DrawSphere_Injected", &Gizmos::DrawSphere_Injected, kInternal)
        .Method("DrawWireCube_Injected", &Gizmos::DrawWireCube_Injected, kInternal)
        .Method("DrawCube_Injected", &Gizmos::DrawCube_Injected, kInternal)
        .Method("set_color_Injected", &Gizmos::set_color_Injected, kInternal)
        .Method("set_matrix_Injected", &Gizmos::set_matrix_Injected, kInternal);
}
} // namespace TrelmEngine
