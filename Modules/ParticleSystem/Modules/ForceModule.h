#pragma once
// Force over lifetime. Its generators are seeded with 0 at construction only.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Random.h"

class ForceModule : public ParticleSystemModule
{
public:
    explicit ForceModule(MemLabelId label);
    static const char* GetTypeString() { return "ForceModule"; }
    void Reset() override;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    Random m_Random[4];
};
