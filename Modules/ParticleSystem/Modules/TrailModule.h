#pragma once
// Trails.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class TrailModule : public ParticleSystemModule
{
public:
    explicit TrailModule(MemLabelId label);
    static const char* GetTypeString() { return "TrailModule"; }
    void Reset() override;
};
