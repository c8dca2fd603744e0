#pragma once
// Lights. Its generator is seeded with 0 at construction only.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Random.h"

class LightsModule : public ParticleSystemModule
{
public:
    explicit LightsModule(MemLabelId label);
    static const char* GetTypeString() { return "LightsModule"; }
    void Reset() override;

    Random m_Random;
};
