#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"

ClampVelocityModule::ClampVelocityModule(MemLabelId label)
    : x(MakeModuleCurve(label)), y(MakeModuleCurve(label)), z(MakeModuleCurve(label)), magnitude(MakeModuleCurve(label)), drag(MakeModuleCurve(label))
{
    Reset();
}

void ClampVelocityModule::Reset()
{
    enabled = false;
    drag.Reset(kModeScalar, 0.0f);
}
