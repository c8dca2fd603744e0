#include "Runtime/Camera/HaloManager.h"

#include "Runtime/Allocator/MemoryManager.h"

// Holds no halos yet: the drawing arrives with the halo component.
class HaloManager
{
};

namespace
{
    HaloManager* s_HaloManager = nullptr;
}

void CreateHaloManager()
{
    if (s_HaloManager == nullptr)
        s_HaloManager = TRELM_NEW(HaloManager, kMemDefault)();
}

void DestroyHaloManager()
{
    if (s_HaloManager != nullptr)
        TRELM_DELETE(s_HaloManager, kMemDefault);
    s_HaloManager = nullptr;
}

HaloManager* GetHaloManagerPtr()
{
    return s_HaloManager;
}
