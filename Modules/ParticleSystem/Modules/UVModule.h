#pragma once
// Texture-sheet animation: a particle shows one tile of a tilesX x tilesY sheet or one sprite.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class UVModule : public ParticleSystemModule
{
public:
    explicit UVModule(MemLabelId label);
    static const char* GetTypeString() { return "UVModule"; }
    void Reset() override;
    // "rowIndex" into [0, tilesY - 1], the negative test first.
    void CheckConsistency();

    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    float fps = 30.0f;
    Vector2f speedRange = Vector2f(0.0f, 1.0f);
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t rowIndex = 0;
    // The texture-coordinate channels the sheet animates, bit per channel (all of them); kept
    // in memory only until the module's own fields are stored.
    int32_t uvChannelMask = -1;
};
