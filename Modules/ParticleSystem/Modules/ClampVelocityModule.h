#pragma once
// Limit velocity over lifetime; "x", "y", "z" and "magnitude" keep the constant 1 they are
// constructed with.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class ClampVelocityModule : public ParticleSystemModule
{
public:
    explicit ClampVelocityModule(MemLabelId label);
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    void Reset() override;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    MinMaxCurve drag;
};
