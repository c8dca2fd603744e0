#pragma once
// Colour over lifetime.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class ColorModule : public ParticleSystemModule
{
public:
    explicit ColorModule(MemLabelId label);
    static const char* GetTypeString() { return "ColorModule"; }
    void Reset() override;

    MinMaxGradient gradient;
};
