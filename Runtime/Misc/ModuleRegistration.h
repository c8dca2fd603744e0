#pragma once
// The engine's module registration, run once per registry during engine start-up (main
// thread): the job module, then the statically linked modules (the core module first), then the
// static initialisers registered since the first run, then the registry's classesRegistered
// list with the registry. The caller then invokes the registry's moduleInitialize list.

class RuntimeCallbackRegistry;

// Does nothing when the registry's modules are already initialised.
void InitializeModulesAndClasses(RuntimeCallbackRegistry& registry);

// The core module first, then the other modules in their fixed order (LinkedModules.h), then
// the service modules (ServiceModules.h).
void RegisterStaticallyLinkedModules(RuntimeCallbackRegistry& registry);
// The core record carries the core component requirements; its hooks have no work of their own.
void RegisterCoreModule(RuntimeCallbackRegistry& registry);
