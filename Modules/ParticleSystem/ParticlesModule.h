#pragma once
// The particle system module "ParticleSystem": its classes, and the start-up work joined to its
// linked-module callbacks. Initialisation stores the module's IParticleSystem object (the class
// ParticlesModule) in the interface slot; clean-up frees it and clears the slot. Each acts once
// per initialisation. Main thread.

#include "Runtime/Interfaces/IParticleSystem.h"
#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table.
extern const ModuleDescriptor kParticleSystemModule;

class ParticlesModule : public IParticleSystem
{
public:
    void SyncAllJobs() override;
    void SeedAutomaticRandomSeeds(uint32_t seed) override;
    void BeginUpdateAll() override;
    void EndUpdateAll() override;
};

void RegisterParticleSystemTypes();
void InitializeParticleModule();
void CleanupParticleModule();
