#pragma once
// Forces of force fields. The multiplier curve is always under the particle label.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class ExternalForcesModule : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId label);
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    void Reset() override;

    MinMaxCurve multiplierCurve;
};
