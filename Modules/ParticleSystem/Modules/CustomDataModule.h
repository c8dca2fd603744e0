#pragma once
// Custom data streams.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class CustomDataModule : public ParticleSystemModule
{
public:
    explicit CustomDataModule(MemLabelId label);
    static const char* GetTypeString() { return "CustomDataModule"; }
    void Reset() override;
};
