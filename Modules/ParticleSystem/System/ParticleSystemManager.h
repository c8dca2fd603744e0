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
    // The transform-change bit of "gParticleSystemTRSInterest" and the hierarchy-change index
    // of "gParticleSystemHierarchyInterest"; -1 when not registered.
    int32_t trsInterest = -1;
    int32_t hierarchyInterest = -1;
};

// Null outside InitializeClass ... CleanupClass.
ParticleSystemManager* GetParticleSystemManagerPtr();
void SetParticleSystemManager(ParticleSystemManager* manager);
