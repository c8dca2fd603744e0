#pragma once
// The module's one manager: the systems in the playing list (each knows its index), the device
// fence of render work still reading last frame's particles, and the generator that draws
// automatic seeds, seeded from system randomness. Made by ParticleSystem::InitializeClass. Main
// thread.

#include "Runtime/Math/Random.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ParticleSystem;

class ParticleSystemManager
{
public:
    explicit ParticleSystemManager(MemLabelId label);
    ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // Waits for the graphics fence.
    void SyncAll();

    dynamic_array<ParticleSystem*> playing;
    uint32_t pendingGraphicsFence = 0;  // the device's CPU fence; 0 none
    Random random;
    // The transform-change bit of "gParticleSystemTRSInterest" and the hierarchy-change index
    // of "gParticleSystemHierarchyInterest"; -1 when not registered.
    int32_t trsInterest = -1;
    int32_t hierarchyInterest = -1;
};

// Null outside InitializeClass ... CleanupClass.
ParticleSystemManager* GetParticleSystemManagerPtr();
void SetParticleSystemManager(ParticleSystemManager* manager);
