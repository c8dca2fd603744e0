#include "Modules/ParticleSystem/Modules/VelocityModule.h"

#include "Modules/ParticleSystem/System/ParticleSystemSpaceTransforms.h"
#include "Runtime/Math/Matrix4x4.h"

VelocityModule::VelocityModule(MemLabelId label)
    : x(MakeModuleCurve(label)), y(MakeModuleCurve(label)), z(MakeModuleCurve(label)), orbitalX(MakeModuleCurve(kMemParticles)), orbitalY(MakeModuleCurve(kMemParticles)), orbitalZ(MakeModuleCurve(kMemParticles)), orbitalOffsetX(MakeModuleCurve(kMemParticles)), orbitalOffsetY(MakeModuleCurve(kMemParticles)), orbitalOffsetZ(MakeModuleCurve(kMemParticles)), radial(MakeModuleCurve(kMemParticles)), speedModifier(MakeModuleCurve(label))
{
    Reset();
}

void VelocityModule::Reset()
{
    enabled = false;
    for (MinMaxCurve* curve : {&x, &y, &z, &orbitalX, &orbitalY, &orbitalZ, &orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ, &radial})
        curve->Reset(kModeScalar, 0.0f);
    speedModifier.Reset(kModeScalar, 1.0f);
    inWorldSpace = false;
}

void VelocityModule::GetBoundsOffset(Vector3f& boundsMin, Vector3f& boundsMax, const Matrix4x4f& worldToLocal, float lifetime) const
{
    const Vector2f rx = x.GetRange(), ry = y.GetRange(), rz = z.GetRange();
    boundsMin = Vector3f(rx.x, ry.x, rz.x) * lifetime;
    boundsMax = Vector3f(rx.y, ry.y, rz.y) * lifetime;
    if (inWorldSpace)
        RotateBoundsOffset(boundsMin, boundsMax, worldToLocal);
}
