#pragma once
// A particle system's main settings. They are stored in place among the system's own fields
// (no node of their own); every transfer keeps them in their ranges after the field moved, and
// the checked reader converts the layouts of versions 1 to 4 (the system's version is set by the
// caller).

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class Transform;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

enum ParticleSystemStopAction { kStopActionNone, kStopActionDisable, kStopActionDestroy, kStopActionCallback };
enum ParticleSystemCullingMode { kCullingAutomatic, kCullingPauseAndCatchup, kCullingPause, kCullingAlwaysSimulate };
enum ParticleSystemSimulationSpace { kSimulationSpaceLocal, kSimulationSpaceWorld, kSimulationSpaceCustom };
enum ParticleSystemScalingMode { kScalingHierarchy, kScalingLocal, kScalingShape };

class ParticleSystemReadOnlyState : public IParticleSystemProperties
{
public:
    explicit ParticleSystemReadOnlyState(MemLabelId label);
    void Reset() override;
    // Not looping clears "prewarm"; looping with "prewarm" starts at once.
    void CheckConsistency();
    // Every field into its range: NaN takes the lower bound.
    void Clamp();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float lengthInSec = 5.0f;            // seconds, [0.05, 100000]
    float simulationSpeed = 1.0f;        // [0, 100]
    int32_t stopAction = 0;              // ParticleSystemStopAction
    int32_t cullingMode = 0;             // ParticleSystemCullingMode
    int32_t ringBufferMode = 0;          // 0 off, 1 pause until replaced, 2 loop until replaced
    Vector2f ringBufferLoopRange = Vector2f(0.0f, 1.0f);
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    bool autoRandomSeed = true;
    bool useRigidbodyForVelocity = true;
    MinMaxCurve startDelay;              // seconds, never negative
    int32_t moveWithTransform = 0;       // ParticleSystemSimulationSpace
    PPtr<Transform> moveWithCustomTransform;
    int32_t scalingMode = 1;             // ParticleSystemScalingMode
    uint32_t randomSeed = 0;
};
