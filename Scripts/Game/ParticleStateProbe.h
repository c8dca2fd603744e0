#pragma once
// Game.ParticleStateProbe, the behaviour of the particle scenes: in its LateUpdates 1, 10, 30 and
// 90 (each after that frame's particle update), or in every one when its animation is set, it
// writes its system's live particles to standard output, flushed, after the animation's first
// state's time when it has one ("particles: <frame> <name> animation time <t>"):
//     particles: <frame> <name> count <n>
//     particles: <frame> <name> seed <seed> position px py pz velocity vx vy vz age <age>
//     particles: <frame> <name> trail points <c0> <c1> ...
// one line of the second kind per particle in the system's order, name the system's game
// object's, age its start lifetime less its remaining one, every number "%.9g"; the last line
// holds each of those particles' trail point count (0 without per-particle trails).
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
class Animation;
class ParticleSystem;
}

namespace Game
{
class ParticleStateProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ParticleStateProbe, TrelmEngine::MonoBehaviour)
public:
    void LateUpdate();

    TrelmEngine::ParticleSystem* target;
    // The animation that drives the system, or null.
    TrelmEngine::Animation* animation;
    // Run time: the LateUpdates so far.
    int32_t frames;
};

void RegisterParticleStateProbe(Tarnix::Image* game);
} // namespace Game
