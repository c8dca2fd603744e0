/*
 * Keeps one process-wide table of light functions and reaches it through thin wrappers, so the
 * tweens need no knowledge of the script API's light type. InstallLightBinding fills the table,
 * and each wrapper looks its pointer up at the moment of the call, so a new binding takes effect
 * from the next call. An empty pointer gives a neutral answer or no write, which spares callers a
 * check for the binding.
 */
#include "Scripts/Kits/Oxbel/tweens/LightCalls.h"

#include "Scripts/Engine/Core/Light.h"

namespace Oxbel
{
LightCalls& GetLightCalls()
{
    // Built on the first call, so code that runs during static initialisation can use it as well.
    static LightCalls s_Calls;
    return s_Calls;
}

TrelmEngine::Component* LightOf(TrelmEngine::GameObject* gameObject)
{
    return gameObject != nullptr && GetLightCalls().lightOf != nullptr ? GetLightCalls().lightOf(gameObject) : nullptr;
}

TrelmEngine::Color LightColor(TrelmEngine::Component* light)
{
    return GetLightCalls().color != nullptr ? GetLightCalls().color(light) : TrelmEngine::Color{1, 1, 1, 1};
}

void SetLightColor(TrelmEngine::Component* light, TrelmEngine::Color color)
{
    if (GetLightCalls().setColor != nullptr)
        GetLightCalls().setColor(light, color);
}

float LightIntensity(TrelmEngine::Component* light)
{
    return GetLightCalls().intensity != nullptr ? GetLightCalls().intensity(light) : 1.0f;
}

void SetLightIntensity(TrelmEngine::Component* light, float intensity)
{
    if (GetLightCalls().setIntensity != nullptr)
        GetLightCalls().setIntensity(light, intensity);
}

void SetLightEnabled(TrelmEngine::Component* light, bool enabled)
{
    if (GetLightCalls().setEnabled != nullptr)
        GetLightCalls().setEnabled(light, enabled);
}

namespace
{
namespace TE = TrelmEngine;

// A light destroyed since it was found answers through the script API, which raises.
TE::Light* AsLight(TE::Component* component)
{
    // The cast is unchecked: it holds only for components that came from LightOfObject.
    return static_cast<TE::Light*>(component);
}

TE::Component* LightOfObject(TE::GameObject* gameObject)
{
    TE::Light* light = gameObject->GetComponent<TE::Light>();
    // A light that fails the engine's own liveness test becomes a plain null, which callers can
    // compare directly.
    return TE::Object::op_Implicit(light) ? light : nullptr;
}
} // namespace

void InstallLightBinding()
{
    LightCalls calls;
    calls.lightOf = &LightOfObject;
    calls.color = [](TE::Component* light) { return AsLight(light)->GetColor(); };
    calls.setColor = [](TE::Component* light, TE::Color color) { AsLight(light)->SetColor(color); };
    calls.intensity = [](TE::Component* light) { return AsLight(light)->GetIntensity(); };
    calls.setIntensity = [](TE::Component* light, float intensity) { AsLight(light)->SetIntensity(intensity); };
    calls.setEnabled = [](TE::Component* light, bool enabled) { AsLight(light)->SetEnabled(enabled); };
    // The table is replaced as a whole, so no pointer of an earlier binding stays behind.
    GetLightCalls() = calls;
}
} // namespace Oxbel
