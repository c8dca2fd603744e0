#pragma once
// What the spawn pool's audio and particle watches ask of a sounding or emitting component. The
// script API has no audio source or particle system yet: until it has, such a component derives
// from these classes and overrides their calls (the tests' doubles do). The defaults answer
// "silent" and "dead", so a watch over a plain one ends a frame after the spawn. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Pooling
{
// The audio source calls: start the clip now, stop it, and whether it still plays.
class PooledAudioSource : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(PooledAudioSource, TrelmEngine::MonoBehaviour)
public:
    virtual void Play() {}
    virtual void Stop() {}
    virtual bool GetIsPlaying() { return false; }
};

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
