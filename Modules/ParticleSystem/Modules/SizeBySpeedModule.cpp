#include "Modules/ParticleSystem/Modules/SizeBySpeedModule.h"

SizeBySpeedModule::SizeBySpeedModule(MemLabelId)
{
    Reset();
}

void SizeBySpeedModule::Reset()
{
    enabled = false;
}
