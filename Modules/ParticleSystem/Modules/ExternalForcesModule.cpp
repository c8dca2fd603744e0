#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"

ExternalForcesModule::ExternalForcesModule(MemLabelId)
    : multiplierCurve(MakeModuleCurve(kMemParticles))
{
    Reset();
}

void ExternalForcesModule::Reset()
{
    enabled = false;
    multiplierCurve.Reset(kModeScalar, 1.0f);
}
