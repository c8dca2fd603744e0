#include "Modules/ParticleSystem/Modules/UVModule.h"

#include <algorithm>

UVModule::UVModule(MemLabelId label)
    : frameOverTime(MakeModuleCurve(label)), startFrame(MakeModuleCurve(label))
{
    Reset();
}

void UVModule::Reset()
{
    enabled = false;
    frameOverTime.Reset(kModeCurve, 0.9999f);
    startFrame.Reset(kModeScalar, 0.0f);
    fps = 30.0f;
    speedRange = Vector2f(0.0f, 1.0f);
    tilesX = 1;
    tilesY = 1;
    rowIndex = 0;
}

void UVModule::CheckConsistency()
{
    if (rowIndex < 0)
        rowIndex = 0;
    // In 64 bits: a scripted tilesY of INT32_MIN has no last row in 32.
    const int64_t last = int64_t(tilesY) - 1;
    if (rowIndex > last)
        rowIndex = int32_t(std::max<int64_t>(last, INT32_MIN));
}
