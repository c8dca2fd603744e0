#pragma once
// Emission over time, distance and bursts; its rates come with the emission module.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class EmissionModule : public ParticleSystemModule
{
public:
    explicit EmissionModule(MemLabelId label);
    static const char* GetTypeString() { return "EmissionModule"; }
    void Reset() override;
};
