/*
 * Holds the pointer to the particle manager and blocks the caller until outside readers of
 * particle data have finished. Job fences enter through PublishGeometryFence and leave once done
 * or once SyncGeometryJobs has waited for them. SyncAll waits for the device fence first, then for
 * those jobs, and the destructor runs it before the lists go away.
 */
#include "Modules/ParticleSystem/System/ParticleSystemManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/RandomSeed.h"

#include <algorithm>
#include <cstring>

namespace
{
    ParticleSystemManager* s_Manager = nullptr;
}

ParticleSystemManager::ParticleSystemManager(MemLabelId label)
    : playing(label)
    , geometryFences(label)
{
    playing.reserve(32, true);
    random.SetSeed(0);
    uint8_t seed[16];
    GenerateRandomSeed128(seed);
    std::memcpy(&random, seed, sizeof(seed));
    // An all-zero state would draw zeros for ever.
    if ((random.x | random.y | random.z | random.w) == 0)
        random.SetSeed(0);
}

ParticleSystemManager::~ParticleSystemManager()
{
    SyncAll();
}

void ParticleSystemManager::SyncAll()
{
    if (pendingGraphicsFence != 0)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->WaitOnCPUFence(pendingGraphicsFence);
        // Zeroed even when there was no device to wait on, so the next call skips this wait.
        pendingGraphicsFence = 0;
    }
    SyncGeometryJobs();
}

void ParticleSystemManager::SyncGeometryJobs()
{
    for (JobFence& fence : geometryFences)
        SyncFence(fence);
    geometryFences.clear();
}

void ParticleSystemManager::PublishGeometryFence(const JobFence& fence)
{
    if (fence.IsNull())
        return;
    // Without this sweep the list would keep finished fences until the next sync.
    geometryFences.erase(std::remove_if(geometryFences.begin(), geometryFences.end(), [](const JobFence& f) { return IsFenceDone(f); }), geometryFences.end());
    geometryFences.push_back(fence);
}

ParticleSystemManager* GetParticleSystemManagerPtr()
{
    return s_Manager;
}

void SetParticleSystemManager(ParticleSystemManager* manager)
{
    s_Manager = manager;
}
