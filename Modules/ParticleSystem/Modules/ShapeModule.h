#pragma once
// The emitter shape; its shape fields come with the shape module.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label);
    static const char* GetTypeString() { return "ShapeModule"; }
    void Reset() override;
};
