#pragma once
// The start values of new particles. Its four generators are seeded with 0 at construction and
// kept by Reset; the inherited start values are neutral until a sub-emitter copies its parent's.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Random.h"

#include <cstdint>

// What an emitting parent particle passes on to the particles a sub-emitter starts.
struct InheritedStartValues
{
    uint32_t color = 0xFFFFFFFFu;               // multiplies the start colour per channel
    float size[3] = {1.0f, 1.0f, 1.0f};         // multiplies start size x, y, z
    float rotation[3] = {0.0f, 0.0f, 0.0f};     // radians, added to the start rotation
    float axisOfRotation[3] = {0.0f, 0.0f, 1.0f};
    float lifetime = 1.0f;                      // multiplies the start lifetime
    float ageFraction = __builtin_inff();       // when finite, the start curves' time
    int32_t parentRandomSeed = 0;
};

class InitialModule : public ParticleSystemModule
{
public:
    explicit InitialModule(MemLabelId label);
    static const char* GetTypeString() { return "InitialModule"; }
    void Reset() override;

    MinMaxCurve startLifetime;   // seconds
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;  // radians
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    MinMaxCurve gravityModifier;
    float randomizeRotationDirection = 0.0f;
    int32_t maxNumParticles = 1000;
    bool size3D = false;
    bool rotation3D = false;
    Random m_Random[4];
    InheritedStartValues m_Inherited;
};
