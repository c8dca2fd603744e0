#pragma once
// The engine modules registered after the core module, in the engine's fixed order: the nine
// that declare component requirements, then the fourteen that declare none. Each appends its
// record (its pairs by class name; pairs of classes this build never registers are left out,
// but the animation module's, which name no class)
// and three callbacks whose initialise and clean-up steps act once per initialisation (a flag
// per module), however often the lists run. A module's own start-up work joins its callbacks
// when the module is built. Main thread, start-up and shutdown.
#include <cstddef>

class RuntimeCallbackRegistry;
struct ModuleDescriptor;

constexpr size_t kLinkedModuleCount = 23;

// A module library's own start-up and shut-down work, run by its initialise and clean-up
// callbacks (after the flag is set, and after it is cleared). Installed by the module's
// registration routine, which the class registration above the modules calls.
struct LinkedModuleWork
{
    void (*initialize)() = nullptr;
    void (*cleanup)() = nullptr;
};
// False for an unknown module name. Start-up, before the initialise callbacks run.
bool SetLinkedModuleWork(const char* moduleName, const LinkedModuleWork& work);
// A module-table row's load and unload as the work of the linked module it names: false for a
// row of no known name. A row without load and unload leaves the module's work alone.
bool JoinLinkedModuleWork(const ModuleDescriptor& module);

// Also hands each record's pairs to the component-requirement table.
void RegisterLinkedModules(RuntimeCallbackRegistry& registry);

// The module names in registration order.
const char* GetLinkedModuleName(size_t index);
// Whether the module's initialise callback ran since its clean-up; false for an unknown name.
bool IsLinkedModuleInitialized(const char* moduleName);
// How often the module's initialisation ran in the process (once per initialise after a clean-up).
int GetLinkedModuleInitializationCount(const char* moduleName);
