#pragma once
// A scene's particle system as the data builder writes it: a ParticleSystem (with the
// ParticleSystemRenderer its reset adds) on a game object, made with the stored main settings and
// module switches; the scene file then takes them with the game object. Settings the system would
// change on load are refused, so what is written is what the player reads. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class GameObject;
class ParticleSystem;

struct ParticleSystemSettings
{
    float lengthInSec = 5.0f;       // seconds, 0.05 to 100000
    float simulationSpeed = 1.0f;   // 0 to 100
    int32_t stopAction = 0;         // 0 to 3
    int32_t cullingMode = 0;        // 0 to 3
    int32_t ringBufferMode = 0;     // 0 to 2
    Vector2f ringBufferLoopRange = Vector2f(0.0f, 1.0f);
    bool looping = true;
    bool prewarm = false;           // only with looping
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    bool autoRandomSeed = true;
    bool useRigidbodyForVelocity = true;
    float startDelay = 0.0f;        // seconds, constant; 0 with prewarm
    int32_t moveWithTransform = 0;  // 0 to 2
    int32_t scalingMode = 1;        // 0 to 2
    uint32_t randomSeed = 0;        // written only without autoRandomSeed
    // The modules switched on, by class name ("ColorModule"); the others as a new system has them.
    const char* const* enabledModules = nullptr;
    int enabledModuleCount = 0;
};

// Empty when the system keeps the settings as they are; else why it would not.
core::string CheckParticleSystemSettings(const ParticleSystemSettings& settings);
// The game object's new particle system with the settings; null (logged, nothing written) when
// they are refused, the game object takes no system, or a callback of the add destroys it.
ParticleSystem* AddParticleSystem(GameObject& gameObject, const ParticleSystemSettings& settings);
