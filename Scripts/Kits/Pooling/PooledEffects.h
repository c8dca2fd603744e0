#pragma once
// What the spawn pool's particle watch asks of an emitting component. The script API has no
// particle system yet: until it has, such a component derives from this class and overrides its
// calls (the tests' double does). The defaults answer "dead", so a watch over a plain one ends
// once its first test is due. Sounding spawns use the engine's audio source. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Pooling
{
// The particle system calls: alive (playing or holding particles, children included when
// asked), clear every particle, and the main module's start delay in seconds.
class PooledParticleSystem : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(PooledParticleSystem, TrelmEngine::MonoBehaviour)
public:
    virtual bool IsAlive(bool /*withChildren*/) { return false; }
    virtual void Clear(bool /*withChildren*/) {}
    virtual float GetStartDelayMultiplier() { return 0.0f; }
};
} // namespace Pooling

namespace Tarnix
{
class Image;
}

namespace Pooling
{
void RegisterPooledEffects(Tarnix::Image* game);
}
