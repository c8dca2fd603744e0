#include "Modules/ParticleSystem/System/ParticleSystemManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/RandomSeed.h"
#include "Runtime/Threads/AtomicStack.h"

#include <cstring>

namespace
{
    ParticleSystemManager* s_Manager = nullptr;

    struct DeferredFence : AtomicLink
    {
        JobFence fence;
    };
}

ParticleSystemManager::ParticleSystemManager(MemLabelId label)
    : playing(label), m_DeferredFences(AtomicStack::Create())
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
    AtomicStack::Destroy(m_DeferredFences);
}

void ParticleSystemManager::SyncAll()
{
    if (pendingGraphicsFence != 0)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->WaitOnCPUFence(pendingGraphicsFence);
        pendingGraphicsFence = 0;
    }
    while (AtomicLink* link = m_DeferredFences->Pop())
    {
        DeferredFence* record = static_cast<DeferredFence*>(link);
        SyncFence(record->fence);
        TRELM_DELETE(record, kMemTempJobAlloc);
    }
}

void ParticleSystemManager::DeferJobFence(const JobFence& fence)
{
    DeferredFence* record = TRELM_NEW(DeferredFence, kMemTempJobAlloc)();
    record->fence = fence;
    m_DeferredFences->Push(record);
}

ParticleSystemManager* GetParticleSystemManagerPtr()
{
    return s_Manager;
}

void SetParticleSystemManager(ParticleSystemManager* manager)
{
    s_Manager = manager;
}
