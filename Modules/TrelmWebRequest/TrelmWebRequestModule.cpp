#include "Modules/TrelmWebRequest/TrelmWebRequestModule.h"

#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"

const ModuleDescriptor kTrelmWebRequestModule = {.name = "TrelmWebRequest", .load = &RegisterTrelmWebRequestModule, .unload = &CleanupTrelmWebRequestModule};

void RegisterTrelmWebRequestModule()
{
    GetTrelmWebRequestManager().Initialize();
}

void CleanupTrelmWebRequestModule()
{
    GetTrelmWebRequestManager().Shutdown();
}
