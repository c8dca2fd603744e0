#pragma once
// Rotation over lifetime.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class RotationModule : public ParticleSystemModule
{
public:
    explicit RotationModule(MemLabelId label);
    static const char* GetTypeString() { return "RotationModule"; }
    void Reset() override;
};
