#pragma once
// Size over lifetime.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class SizeModule : public ParticleSystemModule
{
public:
    explicit SizeModule(MemLabelId label);
    static const char* GetTypeString() { return "SizeModule"; }
    void Reset() override;
};
