#pragma once
// IParticleSystem: what the engine asks of the particle system module through its interface
// slot (GetIParticleSystem; null while the module is not loaded). Main thread.

#include <cstdint>

class IParticleSystem
{
public:
    virtual ~IParticleSystem() {}
    // Waits for the update job of every playing particle system.
    virtual void SyncAllJobs() = 0;
    // Seeds the generator that draws automatic "randomSeed" values, so that a run given a seed
    // (and every headless run) repeats exactly.
    virtual void SeedAutomaticRandomSeeds(uint32_t seed) = 0;
    // The frame's passes: PreLateUpdate schedules the systems' update jobs, PostLateUpdate
    // finishes them.
    virtual void BeginUpdateAll() = 0;
    virtual void EndUpdateAll() = 0;
};
