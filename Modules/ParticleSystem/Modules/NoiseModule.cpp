#include "Modules/ParticleSystem/Modules/NoiseModule.h"

NoiseModule::NoiseModule(MemLabelId)
{
    Reset();
}

void NoiseModule::Reset()
{
    enabled = false;
}
