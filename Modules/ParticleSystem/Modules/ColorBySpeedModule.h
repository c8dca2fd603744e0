#pragma once
// Colour by speed.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Vector2.h"

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    explicit ColorBySpeedModule(MemLabelId label);
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    void Reset() override;

    MinMaxGradient gradient;
    Vector2f range = Vector2f(0.0f, 1.0f);
};
