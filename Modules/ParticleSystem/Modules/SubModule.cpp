#include "Modules/ParticleSystem/Modules/SubModule.h"

SubModule::SubModule(MemLabelId)
{
    Reset();
}

void SubModule::Reset()
{
    enabled = false;
}
