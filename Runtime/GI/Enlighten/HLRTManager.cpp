/*
 * Allocates the manager with the kit's allocator and supplies AtlasedSystem objects whenever the
 * kit's base manager needs a new system.
 */
#include "Runtime/GI/Enlighten/HLRTManager.h"

#include "Runtime/GI/Enlighten/AtlasedSystem.h"

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    return GEO_NEW(HLRTManager, "HLRTManager (properties)", properties);
}

Enlighten::CpuSystem* HLRTManager::NewSystemObject()
{
    return GEO_NEW(AtlasedSystem, "AtlasedSystem");
}
