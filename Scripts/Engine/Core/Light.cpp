/*
 * Carries the light's three properties between script code and the engine. The accessors hold no
 * state: each goes straight to a call site that names the engine function by its full signature
 * text. RegisterLight publishes the same accessors under their get_ and set_ names, so script code
 * and C++ callers end in the same engine calls.
 */
#include "Scripts/Engine/Core/Light.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace LightCalls
{
using Tarnix::InternalCallSite;

// The text and the C++ function type describe one call twice, so a change to either needs the
// other changed as well; Color& in the text is a pointer in the type.
InternalCallSite<void(Light*, Color*)> s_GetColor("TrelmEngine.Light::get_color_Injected(TrelmEngine.Color&)");
InternalCallSite<void(Light*, const Color*)> s_SetColor("TrelmEngine.Light::set_color_Injected(TrelmEngine.Color&)");
InternalCallSite<float(Light*)> s_GetIntensity("TrelmEngine.Light::get_intensity()");
InternalCallSite<void(Light*, float)> s_SetIntensity("TrelmEngine.Light::set_intensity(System.Single)");
InternalCallSite<float(Light*)> s_GetShadowStrength("TrelmEngine.Light::get_shadowStrength()");
InternalCallSite<void(Light*, float)> s_SetShadowStrength("TrelmEngine.Light::set_shadowStrength(System.Single)");
} // namespace LightCalls

Color Light::GetColor()
{
    Color value{};
    LightCalls::s_GetColor(this, &value);
    return value;
}
// The by-value parameter gives the engine an address that stays valid until the call returns.
void Light::SetColor(Color value) { LightCalls::s_SetColor(this, &value); }
float Light::GetIntensity() { return LightCalls::s_GetIntensity(this); }
void Light::SetIntensity(float value) { LightCalls::s_SetIntensity(this, value); }
float Light::GetShadowStrength() { return LightCalls::s_GetShadowStrength(this); }
void Light::SetShadowStrength(float value) { LightCalls::s_SetShadowStrength(this, value); }

void RegisterLight(Tarnix::Image* core)
{
    using namespace RegistrationHelpers;
    Tarnix::ClassBuilder<Light>(core, "TrelmEngine", "Light", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed)
        .Method("get_color", &Light::GetColor, kAccessor)
        .Method("set_color", &Light::SetColor, kAccessor)
        .Method("get_intensity", &Light::GetIntensity, kAccessor)
        .Method("set_intensity", &Light::SetIntensity, kAccessor)
        .Method("get_shadowStrength", &Light::GetShadowStrength, kAccessor)
        .Method("set_shadowStrength", &Light::SetShadowStrength, kAccessor);
}
} // namespace TrelmEngine
