#include "Modules/ParticleSystem/Modules/EmissionModule.h"

EmissionModule::EmissionModule(MemLabelId)
{
    Reset();
}

void EmissionModule::Reset()
{
    enabled = true;
}
