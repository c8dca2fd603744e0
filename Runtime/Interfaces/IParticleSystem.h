#pragma once
// IParticleSystem: what the engine asks of the particle system module through its interface
// slot (GetIParticleSystem; null while the module is not loaded). Main thread.

class IParticleSystem
{
public:
    virtual ~IParticleSystem() {}
    // Waits for the update job of every playing particle system.
    virtual void SyncAllJobs() = 0;
};
