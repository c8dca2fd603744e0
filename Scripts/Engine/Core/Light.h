#pragma once
// TrelmEngine.Light: the script side of the light component, its colour, intensity and shadow
// strength. Members forward to internal calls (the colour by address, zero-filled first), which
// raise NullReferenceException for a null or destroyed light; the engine clamps the shadow
// strength to 0..1 with a warning. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Light : public Behaviour
{
    TARNIX_CLASS(Light, Behaviour)
public:
    Color GetColor();
    void SetColor(Color value);
    float GetIntensity();
    void SetIntensity(float value);
    float GetShadowStrength();
    void SetShadowStrength(float value);
};

void RegisterLight(Tarnix::Image* core);
} // namespace TrelmEngine
