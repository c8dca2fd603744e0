/*
 * Owns the one halo manager, whose entry methods so far do nothing and hand out no handle.
 */
#include "Runtime/Camera/HaloManager.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    HaloManager* s_HaloManager = nullptr;
}

int32_t HaloManager::AddHalo()
{
    return 0;
}

void HaloManager::UpdateHalo(int32_t, Transform*, ColorRGBA32, uint32_t, Object*, float)
{
}

void HaloManager::DeleteHalo(int32_t)
{
}

void CreateHaloManager()
{
    // A repeated create keeps the existing manager.
    if (s_HaloManager == nullptr)
        s_HaloManager = TRELM_NEW(HaloManager, kMemDefault)();
}

void DestroyHaloManager()
{
    if (s_HaloManager != nullptr)
        TRELM_DELETE(s_HaloManager, kMemDefault);
    // Clearing the pointer makes a second destroy harmless and lets a later create build a new
    // manager.
    s_HaloManager = nullptr;
}

HaloManager* GetHaloManagerPtr()
{
    return s_HaloManager;
}
