#pragma once
// The tweens' seam to lights: an object's light, its colour, intensity and enabled flag.
// InstallLightBinding fills it over the script API's light (tests install doubles). Not
// installed: no object has a light. Main thread.
#include "Scripts/Engine/Core/Color.h"

namespace TrelmEngine
{
class Component;
class GameObject;
} // namespace TrelmEngine

namespace Oxbel
{
struct LightCalls
{
    TrelmEngine::Component* (*lightOf)(TrelmEngine::GameObject* gameObject) = nullptr;
    TrelmEngine::Color (*color)(TrelmEngine::Component* light) = nullptr;
    void (*setColor)(TrelmEngine::Component* light, TrelmEngine::Color color) = nullptr;
    float (*intensity)(TrelmEngine::Component* light) = nullptr;
    void (*setIntensity)(TrelmEngine::Component* light, float intensity) = nullptr;
    void (*setEnabled)(TrelmEngine::Component* light, bool enabled) = nullptr;
};

LightCalls& GetLightCalls();
// The seam over TrelmEngine.Light; at the kit's registration.
void InstallLightBinding();
// The object's light; none without one or without the seam.
TrelmEngine::Component* LightOf(TrelmEngine::GameObject* gameObject);
// What the seam answers of a light (white and 1 without it); writes do nothing without it.
TrelmEngine::Color LightColor(TrelmEngine::Component* light);
void SetLightColor(TrelmEngine::Component* light, TrelmEngine::Color color);
float LightIntensity(TrelmEngine::Component* light);
void SetLightIntensity(TrelmEngine::Component* light, float intensity);
void SetLightEnabled(TrelmEngine::Component* light, bool enabled);
} // namespace Oxbel
