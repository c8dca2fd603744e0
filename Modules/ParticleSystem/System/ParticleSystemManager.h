#pragma once
// The module's one manager: the systems in the playing list (each knows its index) and the
// generator that draws automatic seeds, seeded from system randomness. Made by
// ParticleSystem::InitializeClass. Main thread.

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystem;

class ParticleSystemManager
{
public:
    explicit ParticleSystemManager(MemLabelId label);

    dynamic_array<ParticleSystem*> playing;
    JobFence pendingGraphicsFence;
    Random random;
};

// Null outside InitializeClass ... CleanupClass.
ParticleSystemManager* GetParticleSystemManagerPtr();
void SetParticleSystemManager(ParticleSystemManager* manager);
