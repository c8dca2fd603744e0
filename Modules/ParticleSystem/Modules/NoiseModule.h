#pragma once
// Turbulence.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class NoiseModule : public ParticleSystemModule
{
public:
    explicit NoiseModule(MemLabelId label);
    static const char* GetTypeString() { return "NoiseModule"; }
    void Reset() override;
};
