#include "Modules/ParticleSystem/Modules/LightsModule.h"

LightsModule::LightsModule(MemLabelId)
{
    m_Random.SetSeed(0);
    Reset();
}

void LightsModule::Reset()
{
    enabled = false;
}
