/*
 * Connects the script-side light to the native component. Each call first turns the script object
 * into a Light through Self, then forwards to that light's getter or setter. Colours travel
 * through pointers, floats by value. Shadow strength takes a detour through Light_Bindings, which
 * brings it into range before the light sees it.
 */
#include "Player/Export/Graphics/LightExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"

#include <algorithm>

// Also used below as the name of the binding table.
#define TRELM_LOG_SOURCE "Runtime/Export/Graphics/LightExport"

using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;

void Light_Bindings::SetShadowStrength(Light& light, float strength)
{
    // NaN is inside no range: it takes the top.
    const float clamped = strength >= 0.0f ? std::min(strength, 1.0f) : (strength < 0.0f ? 0.0f : 1.0f);
    // NaN equals nothing, so this test catches it too: 1.5 and NaN both warn and store 1, while
    // 0.5 passes silently.
    if (!(clamped == strength))
        TRELM_WARNING_OBJECT(light.GetInstanceID(), "Shadow strength %f was clamped to 0..1 range.", double(strength));
    light.SetShadowStrength(clamped);
}

namespace
{
    // The result is dereferenced without a test, so a destroyed light has to raise inside the
    // lookup.
    Light& Self(ScriptingObjectPtr self)
    {
        return *ScriptingObjectOfType<Light>(self).GetPtr();
    }

    void Bind_Light_get_color_Injected(ScriptingObjectPtr self, ColorRGBAf* result) { CopyInjectedResult(Self(self).GetColor(), result); }
    void Bind_Light_set_color_Injected(ScriptingObjectPtr self, const ColorRGBAf* color)
    {
        // Resolved in its own statement, so a dead light raises before the colour pointer is read.
        Light& light = Self(self);
        light.SetColor(ReadInjectedArgument<ColorRGBAf>(color));
    }
    float Bind_Light_get_intensity(ScriptingObjectPtr self) { return Self(self).GetIntensity(); }
    void Bind_Light_set_intensity(ScriptingObjectPtr self, float intensity) { Self(self).SetIntensity(intensity); }
    float Bind_Light_get_shadowStrength(ScriptingObjectPtr self) { return Self(self).GetShadowStrength(); }
    // Goes through the clamping function, not straight to the light's setter.
    void Bind_Light_set_shadowStrength(ScriptingObjectPtr self, float strength) { Light_Bindings::SetShadowStrength(Self(self), strength); }

    // A trailing & in a signature matches a pointer parameter in the function.
    const InternalCallBinding kLightBindings[] = {
        {"TrelmEngine.Light::get_color_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_Light_get_color_Injected)},
        {"TrelmEngine.Light::set_color_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_Light_set_color_Injected)},
        {"TrelmEngine.Light::get_intensity()", BindingFunction(&Bind_Light_get_intensity)},
        {"TrelmEngine.Light::set_intensity(System.Single)", BindingFunction(&Bind_Light_set_intensity)},
        {"TrelmEngine.Light::get_shadowStrength()", BindingFunction(&Bind_Light_get_shadowStrength)},
        {"TrelmEngine.Light::set_shadowStrength(System.Single)", BindingFunction(&Bind_Light_set_shadowStrength)},
    };

    const InternalCallBindingTable kLightTable = {TRELM_LOG_SOURCE, kLightBindings, sizeof(kLightBindings) / sizeof(kLightBindings[0])};
}

const InternalCallBindingTable& GetLightBindings()
{
    return kLightTable;
}
