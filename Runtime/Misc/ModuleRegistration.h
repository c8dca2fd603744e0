#pragma once
// The engine's module registration, run once per registry during engine start-up (main
// thread): the job module, then the statically linked modules (the core module first), then the
// static initialisers registered since the first run, then the registry's classesRegistered
// list with the registry. The caller then invokes the registry's moduleInitialize list.

#include <span>

class RuntimeCallbackRegistry;
struct ModuleDescriptor;

// Does nothing when the registry's modules are already initialised. The linked modules are the
// named rows of the player's module table.
void InitializeModulesAndClasses(RuntimeCallbackRegistry& registry, std::span<const ModuleDescriptor* const> moduleTable);

// The core module first, then the table's linked modules in their fixed order (LinkedModules.h),
// then the service modules (ServiceModules.h). A table that cannot give the order is a fault of
// the build (it asserts).
void RegisterStaticallyLinkedModules(RuntimeCallbackRegistry& registry, std::span<const ModuleDescriptor* const> moduleTable);
// The core record carries the core component requirements; its hooks have no work of their own.
void RegisterCoreModule(RuntimeCallbackRegistry& registry);
