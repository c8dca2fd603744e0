#pragma once
// Rotation by speed.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    explicit RotationBySpeedModule(MemLabelId label);
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    void Reset() override;
};
