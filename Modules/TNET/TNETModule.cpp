/*
 * Both functions forward to TNETManager, where a repeated load or an unload without a manager has
 * no effect.
 */
#include "Modules/TNET/TNETModule.h"

#include "Modules/TNET/TNETManager.h"

const ModuleDescriptor kTNETModule = {.name = "TNet", .linkedRank = 16, .load = &LoadTNETModule, .unload = &UnloadTNETModule};

void LoadTNETModule()
{
    TNETManager::RegisterExitCleanup();
}

void UnloadTNETModule()
{
    TNETManager::Cleanup();
}
