#pragma once
// RuntimeCallbackRegistry: where the engine's modules announce themselves at start-up. Each
// module appends its record and registers one callback into each of the three phase lists;
// start-up runs moduleInitialize at the end of engine initialisation and moduleCleanup at
// engine clean-up. classesRegistered runs once, with the registry, at the end of the module and
// class registration (InitializeModulesAndClasses). Main thread only, start-up and shutdown;
// nothing here is locked. Module records are never removed.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

struct ComponentRequirementPair;
class RuntimeCallbackRegistry;

// A module's record: its name and the component-type pairs it declares (static storage; none
// for modules without components).
struct ModuleComponentRequirements
{
    const char* moduleName;
    const ComponentRequirementPair* pairs;
    size_t count;
};

class RuntimeCallbackRegistry
{
public:
    typedef void (*PhaseCallback)();

    RuntimeCallbackRegistry() : m_Modules(kMemManager) {}

    CallbackArray<> moduleInitialize;                       // list 0
    CallbackArray<> moduleIntermediate;                     // list 1: nothing runs it yet
    CallbackArray<> moduleCleanup;                          // list 2
    CallbackArray<RuntimeCallbackRegistry&> classesRegistered;  // list 3

    // Appends the record (kept by pointer) and registers the callbacks into the intermediate,
    // initialise and clean-up lists, in that order.
    void RegisterModule(const ModuleComponentRequirements* record, PhaseCallback initialize, PhaseCallback intermediate, PhaseCallback cleanup);

    const dynamic_array<const ModuleComponentRequirements*>& GetModules() const { return m_Modules; }

    bool AreModulesInitialized() const { return m_ModulesInitialized; }
    // Set by InitializeModulesAndClasses once it has run.
    void SetModulesInitialized() { m_ModulesInitialized = true; }

private:
    dynamic_array<const ModuleComponentRequirements*> m_Modules;
    bool m_ModulesInitialized = false;
};

// The process-wide registry, created on first use and freed by the static clean-up.
RuntimeCallbackRegistry& GetRuntimeCallbackRegistry();
