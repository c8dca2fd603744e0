#include "Modules/ParticleSystem/Modules/VelocityModule.h"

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
