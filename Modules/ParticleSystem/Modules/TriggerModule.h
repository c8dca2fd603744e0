#pragma once
// Trigger volumes.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class TriggerModule : public ParticleSystemModule
{
public:
    explicit TriggerModule(MemLabelId label);
    static const char* GetTypeString() { return "TriggerModule"; }
    void Reset() override;
};
