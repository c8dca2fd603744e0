#include "Modules/ParticleSystem/Modules/ForceModule.h"

ForceModule::ForceModule(MemLabelId label)
    : x(MakeModuleCurve(label)), y(MakeModuleCurve(label)), z(MakeModuleCurve(label))
{
    for (Random& random : m_Random)
        random.SetSeed(0);
    Reset();
}

void ForceModule::Reset()
{
    enabled = false;
}
