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

    // The box (minimum and maximum corners) the force moves a particle by in lifetime seconds:
    // each axis's double integral over the lifetime, in the system's space (the settings here
    // have no world-space switch).
    void GetBounds(Vector3f& boundsMin, Vector3f& boundsMax, float lifetime) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    Random m_Random[4];
};
