/*
 * Fills a callback registry with the player's modules: jobs first, then the core record, the
 * ranked linked modules and the service modules. Start-up enters through
 * InitializeModulesAndClasses, which also runs the late static initialisers and the class list
 * before it marks the registry as done. The core record is a single static, shared by the
 * registries it is registered with.
 */
#include "Runtime/Misc/ModuleRegistration.h"

#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Jobs/JobsModule.h"
#include "Runtime/Logging/LogAssert.h"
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
    // GetCoreRequirements writes the count through its reference argument, so this one call fills
    // both fields.
    s_CoreModule.pairs = ComponentRequirement::GetCoreRequirements(s_CoreModule.count);
    registry.RegisterModule(&s_CoreModule, &CoreModulePhase, &CoreModulePhase, &CoreModulePhase);
}

void RegisterStaticallyLinkedModules(RuntimeCallbackRegistry& registry, std::span<const ModuleDescriptor* const> moduleTable)
{
    RegisterCoreModule(registry);
    // The call stands outside the assertion, so the modules are registered even where assertions
    // are compiled out.
    const bool ordered = RegisterLinkedModules(registry, moduleTable);
    TRELM_ASSERT_MSG(ordered, "The module table's named rows do not give one rank each");
    RegisterServiceModules(registry);
}

void InitializeModulesAndClasses(RuntimeCallbackRegistry& registry, std::span<const ModuleDescriptor* const> moduleTable)
{
    if (registry.AreModulesInitialized())
        return;
    RegisterJobsModule(registry);
    RegisterStaticallyLinkedModules(registry, moduleTable);
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    registry.classesRegistered.Invoke(registry);
    // Set last, so the guard at the top stops a later run only once the whole sequence has
    // finished.
    registry.SetModulesInitialized();
}
