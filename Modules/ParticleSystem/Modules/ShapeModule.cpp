#include "Modules/ParticleSystem/Modules/ShapeModule.h"

ShapeModule::ShapeModule(MemLabelId)
{
    Reset();
}

void ShapeModule::Reset()
{
    enabled = true;
}
