#include "Modules/ParticleSystem/Modules/ColorModule.h"

ColorModule::ColorModule(MemLabelId label)
    : gradient(MakeModuleGradient(label))
{
    Reset();
}

void ColorModule::Reset()
{
    enabled = false;
}
