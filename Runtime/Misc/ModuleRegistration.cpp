#include "Runtime/Misc/ModuleRegistration.h"

#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Jobs/JobsModule.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/LinkedModules.h"
#include "Runtime/Misc/ServiceModules.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
    // Filled on first registration: the pairs live in the requirement table's unit.
    ModuleComponentRequirements s_CoreModule = { "Core", nullptr, 0 };

    // The core module's work happens in its classes' own registration; its phase hooks only
    // keep the registry's one-callback-per-list shape.
    void CoreModulePhase() {}
}

void RegisterCoreModule(RuntimeCallbackRegistry& registry)
{
    s_CoreModule.pairs = ComponentRequirement::GetCoreRequirements(s_CoreModule.count);
    registry.RegisterModule(&s_CoreModule, &CoreModulePhase, &CoreModulePhase, &CoreModulePhase);
}

void RegisterStaticallyLinkedModules(RuntimeCallbackRegistry& registry)
{
    RegisterCoreModule(registry);
    RegisterLinkedModules(registry);
    RegisterServiceModules(registry);
}

void InitializeModulesAndClasses(RuntimeCallbackRegistry& registry)
{
    if (registry.AreModulesInitialized())
        return;
    RegisterJobsModule(registry);
    RegisterStaticallyLinkedModules(registry);
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    registry.classesRegistered.Invoke(registry);
    registry.SetModulesInitialized();
}
