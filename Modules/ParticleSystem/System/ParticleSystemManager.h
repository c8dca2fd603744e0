#pragma once
// The module's one manager: the systems in the playing list (each knows its index), the fences
// of render work still reading last frame's particles, and the generator that draws automatic
// seeds, seeded from system randomness. Made by ParticleSystem::InitializeClass. Main thread,
// except DeferJobFence.

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AtomicStack;
class ParticleSystem;

class ParticleSystemManager
{
public:
    explicit ParticleSystemManager(MemLabelId label);
    ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // Waits for the graphics fence and then for every deferred job fence, newest first.
    void SyncAll();
    // A render job's fence to wait for before the particles it reads change; any thread.
    void DeferJobFence(const JobFence& fence);

    dynamic_array<ParticleSystem*> playing;
    uint32_t pendingGraphicsFence = 0;  // the device's CPU fence; 0 none
    Random random;
    // The transform-change bit of "gParticleSystemTRSInterest" and the hierarchy-change index
    // of "gParticleSystemHierarchyInterest"; -1 when not registered.
    int32_t trsInterest = -1;
    int32_t hierarchyInterest = -1;

private:
    AtomicStack* m_DeferredFences;
};

// Null outside InitializeClass ... CleanupClass.
ParticleSystemManager* GetParticleSystemManagerPtr();
void SetParticleSystemManager(ParticleSystemManager* manager);
