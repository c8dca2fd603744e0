#pragma once
// Game.ParticleCollisionScript, the binding tests' behaviour script that keeps the other game
// object of each "OnParticleCollision" it receives.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <cstdint>
#include <vector>

namespace ParticleExportTest
{
class ParticleCollisionScript : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ParticleCollisionScript, TrelmEngine::MonoBehaviour)
public:
    void OnParticleCollision(TrelmEngine::GameObject* other);

    // The other game object's instance ID of each message; 0 for a null argument.
    static inline std::vector<int32_t> s_Others;
};

// Into the game image.
void RegisterParticleCollisionTestScript();
} // namespace ParticleExportTest
