#pragma once
// Sub-emitters.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class SubModule : public ParticleSystemModule
{
public:
    explicit SubModule(MemLabelId label);
    static const char* GetTypeString() { return "SubModule"; }
    void Reset() override;
};
