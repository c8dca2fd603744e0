#pragma once
// The module's one manager: the systems in the playing list (each knows its index), the device
// fence of render work still reading last frame's particles, the geometry jobs reading them, and the generator that draws
// automatic seeds, seeded from system randomness. Made by ParticleSystem::InitializeClass. Main
// thread.

#include "Runtime/Jobs/JobFence.h"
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

    // Waits for the graphics fence and the published geometry jobs.
    void SyncAll();
    // Waits for the published geometry jobs only.
    void SyncGeometryJobs();
    // A geometry job group that reads particle buffers: waited for before a system changes its
    // particles in place. Groups already done are dropped.
    void PublishGeometryFence(const JobFence& fence);

    dynamic_array<ParticleSystem*> playing;
    uint32_t pendingGraphicsFence = 0;  // the device's CPU fence; 0 none
    dynamic_array<JobFence> geometryFences;
    Random random;
    // The transform-change bit of "gParticleSystemTRSInterest" and the hierarchy-change index
    // of "gParticleSystemHierarchyInterest"; -1 when not registered.
    int32_t trsInterest = -1;
    int32_t hierarchyInterest = -1;
};

// Null outside InitializeClass ... CleanupClass.
ParticleSystemManager* GetParticleSystemManagerPtr();
void SetParticleSystemManager(ParticleSystemManager* manager);
