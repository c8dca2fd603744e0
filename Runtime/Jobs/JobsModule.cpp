/*
 * Hands the callback registry three hooks, two of which flip the flag that IsJobsModuleInitialized
 * reads.
 */
#include "Runtime/Jobs/JobsModule.h"

#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"

namespace
{
    const ModuleComponentRequirements kJobsModule = { "Jobs", nullptr, 0 };
    // A plain bool without synchronisation, so the hooks and the reader belong on one thread.
    bool s_Initialized = false;

    void InitializeJobsModule() { s_Initialized = true; }
    void IntermediateJobsModule() {}
    void CleanupJobsModule() { s_Initialized = false; }
}

void RegisterJobsModule(RuntimeCallbackRegistry& registry)
{
    registry.RegisterModule(&kJobsModule, &InitializeJobsModule, &IntermediateJobsModule, &CleanupJobsModule);
}

bool IsJobsModuleInitialized()
{
    return s_Initialized;
}
