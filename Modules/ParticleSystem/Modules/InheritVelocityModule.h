#pragma once
// Velocity inherited from the emitter.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

#include <cstdint>

enum InheritVelocityMode { kInheritVelocityInitial = 0, kInheritVelocityCurrent = 1 };

class InheritVelocityModule : public ParticleSystemModule
{
public:
    explicit InheritVelocityModule(MemLabelId label);
    static const char* GetTypeString() { return "InheritVelocityModule"; }
    void Reset() override;

    MinMaxCurve m_Curve;
    int32_t m_Mode = 0;
};
