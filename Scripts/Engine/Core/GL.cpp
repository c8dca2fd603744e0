/*
 * Forwards immediate-mode drawing to the engine through one call site per managed signature, and
 * registers the same functions on the script class. No colour, mode or vertex is kept here, so the
 * engine sees the calls in exactly the caller's order.
 */
#include "Scripts/Engine/Core/GL.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace GLCalls
{
using Tarnix::InternalCallSite;

// Each text must agree with the template's parameter list beside it; the compiler does not compare
// the two.
InternalCallSite<void(float, float, float)> s_Vertex3("TrelmEngine.GL::Vertex3(System.Single,System.Single,System.Single)");
InternalCallSite<void(float, float, float, float)> s_ImmediateColor(
    "TrelmEngine.GL::ImmediateColor(System.Single,System.Single,System.Single,System.Single)");
InternalCallSite<void(int32_t)> s_Begin("TrelmEngine.GL::Begin(System.Int32)");
InternalCallSite<void()> s_End("TrelmEngine.GL::End()");
} // namespace GLCalls

void GL::Vertex3(float x, float y, float z) { GLCalls::s_Vertex3(x, y, z); }
void GL::SetColor(Color color) { ImmediateColor(color.r, color.g, color.b, color.a); }
void GL::Begin(int32_t mode) { GLCalls::s_Begin(mode); }
void GL::End() { GLCalls::s_End(); }
void GL::ImmediateColor(float r, float g, float b, float a) { GLCalls::s_ImmediateColor(r, g, b, a); }

void RegisterGL(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    // Scripts call SetColor by the name Color, which as a C++ member would clash with the Color
    // type its parameter uses.
    Tarnix::ClassBuilder<GL>(coreModule, "TrelmEngine", "GL", kStaticClass)
        .Method("Vertex3", &GL::Vertex3)
        .Method("Color", &GL::SetColor)
        .Method("Begin", &GL::Begin)
        .Method("End", &GL::End)
        .Method("ImmediateColor", &GL::ImmediateColor, kInternal);
}
} // namespace TrelmEngine
