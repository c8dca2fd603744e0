#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"

ColorBySpeedModule::ColorBySpeedModule(MemLabelId label)
    : gradient(MakeModuleGradient(label))
{
    Reset();
}

void ColorBySpeedModule::Reset()
{
    enabled = false;
    gradient.Reset(kGradientModeGradient);
    range = Vector2f(0.0f, 1.0f);
}
