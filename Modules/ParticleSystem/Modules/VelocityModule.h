#pragma once
// Velocity over lifetime. The orbital, offset and radial curves are always under the particle
// label, whatever the system's.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"

class Matrix4x4f;

class VelocityModule : public ParticleSystemModule
{
public:
    explicit VelocityModule(MemLabelId label);
    static const char* GetTypeString() { return "VelocityModule"; }
    void Reset() override;

    // The box (minimum and maximum corners) the linear velocity moves a particle by in lifetime
    // seconds; in world space, the box around its corners turned by the 3 x 3 part of
    // worldToLocal.
    void GetBoundsOffset(Vector3f& boundsMin, Vector3f& boundsMax, const Matrix4x4f& worldToLocal, float lifetime) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve orbitalX;
    MinMaxCurve orbitalY;
    MinMaxCurve orbitalZ;
    MinMaxCurve orbitalOffsetX;
    MinMaxCurve orbitalOffsetY;
    MinMaxCurve orbitalOffsetZ;
    MinMaxCurve radial;
    MinMaxCurve speedModifier;
    bool inWorldSpace = false;
};
