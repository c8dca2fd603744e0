#include "Scripts/Kits/Oxbel/tweens/LightCalls.h"

namespace Oxbel
{
LightCalls& GetLightCalls()
{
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
} // namespace Oxbel
