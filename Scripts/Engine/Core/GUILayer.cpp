/*
 * Passes a screen position to the engine's hit test and registers the layer and its element class
 * for scripts.
 */
#include "Scripts/Engine/Core/GUILayer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace GUILayerCalls
{
Tarnix::InternalCallSite<GUIElement*(GUILayer*, const Vector2*)> s_HitTest("TrelmEngine.GUILayer::HitTest_Injected(TrelmEngine.Vector2&)");
} // namespace GUILayerCalls

// The call site takes a pointer, so it gets the address of this by-value copy, which lives only
// until the call returns.
GUIElement* GUILayer::HitTest(Vector2 screenPosition) { return GUILayerCalls::s_HitTest(this, &screenPosition); }

void RegisterGUILayer(Tarnix::Image* core)
{
    using namespace RegistrationHelpers;
    Tarnix::ClassBuilder<GUIElement>(core, "TrelmEngine", "GUIElement").Constructor<&GUIElement::Ctor>();
    // Two overloads share the script name, so Member selects each by signature; a bare
    // &GUILayer::HitTest would be ambiguous.
    Tarnix::ClassBuilder<GUILayer>(core, "TrelmEngine", "GUILayer", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed)
        .Method("HitTest", Member<GUILayer, GUIElement*(Vector3)>(&GUILayer::HitTest))
        .Method("HitTest", Member<GUILayer, GUIElement*(Vector2)>(&GUILayer::HitTest));
}
} // namespace TrelmEngine
