#include "Modules/ParticleSystem/Modules/InitialModule.h"

InitialModule::InitialModule(MemLabelId label)
    : startLifetime(MakeModuleCurve(label)), startSpeed(MakeModuleCurve(label)), startColor(MakeModuleGradient(label)),
      startSize(MakeModuleCurve(label)), startSizeY(MakeModuleCurve(label)), startSizeZ(MakeModuleCurve(label)),
      startRotationX(MakeModuleCurve(label)), startRotationY(MakeModuleCurve(label)), startRotation(MakeModuleCurve(label)),
      gravityModifier(MakeModuleCurve(label))
{
    for (Random& random : m_Random)
        random.SetSeed(0);
    Reset();
}

void InitialModule::Reset()
{
    enabled = true;
    startLifetime.Reset(kModeScalar, 5.0f);
    startSpeed.Reset(kModeScalar, 5.0f);
    startColor.Reset(kGradientModeColor);
    for (MinMaxCurve* size : {&startSize, &startSizeY, &startSizeZ})
        size->Reset(kModeScalar, 1.0f);
    for (MinMaxCurve* curve : {&startRotationX, &startRotationY, &startRotation, &gravityModifier})
        curve->Reset(kModeScalar, 0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = false;
    rotation3D = false;
    m_Inherited = InheritedStartValues();
}
