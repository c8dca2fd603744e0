#pragma once
// Size by speed.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    explicit SizeBySpeedModule(MemLabelId label);
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    void Reset() override;
};
