/*
 * Files a module as one record plus one callback per phase list. The record list does not look for
 * duplicates: a module registered twice is listed twice.
 */
#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
    RuntimeStatic<RuntimeCallbackRegistry> s_Registry(kMemManager, "Core", "RuntimeCallbackRegistry");
}

void RuntimeCallbackRegistry::RegisterModule(const ModuleComponentRequirements* record, PhaseCallback initialize, PhaseCallback intermediate, PhaseCallback cleanup)
{
    m_Modules.push_back(record);
    moduleIntermediate.Register(intermediate);
    moduleInitialize.Register(initialize);
    moduleCleanup.Register(cleanup);
}

RuntimeCallbackRegistry& GetRuntimeCallbackRegistry()
{
    return *s_Registry.Get();
}
